/*
 * Renders release notes into a text document as HTML, Markdown or a plain list. The kind is
 * guessed from marks in the text unless the caller gives it, and fillReleaseNotes() rebuilds the
 * whole document in the scheme's colours. The view fills itself when built, when the palette
 * changes, and when it shows again after dropping its document while hidden. Clicked links go to
 * m_open only if they are web addresses, and nothing the notes refer to is loaded.
 */
#include "shell/release_notes.h"

#include "common/error_text.h"
#include "common/other.h"
#include "log/common_print.h"
#include "shell/web_url.h"
#include "ui_support/text_style.h"
#include "widgets/context.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace tw {

namespace {

QString cssColour(const QColor &colour) {
    return colour.name(QColor::HexRgb);
}

QString htmlStyleSheet(const ColorScheme &scheme) {
    const QString shade =
        cssColour(scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest
                                                           : scheme.surfaceVariant);
    return QStringLiteral("body { font-size: 14px; color: %1; }"
                          "p { margin-top: 0px; margin-bottom: 8px; }"
                          "ul { margin-left: 16px; -qt-list-indent: 1; }"
                          "li { margin-bottom: 4px; }"
                          "strong { font-weight: bold; color: %2; }"
                          "em { font-style: italic; color: %3; }"
                          "code { background-color: %4; }"
                          "pre { background-color: %4; }")
        .arg(cssColour(scheme.onSurface), cssColour(scheme.primary), cssColour(scheme.secondary),
             shade);
}

// Markdown as Qt parses it, then the notes' colours: bold in the primary
// colour, italics in the secondary, code shaded, links in the primary, the
// first three heading levels bold in the primary colour.
void styleMarkdown(QTextDocument &document, const ColorScheme &scheme, const TextTheme &theme) {
    const QColor shade = scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest
                                                                  : scheme.surfaceVariant;
    // A font sized in points reports a pixel size of -1; such a heading keeps the size it was
    // parsed with.
    const int headingSizes[] = {theme.titleLarge.font.pixelSize(),
                                theme.titleMedium.font.pixelSize(),
                                theme.titleSmall.font.pixelSize()};
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Changes a copy of the block's own format, because setBlockFormat() replaces the whole
        // format and would otherwise drop the heading level and margins.
        QTextBlockFormat blockFormat = block.blockFormat();
        const int level = blockFormat.headingLevel();
        blockFormat.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(blockFormat);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // Copied for the same reason: the link address and the fixed-pitch flag live in this
            // format and must survive setCharFormat().
            QTextCharFormat format = fragment.charFormat();
            if (level >= 1 && level <= 3) {
                format.setFontWeight(QFont::Bold);
                format.setForeground(scheme.primary);
                if (headingSizes[level - 1] > 0)
                    format.setProperty(QTextFormat::FontPixelSize, headingSizes[level - 1]);
            }
            // The order decides mixed text: a link or bold text takes the primary colour even when
            // it is italic too.
            if (format.isAnchor())
                format.setForeground(scheme.primary);
            else if (format.fontWeight() >= QFont::Bold)
                format.setForeground(scheme.primary);
            else if (format.fontItalic())
                format.setForeground(scheme.secondary);
            // Outside the chain above, so code within a link or bold text gets its shade as well
            // as its colour.
            if (format.fontFixedPitch())
                format.setBackground(shade);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

void fillPlain(QTextDocument &document, const QString &body, const ColorScheme &scheme) {
    QStringList items;
    // Notes that cannot be parsed are still shown, with the whole body as a single item; the error
    // goes only to the log.
    try {
        items = other::parseReleaseBody(body);
    } catch (...) {
        commonPrint().log(QStringLiteral("release notes: ") +
                          describeError(std::current_exception()));
        items = QStringList{body};
    }
    QTextCursor cursor(&document);
    QTextBlockFormat row;
    row.setLineHeight(140, QTextBlockFormat::ProportionalHeight);
    row.setBottomMargin(8);
    QTextCharFormat dot;
    dot.setForeground(scheme.primary);
    dot.setFontPointSize(7);
    QTextCharFormat text;
    text.setForeground(scheme.onSurface);
    bool first = true;
    for (const QString &item : items) {
        // A cleared document already holds one empty block. The first item uses it, as inserting a
        // block there would leave a blank row on top.
        if (first)
            cursor.setBlockFormat(row);
        else
            cursor.insertBlock(row);
        first = false;
        cursor.insertText(QStringLiteral("●  "), dot);
        cursor.insertText(item, text); // plain text: no markup is read
    }
}

} // namespace

// HTML is tested first because its text may also hold Markdown marks: "<p>Fixes #12</p>" is HTML.
// Tags must match literally, in lower case and without attributes. For Markdown a single mark
// anywhere is enough, so "- faster start" counts, and so does "a * b".
ReleaseNotesKind classifyReleaseNotes(const QString &body) {
    const auto has = [&body](const char *mark) { return body.contains(QLatin1String(mark)); };
    if (has("<") && has(">") && (has("<p>") || has("<div>") || has("<br>") || has("<ul>")))
        return ReleaseNotesKind::html;
    if (has("**") || has("*") || has("#") || has("[") || has("```") || has("- "))
        return ReleaseNotesKind::markdown;
    return ReleaseNotesKind::plain;
}

void fillReleaseNotes(QTextDocument &document, const QString &body, ReleaseNotesKind kind,
                      const ColorScheme &scheme, const TextTheme &textTheme) {
    // Clearing does not reset the default style sheet, so each kind sets its own, if only to an
    // empty one.
    document.clear();
    document.setDefaultFont(textTheme.bodyMedium.font);
    switch (kind) {
    case ReleaseNotesKind::html:
        // Must come before setHtml(), since the sheet is applied while the HTML is parsed.
        document.setDefaultStyleSheet(htmlStyleSheet(scheme));
        document.setHtml(body);
        break;
    case ReleaseNotesKind::markdown:
        document.setDefaultStyleSheet(QString());
        document.setMarkdown(body, QTextDocument::MarkdownDialectGitHub);
        styleMarkdown(document, scheme, textTheme);
        break;
    case ReleaseNotesKind::plain:
        document.setDefaultStyleSheet(QString());
        fillPlain(document, body, scheme);
        break;
    }
}

ReleaseNotesView::ReleaseNotesView(const QString &body, QWidget *parent)
    : ReleaseNotesView(body, classifyReleaseNotes(body), parent) {}

ReleaseNotesView::ReleaseNotesView(const QString &body, ReleaseNotesKind kind, QWidget *parent)
    : QTextBrowser(parent)
    , m_body(body)
    , m_kind(kind)
    , m_open([](const QUrl &url) { return openWebUrl(url, QStringLiteral("release notes")); }) {
    // With both off the browser follows no link by itself, and a click only arrives through
    // anchorClicked below.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setMaximumHeight(200);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (!isWebUrl(url)) {
            // Logs only the scheme, so the rest of the address stays out of the log.
            commonPrint().log(QStringLiteral("release notes: refused to open a non-web address (") +
                              url.scheme() + QLatin1Char(')'));
            return;
        }
        m_open(url);
    });
    // The object is already a ReleaseNotesView in this constructor body, so virtual calls made
    // during the fill reach its own loadResource().
    fill();
}

