/*
 * Shows and edits plain text with a line-number gutter and folding by indentation, coloured by a
 * YAML highlighter. The gutter widget only forwards painting and clicks; the editor does the work,
 * because both walk its text blocks from the first visible one. Folds have no state of their own:
 * a line counts as folded when the line after it is hidden, so painting, clicks and toggling all
 * read the document's block visibility. Changes in line count resize the margin kept free for the
 * gutter, and scrolling or repainting of the text is passed on to it.
 */
#include "pages/editor/code_editor.h"

#include "l10n/app_localizations.h"
#include "pages/editor/selection_menu.h"
#include "pages/editor/yaml_highlighter.h"
#include "widgets/icons.h"
#include "widgets/scroll.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

namespace tw {

namespace {

constexpr QRgb kGutterText = 0xFF9D9D9F;
constexpr QRgb kGutterBackground = 0xFFF0F0F1;

// A child of the editor laid over its left margin, so it is owned by the editor and its pointer
// back stays valid for as long as it can be painted or clicked.
class Gutter : public QWidget {
public:
    explicit Gutter(CodeEditor *editor)
        : QWidget(editor)
        , m_editor(editor) {
        setAccessibleName(appLocalizations().lineNumbers());
    }
    QSize sizeHint() const override { return {m_editor->gutterWidth(), 0}; }

protected:
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::LanguageChange)
            setAccessibleName(appLocalizations().lineNumbers());
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent *event) override { m_editor->paintGutter(event); }
    void mousePressEvent(QMouseEvent *event) override {
        m_editor->gutterPressed(event->position().toPoint());
    }

private:
    CodeEditor *m_editor;
};

// Counts leading spaces only; a tab ends the indentation.
int indentOf(const QString &line) {
    int i = 0;
    while (i < line.size() && line.at(i) == u' ')
        ++i;
    return i;
}

bool isBlankOrComment(const QString &line) {
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(u'#');
}

} // namespace

CodeEditor::CodeEditor(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_gutter(new Gutter(this))
    , m_highlighter(new YamlHighlighter(document()))
    , m_menu(new SelectionMenu(this)) {
    // The gutter is placed at the left edge by its geometry and the left viewport margin, so the
    // layout and the text must not mirror under a right-to-left language.
    setLayoutDirection(Qt::LeftToRight);
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(option);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(14);
    setFont(font);
    // Without wrapping each block takes exactly one line, which toggleFold() relies on when it
    // gives a shown block a line count of 1.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(false);
    // The colours are the editor's own, in light and dark theme alike.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor::fromRgba(YamlHighlighter::kBackground));
    colours.setColor(QPalette::Text, QColor::fromRgba(YamlHighlighter::kPlain));
    colours.setColor(QPalette::Highlight, QColor(0xE5, 0xE5, 0xE6));
    colours.setColor(QPalette::HighlightedText, QColor::fromRgba(YamlHighlighter::kPlain));
    setPalette(colours);
    CommonScrollBar::attach(this);

    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { updateGutterWidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::updateGutter);
    // The signal reports only later changes, so the starting width is set by hand.
    updateGutterWidth();
}

CodeEditor::~CodeEditor() = default;

int CodeEditor::gutterWidth() const {
    int digits = 1;
    for (int lines = std::max(1, blockCount()); lines >= 10; lines /= 10)
        ++digits;
    return 12 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2) +
           kFoldColumn;
}

void CodeEditor::updateGutterWidth() {
    setViewportMargins(gutterWidth(), 0, 0, 0);
}

// A non-zero `dy` means the text scrolled, so the gutter's pixels move along and only the
// uncovered strip is painted; otherwise the rows of `rect` are repainted.
void CodeEditor::updateGutter(const QRect &rect, int dy) {
    if (dy)
        m_gutter->scroll(0, dy);
    else
        m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
}

// The scroll area also calls this when its viewport changes size, so a new margin from
// updateGutterWidth() brings the gutter to the same width.
void CodeEditor::resizeEvent(QResizeEvent *event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_gutter->setGeometry(area.left(), area.top(), gutterWidth(), area.height());
}

void CodeEditor::paintGutter(QPaintEvent *event) {
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), QColor::fromRgba(kGutterBackground));
    painter.setFont(font());
    // Of the 12 spare pixels in gutterWidth(), 6 stay left of the widest number and 6 separate it
    // from the fold marker. The marker thus starts at the width less the fold column, the same
    // edge gutterPressed() tests.
    const int numberWidth = m_gutter->width() - kFoldColumn - 6;
    QTextBlock block = firstVisibleBlock();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int current = textCursor().blockNumber();
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = int(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top()) {
            const int number = block.blockNumber();
            painter.setPen(number == current ? QColor::fromRgba(YamlHighlighter::kPlain)
                                             : QColor::fromRgba(kGutterText));
            painter.drawText(0, top, numberWidth, height, Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(number + 1));
            if (isFoldable(number)) {
                const QRectF marker(numberWidth + 6, top, kFoldColumn, height);
                paintIcon(painter, marker, isFolded(number) ? u"chevron_right" : u"expand_more",
                          QColor::fromRgba(kGutterText), 16);
            }
        }
        top += block.isVisible() ? height : 0;
        block = block.next();
    }
}

