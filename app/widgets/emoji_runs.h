#pragma once

// Finding the emoji of a text with the Unicode emoji properties (ICU): a
// pictograph with its variation selector, skin tone or tag sequence, joined
// with others by zero-width joiners, a flag (a pair of regional indicators)
// or a keycap sequence is one match. Digits, '#' and '*' alone are text, and
// so is a pictograph followed by the text-presentation selector. Positions are
// in UTF-16 code units, as QString counts them.

#include <QList>
#include <QString>

namespace tw {

struct TextRun {
    int start = 0;
    int length = 0;
    bool emoji = false;

    friend bool operator==(const TextRun &, const TextRun &) = default;
};

// Every emoji match, in order, as runs marked emoji.
QList<TextRun> findEmoji(const QString &text);

// The text cut into runs: the text between matches, then each match; an
// empty text gives none, a text without emoji one plain run.
QList<TextRun> emojiRuns(const QString &text);

// The text as it is laid out for drawing, with its emoji matches. A keycap's
// emoji selector is left out ("1\uFE0F\u20E3" becomes "1\u20E3"): Qt
// takes the selector from another font, which splits the sequence so the
// emoji font draws a plain digit and an empty box instead of the keycap.
// Everything else is kept as it is.
struct EmojiLayoutText {
    QString text;
    QList<TextRun> emoji;
};
EmojiLayoutText emojiLayoutText(const QString &text);

// The family every emoji is drawn with. On first use it is mapped onto the
// platform's colour emoji font: Noto Color Emoji on Linux (Debian's
// fonts-noto-color-emoji), Segoe UI Emoji on Windows.
QString emojiFontFamily();

} // namespace tw