QVariant ReleaseNotesView::loadResource(int, const QUrl &name) {
    // Nothing the notes name is fetched: no image, no style sheet, no file.
    if (!name.isEmpty())
        commonPrint().log(QStringLiteral("release notes: resource not loaded"));
    return {};
}

void ReleaseNotesView::fill() {
    fillReleaseNotes(*document(), m_body, m_kind, colorScheme(this), textTheme(this));
}

void ReleaseNotesView::changeEvent(QEvent *event) {
    QTextBrowser::changeEvent(event);
    // An emptied view skips this, because showEvent() will fill it with the colours current by
    // then.
    if (event->type() == QEvent::PaletteChange && !m_emptied)
        fill();
}

void ReleaseNotesView::hideEvent(QHideEvent *event) {
    QTextBrowser::hideEvent(event);
    // Hidden with its window (the app waits in the tray): the laid-out text
    // keeps the faces of its script loaded, megabytes for a CJK face, and
    // nobody reads it. A cleared document still holds them; a fresh one does
    // not (the view deletes the one it made). Laid out again as it shows.
    if (window()->isVisible() || m_emptied)
        return;
    // Read before the document is swapped, which resets the scroll range.
    m_scrolledTo = verticalScrollBar()->value();
    m_emptied = true;
    setDocument(new QTextDocument(this));
}

void ReleaseNotesView::showEvent(QShowEvent *event) {
    // Clears the flag as it reads it, so the text is laid out once for each emptying. The scroll
    // position follows the fill because the bar limits a value to its current range.
    if (std::exchange(m_emptied, false)) {
        fill();
        verticalScrollBar()->setValue(m_scrolledTo);
    }
    QTextBrowser::showEvent(event);
}

} // namespace tw
