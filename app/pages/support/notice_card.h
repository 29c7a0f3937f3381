#pragma once

// One notice of the notice centre: its image (or a placeholder when it can't
// be had), a header that opens and closes the body, the date chip and, while
// open, the body as HTML or Markdown sized to its content. The image comes
// from an http or https address only, at most 10 MiB; nothing the body names
// is loaded, and its links open in the browser.

#include "models/qt_json.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tw {

class IconView;
class PushButton;
class ReleaseNotesView;

// The image on top of a notice: 180 high, covering its width.
class NoticeImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 180;
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

    NoticeImage(const QString &address, QWidget *parent = nullptr);
    bool hasImage() const { return !m_image.isNull(); }
    bool failed() const { return m_failed; }
    QSize sizeHint() const override { return {320, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load(const QString &address);
    void fail();

    QImage m_image;
    bool m_failed = false;
    IconView *m_placeholder;
};

class NoticeCard : public QWidget {
    Q_OBJECT
public:
    NoticeCard(const Json &notice, QWidget *parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    PushButton *header() const { return m_header; }
    ReleaseNotesView *body() const;
    NoticeImage *image() const { return m_image; }

signals:
    void toggleRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitBody();

    QString m_content;
    bool m_expanded = false;
    QVBoxLayout *m_layout;
    NoticeImage *m_image = nullptr;
    PushButton *m_header;
    IconView *m_arrow;
    QPointer<QWidget> m_bodyHolder;
    QPointer<ReleaseNotesView> m_body;
};

} // namespace tw
