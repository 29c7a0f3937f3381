#pragma once

// The notice popup: the title, a divider and the body, HTML when it holds a
// tag and Markdown otherwise, in a browser that loads nothing and opens
// only web links (through the default browser); a round close button at its
// bottom corner. At most 80 % of the window (and 800 px) wide, 80 % high.

#include <QTextBrowser>
#include <QWidget>

#include <functional>

class QLabel;

namespace tw {

class IconButton;

class NoticeView : public QTextBrowser {
    Q_OBJECT
public:
    NoticeView(const QString &content, QWidget *parent = nullptr);
    bool isHtml() const { return m_html; }
    QVariant loadResource(int type, const QUrl &name) override;
    // Tests replace the opener; other links never reach it.
    void setLinkOpener(std::function<bool(const QUrl &)> opener) { m_open = std::move(opener); }
    void handleUrlTap(const QUrl &url);

private:
    bool m_html;
    std::function<bool(const QUrl &)> m_open;
};

class NoticeDialog : public QWidget {
    Q_OBJECT
public:
    NoticeDialog(const QString &title, const QString &content, const QSize &window,
                 QWidget *parent = nullptr);
    QString title() const;
    NoticeView *view() const { return m_view; }
    IconButton *closeButton() const { return m_close; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_title;
    NoticeView *m_view;
    IconButton *m_close;
};

} // namespace tw