void CodeEditor::gutterPressed(const QPoint &position) {
    if (position.x() < m_gutter->width() - kFoldColumn)
        return;
    QTextBlock block = firstVisibleBlock();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid()) {
        if (!block.isVisible()) {
            block = block.next();
            continue;
        }
        const int height = int(blockBoundingRect(block).height());
        if (position.y() >= top && position.y() < top + height) {
            if (isFoldable(block.blockNumber()))
                toggleFold(block.blockNumber());
            return;
        }
        top += height;
        block = block.next();
    }
}

int CodeEditor::foldEnd(int blockNumber) const {
    const QTextBlock start = document()->findBlockByNumber(blockNumber);
    if (!start.isValid() || isBlankOrComment(start.text()))
        return blockNumber;
    const int indent = indentOf(start.text());
    int end = blockNumber;
    for (QTextBlock block = start.next(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (isBlankOrComment(text))
            continue;
        const int own = indentOf(text);
        // A sequence under a key may sit at the key's own indentation.
        const bool sequenceUnderKey = own == indent &&
                                      text.mid(own).startsWith(QLatin1String("- ")) &&
                                      !start.text().mid(indent).startsWith(QLatin1String("- "));
        if (own <= indent && !sequenceUnderKey)
            break;
        // Moves only on lines with content, so blank lines and comments inside the fold are
        // covered while those trailing after it stay visible.
        end = block.blockNumber();
    }
    return end;
}

bool CodeEditor::isFoldable(int blockNumber) const {
    return foldEnd(blockNumber) > blockNumber;
}

bool CodeEditor::isFolded(int blockNumber) const {
    const QTextBlock next = document()->findBlockByNumber(blockNumber + 1);
    return isFoldable(blockNumber) && next.isValid() && !next.isVisible();
}

// Applies one visibility to the whole range, so opening an outer fold also opens the folds inside
// it.
void CodeEditor::toggleFold(int blockNumber) {
    const int end = foldEnd(blockNumber);
    if (end <= blockNumber)
        return;
    const bool show = isFolded(blockNumber);
    QTextBlock block = document()->findBlockByNumber(blockNumber + 1);
    for (int number = blockNumber + 1; block.isValid() && number <= end;
         ++number, block = block.next()) {
        block.setVisible(show);
        // A hidden block must count as no lines, or scrolling would still reserve room for it.
        block.setLineCount(show ? 1 : 0);
    }
    // Keep the cursor on a visible line.
    if (textCursor().blockNumber() > blockNumber && textCursor().blockNumber() <= end) {
        QTextCursor cursor(document()->findBlockByNumber(blockNumber));
        setTextCursor(cursor);
    }
    // Changing visibility does not lay the text out again by itself. The range runs from the
    // heading line to the first character of the last line, which touches each block between:
    // starts at 10 and 40 give a length of 31.
    document()->markContentsDirty(document()->findBlockByNumber(blockNumber).position(),
                                  document()->findBlockByNumber(end).position() -
                                      document()->findBlockByNumber(blockNumber).position() + 1);
    viewport()->update();
    m_gutter->update();
}

void CodeEditor::showSelectionMenu() {
    const QRect caret = cursorRect();
    QTextCursor anchorCursor = textCursor();
    // Moves a copy of the cursor, so the editor's selection stays. Without a selection its start
    // is the caret, and both points come from the same place.
    anchorCursor.setPosition(anchorCursor.selectionStart());
    const QRect start = cursorRect(anchorCursor);
    // Cursor rectangles are in viewport coordinates; the mapping adds the margin taken by the
    // gutter.
    const QPoint primary = viewport()->mapTo(this, start.topLeft());
    const QPoint secondary = viewport()->mapTo(this, caret.bottomLeft());
    m_menu->show(primary, secondary);
}

void CodeEditor::contextMenuEvent(QContextMenuEvent *event) {
    // A right click outside the selection moves the caret there first.
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QTextCursor at = cursorForPosition(event->pos());
        const QTextCursor now = textCursor();
        // Both ends count as inside: with 5 to 9 selected, a click at 5 or 9 keeps the selection
        // and one at 10 drops it.
        if (!now.hasSelection() || at.position() < now.selectionStart() ||
            at.position() > now.selectionEnd())
            setTextCursor(at);
    }
    showSelectionMenu();
    event->accept();
}

void CodeEditor::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Find)) {
        emit findRequested();
        return;
    }
    // Esc is used up only while the menu is open; otherwise it takes the usual path below.
    if (event->key() == Qt::Key_Escape && m_menu->isOpen()) {
        m_menu->close();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEditor::insertFromMimeData(const QMimeData *source) {
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Typed text takes the format beside it less its object type; a pasted
    // fragment would keep that too, and with it a mark the text beside it
    // carries (file_line_separators.h). One edit: one undo step.
    QTextCursor cursor = textCursor();
    // Replaces the selection, if there is one. The cursor is a copy, so it has to be set back to
    // put the caret after the pasted text.
    cursor.insertText(source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CodeEditor::mousePressEvent(QMouseEvent *event) {
    // A tap elsewhere in the editor hides the menu; it is not consumed.
    if (m_menu->isOpen() && event->button() == Qt::LeftButton)
        m_menu->close();
    QPlainTextEdit::mousePressEvent(event);
}

} // namespace tw
