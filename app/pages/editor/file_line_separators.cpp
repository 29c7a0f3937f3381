#include "pages/editor/file_line_separators.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace tw {

namespace {

constexpr int kFileOwn = QTextFormat::UserProperty + 1;

// Text typed or pasted takes the format at the cursor, which is the format
// of the character beside it: next to a marked separator it would be marked
// too.
void keepTheMarkOffInsertions(QPlainTextEdit &editor) {
    const QTextCursor cursor = editor.textCursor();
    if (cursor.hasSelection())
        return;
    QTextCharFormat format = cursor.charFormat();
    if (!format.hasProperty(kFileOwn))
        return;
    format.clearProperty(kFileOwn);
    editor.setCurrentCharFormat(format);
}

} // namespace

void markFileLineSeparators(QPlainTextEdit &editor) {
    QTextDocument &document = *editor.document();
    const QString text = document.toRawText();
    QTextCharFormat mark;
    mark.setProperty(kFileOwn, true);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0;
         at = text.indexOf(QChar::LineSeparator, at + 1)) {
        cursor.setPosition(int(at));
        cursor.setPosition(int(at) + 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mark);
    }
    cursor.endEditBlock();
    QObject::connect(&editor, &QPlainTextEdit::cursorPositionChanged, &editor,
                     [&editor] { keepTheMarkOffInsertions(editor); });
    keepTheMarkOffInsertions(editor);
}

QString textWithLineBreaks(const QTextDocument &document, const QString &lineBreak) {
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            out += lineBreak;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString part = fragment.text();
            if (!fragment.charFormat().hasProperty(kFileOwn))
                part.replace(QChar::LineSeparator, lineBreak);
            out += part;
        }
    }
    return out;
}

} // namespace tw
