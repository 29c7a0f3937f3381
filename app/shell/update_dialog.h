#pragma once

// The update dialog: an update icon, "discoverNewVersion" and the version
// followed by " (Windows)", the release notes (release_notes.h, at most 200
// high, scrolling), then cancel and a download button. At most 500 wide,
// 200 to 400 high. showUpdateDialog completes with true (download), false
// (cancel) or none (dismissed).

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

namespace tw {

class ReleaseNotesView;

class UpdateDialog : public QWidget {
    Q_OBJECT
public:
    UpdateDialog(const QString &body, const QString &version, QWidget *parent = nullptr);

    ReleaseNotesView *notes() const { return m_notes; }
    QWidget *cancelButton() const { return m_cancel; }
    QWidget *downloadButton() const { return m_download; }

signals:
    // The buttons' answer, also given to the route that shows the dialog.
    void answered(bool download);

private:
    ReleaseNotesView *m_notes;
    QWidget *m_cancel;
    QWidget *m_download;
};

[[nodiscard]] QCoro::Task<std::optional<bool>> showUpdateDialog(const QWidget *from, QString body,
                                                                QString version);

} // namespace tw
