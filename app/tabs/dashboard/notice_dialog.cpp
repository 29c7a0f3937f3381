/*
 * Shows a notice as rich text on a rounded surface with a close button floating over it. The
 * dialog takes its size limits from the window size it is given and leaves the closing to whoever
 * listens to closeRequested. The view decides once, from the content, between HTML and Markdown,
 * and sends every clicked link through handleUrlTap, which passes web addresses alone to the
 * opener.
 */
#include "tabs/dashboard/notice_dialog.h"

#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "shell/web_url.h"
#include "tabs/dashboard/dashboard_rules.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/list_section.h"
#include "widgets/toolkit_texts.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tw {

namespace {

// %1 is the text colour and %2 the link colour. Both are written in as fixed names, so the sheet
// reflects the scheme at the time of the call.
QString htmlStyles(const ColorScheme &scheme) {
    return QStringLiteral("body { font-size: 14px; color: %1; margin: 0; }"
                          "a { color: %2; text-decoration: underline; }"
                          "h1 { font-size: 20px; font-weight: bold; margin-top: 16px; "
                          "margin-bottom: 8px; }"
                          "h2 { font-size: 18px; font-weight: bold; margin-top: 16px; "
                          "margin-bottom: 8px; }"
                          "h3 { font-size: 16px; font-weight: bold; margin-top: 16px; "
                          "margin-bottom: 8px; }"
                          "p { margin-bottom: 8px; } li { margin-bottom: 4px; }"
                          "ul, ol { margin-left: 20px; margin-bottom: 16px; }")
        .arg(scheme.onSurfaceVariant.name(), scheme.primary.name());
}

} // namespace

NoticeView::NoticeView(const QString &content, QWidget *parent)
    : QTextBrowser(parent)
    , m_html(dashboard::looksLikeHtml(content))
    , m_open([](const QUrl &url) { return openWebUrl(url, QStringLiteral("a notice")); }) {
    // With this off the browser does not follow a link by itself but still emits anchorClicked,
    // which leaves the decision to handleUrlTap.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false); // the dialog's surface shows through
    setViewportMargins(0, 0, 0, 60);          // room for the close button below the text
    const ColorScheme &scheme = colorScheme(this);
    // Has to come before setHtml: Qt applies the default style sheet to HTML inserted after it is
    // set, not to text already there.
    document()->setDefaultStyleSheet(htmlStyles(scheme));
    if (m_html)
        setHtml(content);
    else
        setMarkdown(content);
    connect(this, &QTextBrowser::anchorClicked, this, &NoticeView::handleUrlTap);
}

QVariant NoticeView::loadResource(int, const QUrl &) {
    return {}; // outside content: no image, style sheet or file is loaded
}

void NoticeView::handleUrlTap(const QUrl &url) {
    if (url.isEmpty())
        return;
    if (!isWebUrl(url)) {
        // The refused address itself is kept out of the log.
        commonPrint().log(appLocalizations().unableToOpenLink() +
                          QStringLiteral(": a link that is not a web address was refused"));
        return;
    }
    // An opener that returns false is logged with the query and any user name or password cut from
    // the address: a path ending in "?k=1" is written without that ending.
    if (!m_open(url))
        commonPrint().log(appLocalizations().unableToOpenLink() + QStringLiteral(": ") +
                          url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
}

NoticeDialog::NoticeDialog(const QString &title, const QString &content, const QSize &window,
                           QWidget *parent)
    : QWidget(parent) {
    const QSize bounds = dashboard::noticeMaxSize(window);
    setMaximumSize(bounds);
    // Starts at 560 by 420 or at the bounds, whichever is less: bounds of 800 by 400 give 560 by
    // 400.
    resize(std::min(bounds.width(), 560), std::min(bounds.height(), 420));
    auto *column = new QVBoxLayout(this);
    // No bottom margin: the text view reaches the lower edge, and its own viewport margin keeps
    // the space for the button.
    column->setContentsMargins(24, 20, 24, 0);
    m_title = new QLabel(title.isEmpty() ? appLocalizations().noticeCenter() : title, this);
    QFont font = textTheme(this).titleLarge.font;
    font.setBold(true);
    m_title->setFont(font);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(new ListDivider(this));
    m_view = new NoticeView(content, this);
    column->addWidget(m_view, 1);
    // Not added to the layout; resizeEvent places it over the view.
    m_close = new IconButton(QStringLiteral("close"), toolkitText(ToolkitText::close), this);
    m_close->setIconSize(20);
    connect(m_close, &QAbstractButton::clicked, this, &NoticeDialog::closeRequested);
    setAccessibleName(m_title->text());
    // The text takes the focus first: it reads as the notice it shows.
    m_view->setAccessibleName(m_title->text());
}

QString NoticeDialog::title() const {
    return m_title->text();
}

// Puts the button 16 px from the bottom and from the trailing side. With a width of 560 and a
// button 40 wide, x is 560 - 16 - 40 = 504; in a right-to-left layout it is 16. Raising it keeps
// the view from covering it.
void NoticeDialog::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const QSize hint = m_close->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? 16 : width() - 16 - hint.width();
    m_close->setGeometry(x, height() - 16 - hint.height(), hint.width(), hint.height());
    m_close->raise();
}

// Paints just the rounded shape; the corners outside the radius are left as they are.
void NoticeDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorScheme(this).surface);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace tw
