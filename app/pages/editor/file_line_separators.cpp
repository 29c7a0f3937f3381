#include "pages/editor/file_line_separators.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace tw {

namespace {

// The mark is an object type no text object has. Text that is typed, or
// pasted as the editor pastes, starts from the format of the character
// beside it but without its object type, so a separator inserted next to a
// marked one, or in place of a selection that ends with one, is never
// marked; undo and redo put back the formats the text had.
constexpr int kFileOwnObject = QTextFormat::UserObject + 1;

bool isFileOwn(const QTextCharFormat &format) {
    return format.objectType() == kFileOwnObject;
}

} // namespace

void markFileLineSeparators(QPlainTextEdit &editor) {
    QTextDocument &document = *editor.document();
    const QString text = document.toRawText();
    QTextCharFormat mark;
    mark.setObjectType(kFileOwnObject);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0;
         at = text.indexOf(QChar::LineSeparator, at + 1)) {
        cursor.setPosition(int(at));
        cursor.setPosition(int(at) + 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mark);
    }
    cursor.endEditBlock();
}

QString textWithLineBreaks(const QTextDocument &document, const QString &lineBreak) {
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            out += lineBreak;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString part = fragment.text();
            if (!isFileOwn(fragment.charFormat()))
                part.replace(QChar::LineSeparator, lineBreak);
            out += part;
        }
    }
    return out;
}

} // namespace tw
