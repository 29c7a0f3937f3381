/*
 * Scans UTF-16 text from left to right for emoji sequences and cuts it into runs. matchLength
 * tries a keycap, then a flag, then a pictograph with its joined followers, and measures each part
 * with elementLength. findEmoji repeats this over the whole text, and both emojiRuns and
 * emojiLayoutText build on its ordered, non-overlapping matches. The scan keeps no state between
 * calls.
 */
#include "widgets/emoji_runs.h"

#include <QFont>

#include <unicode/uchar.h>

namespace tw {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kEmojiPresentation = 0xFE0F;
constexpr char32_t kTextPresentation = 0xFE0E;
constexpr char32_t kCombiningKeycap = 0x20E3;
constexpr char32_t kTagFirst = 0xE0020;
constexpr char32_t kTagLast = 0xE007E;
constexpr char32_t kCancelTag = 0xE007F;

// Code points of a UTF-16 text, with their positions.
class CodePoints {
public:
    explicit CodePoints(const QString &text)
        : m_text(text) {}
    int size() const { return int(m_text.size()); }
    // The code point at `i` and its length in code units.
    char32_t at(int i, int *length = nullptr) const {
        const QChar c = m_text[i];
        if (c.isHighSurrogate() && i + 1 < m_text.size() && m_text[i + 1].isLowSurrogate()) {
            if (length)
                *length = 2;
            return QChar::surrogateToUcs4(c, m_text[i + 1]);
        }
        if (length)
            *length = 1;
        return c.unicode();
    }
    // Returns 0 past the end, which equals none of the constants above, so lookahead needs no
    // bounds check of its own.
    char32_t next(int i) const { return i < size() ? at(i) : 0; }

private:
    // Held by reference, so the string must outlive this object.
    const QString &m_text;
};

bool has(char32_t c, UProperty property) {
    return u_hasBinaryProperty(UChar32(c), property);
}

bool isRegionalIndicator(char32_t c) {
    return has(c, UCHAR_REGIONAL_INDICATOR);
}

bool isKeycapBase(char32_t c) {
    return (c >= '0' && c <= '9') || c == '#' || c == '*';
}

// Length of the element at `i` (a pictograph and what modifies it), 0 when
// none starts there. A pictograph shown as text by default needs the emoji
// selector, unless it follows a joiner.
int elementLength(const CodePoints &points, int i, bool afterJoiner) {
    int length = 0;
    const char32_t c = points.at(i, &length);
    if (c < 0x80)
        return 0; // digits, '#' and '*' carry the emoji property but are text
    int end = i + length;
    const char32_t after = points.next(end);
    if (after == kTextPresentation)
        return 0; // asked to be shown as text
    // Skin tone modifiers count too, so one standing alone is still an element.
    const bool emojiByDefault = has(c, UCHAR_EMOJI_PRESENTATION) || has(c, UCHAR_EMOJI_MODIFIER);
    const bool pictograph = has(c, UCHAR_EMOJI) || has(c, UCHAR_EXTENDED_PICTOGRAPHIC);
    // The selector is a single code unit. U+2764 alone gives 0, but U+2764 U+FE0F gives 2; after a
    // joiner the bare heart is accepted as well.
    if (after == kEmojiPresentation && pictograph)
        end += 1;
    else if (!emojiByDefault && !(afterJoiner && pictograph))
        return 0;
    int step = 0;
    if (end < points.size() && has(points.at(end, &step), UCHAR_EMOJI_MODIFIER))
        end += step;
    // Tag sequences (subdivision flags): tags up to the cancel tag.
    while (end < points.size()) {
        const char32_t tag = points.at(end, &step);
        if (tag < kTagFirst || tag > kTagLast)
            break;
        end += step;
        // The cancel tag lies outside the BMP and takes two code units. It is below neither bound
        // of the tag range but above the last, so the loop test would stop before it; it has to be
        // taken in here.
        if (points.next(end) == kCancelTag) {
            end += 2;
            break;
        }
    }
    return end - i;
}

// Length of the emoji match at `i`, 0 when none starts there.
int matchLength(const CodePoints &points, int i) {
    int length = 0;
    const char32_t c = points.at(i, &length);
    // Traced: "1" U+FE0F U+20E3 gives 3, "1" U+20E3 gives 2, and "1" alone or with just the
    // selector gives 0.
    if (isKeycapBase(c)) {
        int end = i + 1;
        if (points.next(end) == kEmojiPresentation)
            ++end;
        return points.next(end) == kCombiningKeycap ? end + 1 - i : 0;
    }
    // Indicators pair up from the left, so four in a row make two flags of 4 code units each. A
    // lone one still matches, with length 2.
    if (isRegionalIndicator(c)) {
        int second = 0;
        const int end = i + length;
        if (end < points.size() && isRegionalIndicator(points.at(end, &second)))
            return length + second;
        return length;
    }
    int end = i;
    const int element = elementLength(points, end, false);
    if (element == 0)
        return 0;
    end += element;
    // Joined sequences: ZWJ, then another element.
    while (points.next(end) == kZeroWidthJoiner) {
        // A joiner with no element after it stays outside the match and ends up in the plain text
        // that follows.
        const int joined = end + 1 < points.size() ? elementLength(points, end + 1, true) : 0;
        if (joined == 0)
            break;
        end += 1 + joined;
    }
    return end - i;
}

} // namespace

