#pragma once

// Shown instead of a chat page's body while the web engine cannot run: what
// is missing, a button that opens the download page, and a re-check that
// clears the stored answer and asks again without leaving the page.

#include <QWidget>

namespace tw {

class WebRuntimePrompt : public QWidget {
    Q_OBJECT
public:
    explicit WebRuntimePrompt(QWidget *parent = nullptr);

    QWidget *downloadButton() const { return m_download; }
    QWidget *recheckButton() const { return m_recheck; }

signals:
    void downloadRequested();
    void recheckRequested();

private:
    QWidget *m_download;
    QWidget *m_recheck;
};

} // namespace tw
