#pragma once

// The line separators (U+2028) a file brings with it are part of its text (a
// proxy name can hold one, and the choices stored for it must still match),
// while one the customer types is a line break like any other. Both look the
// same in the editor's document, so the file's own carry a mark in their
// character format, which undo and redo restore with them and which nothing
// the customer types or pastes inherits (the editor must paste as it types:
// CodeEditor does).
//
//     editor->setPlainText(content);
//     markFileLineSeparators(*editor);
//     ...
//     const QString saved = textWithLineBreaks(*editor->document(), "\r\n");

#include <QString>

class QPlainTextEdit;
class QTextDocument;

namespace tw {

// Marks every line separator in the editor's document as the file's own.
void markFileLineSeparators(QPlainTextEdit &editor);

// The document's text with each break between its lines, and each line
// separator without the mark, written as `lineBreak`; its other characters
// (the marked separators, no-break spaces) as they are.
QString textWithLineBreaks(const QTextDocument &document, const QString &lineBreak);

} // namespace tw