QList<TextRun> findEmoji(const QString &text) {
    QList<TextRun> matches;
    const CodePoints points(text);
    int i = 0;
    while (i < points.size()) {
        const int length = matchLength(points, i);
        if (length > 0) {
            matches.append(TextRun{i, length, true});
            i += length;
        } else {
            // Moves on by a whole code point, so the scan never starts in the middle of a
            // surrogate pair.
            int step = 0;
            points.at(i, &step);
            i += step;
        }
    }
    return matches;
}

QList<TextRun> emojiRuns(const QString &text) {
    QList<TextRun> runs;
    int cursor = 0;
    for (const TextRun &match : findEmoji(text)) {
        // Adjacent matches, or one at the very start, leave no gap, so no empty plain run is
        // added.
        if (match.start > cursor)
            runs.append(TextRun{cursor, match.start - cursor, false});
        runs.append(match);
        cursor = match.start + match.length;
    }
    if (cursor < text.size())
        runs.append(TextRun{cursor, int(text.size()) - cursor, false});
    return runs;
}

EmojiLayoutText emojiLayoutText(const QString &text) {
    EmojiLayoutText out;
    out.text.reserve(text.size());
    int cursor = 0;
    for (const TextRun &match : findEmoji(text)) {
        out.text += QStringView(text).mid(cursor, match.start - cursor);
        QString sequence = text.mid(match.start, match.length);
        const bool keycap = sequence.size() == 3 && isKeycapBase(sequence[0].unicode()) &&
                            sequence[1].unicode() == kEmojiPresentation &&
                            sequence[2].unicode() == kCombiningKeycap;
        if (keycap)
            sequence.remove(1, 1);
        out.emoji.append(TextRun{int(out.text.size()), int(sequence.size()), true});
        out.text += sequence;
        cursor = match.start + match.length;
    }
    out.text += QStringView(text).mid(cursor);
    return out;
}

QString emojiFontFamily() {
    // The static initialiser registers the substitution once, before the first caller gets the
    // name.
    static const QString family = [] {
        const QString name = QStringLiteral("Twemoji");
#ifdef Q_OS_WIN
        QFont::insertSubstitution(name, QStringLiteral("Segoe UI Emoji"));
#else
        QFont::insertSubstitution(name, QStringLiteral("Noto Color Emoji"));
#endif
        return name;
    }();
    return family;
}

} // namespace tw
