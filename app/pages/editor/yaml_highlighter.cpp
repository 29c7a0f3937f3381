/*
 * Colours configuration text one line at a time. spansOf() walks the line from left to right, and
 * at each position either skips structure or takes one token and records its range and kind;
 * highlightBlock() then turns the ranges into formats. No state passes between lines, so a quoted
 * string or a flow collection that runs on to the next line is read there as if it began anew.
 */
#include "pages/editor/yaml_highlighter.h"

namespace tw {

namespace {

bool isNumber(QStringView word) {
    if (word.isEmpty())
        return false;
    bool ok = false;
    (void)word.toDouble(&ok);
    if (ok)
        return true;
    // The prefix is cut off and the rest read in its base: "0x1F" is read as "1F" in base 16. A
    // bare "0x" leaves an empty rest, which fails to parse and is no number.
    if (word.startsWith(u"0x") || word.startsWith(u"0o")) {
        (void)word.mid(2).toLongLong(&ok, word.at(1) == u'x' ? 16 : 8);
        return ok;
    }
    return false;
}

// Only the spellings listed count: "True" is a keyword, "Yes" is not.
bool isKeyword(QStringView word) {
    static const QStringList keywords{
        QStringLiteral("true"),  QStringLiteral("false"), QStringLiteral("null"),
        QStringLiteral("yes"),   QStringLiteral("no"),    QStringLiteral("on"),
        QStringLiteral("off"),   QStringLiteral("~"),     QStringLiteral("True"),
        QStringLiteral("False"), QStringLiteral("TRUE"),  QStringLiteral("FALSE"),
        QStringLiteral("Null"),  QStringLiteral("NULL")};
    for (const QString &keyword : keywords)
        if (word == keyword)
            return true;
    return false;
}

// The end (exclusive) of a quoted string starting at `start`, or the line's end.
int quotedEnd(const QString &line, int start) {
    const QChar quote = line.at(start);
    for (int i = start + 1; i < line.size(); ++i) {
        // Only double quotes know the backslash escape, so the character after it cannot end the
        // string. A backslash at the line's end steps past the end, and the whole line is taken.
        if (quote == u'"' && line.at(i) == u'\\') {
            ++i;
            continue;
        }
        if (line.at(i) == quote) {
            // In single quotes a doubled quote stands for one quote and does not end the string:
            // 'it''s' is one string of 7 characters.
            if (quote == u'\'' && i + 1 < line.size() && line.at(i + 1) == u'\'') {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return int(line.size());
}

// A comment starts at '#' at the line's start or after a blank.
bool startsComment(const QString &line, int i) {
    return line.at(i) == u'#' && (i == 0 || line.at(i - 1).isSpace());
}

// The plain scalar starting at `start`: it runs to a comment, or, inside
// flow collections, to a flow indicator.
int scalarEnd(const QString &line, int start, int flowDepth) {
    int i = start;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (c == u'#' && i > start && line.at(i - 1).isSpace())
            break;
        if (flowDepth > 0 && (c == u',' || c == u']' || c == u'}'))
            break;
        if (c == u':' && (i + 1 == line.size() || line.at(i + 1).isSpace()))
            break;
        ++i;
    }
    return i;
}

} // namespace

YamlHighlighter::YamlHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document) {}

QList<YamlHighlighter::Span> YamlHighlighter::spansOf(const QString &line) {
    QList<Span> spans;
    // A longer line gets no spans and keeps the editor's own text colour.
    if (line.size() > kMaxHighlightedLine)
        return spans;
    int i = 0;
    int flowDepth = 0;
    const int size = int(line.size());
    while (i < size) {
        const QChar c = line.at(i);
        if (c.isSpace() || c == u'-' || c == u'?' || c == u',' || c == u'|' || c == u'>') {
            // Structure: sequence marks, block indicators, blanks.
            if (c == u'-' && i + 1 < size && !line.at(i + 1).isSpace() && line.at(i + 1) != u'-') {
                // A negative number or a scalar starting with '-'.
            } else {
                ++i;
                continue;
            }
        }
        if (c == u'[' || c == u'{') {
            ++flowDepth;
            ++i;
            continue;
        }
        if (c == u']' || c == u'}') {
            // A stray closing bracket must not take the depth below 0, or the next opening one
            // would not count as inside a collection and commas would no longer end its scalars.
            flowDepth = std::max(0, flowDepth - 1);
            ++i;
            continue;
        }
        if (startsComment(line, i)) {
            spans.append({i, size - i, Kind::comment});
            break;
        }
        if (c == u'"' || c == u'\'') {
            const int end = quotedEnd(line, i);
            // A quoted key ("a b": value) is a key.
            int after = end;
            while (after < size && line.at(after) == u' ')
                ++after;
            // The colon needs a blank or the line's end after it here too, so "a":b in double
            // quotes is coloured as a string. The colon itself is left for a later turn of the
            // loop.
            const bool key = after < size && line.at(after) == u':' &&
                             (after + 1 == size || line.at(after + 1).isSpace());
            spans.append({i, end - i, key ? Kind::key : Kind::string});
            i = end;
            continue;
        }
        if (c == u'&' || c == u'*' || c == u'!') {
            int end = i + 1;
            while (end < size && !line.at(end).isSpace() && line.at(end) != u',' &&
                   line.at(end) != u']' && line.at(end) != u'}')
                ++end;
            spans.append({i, end - i, Kind::anchor});
            i = end;
            continue;
        }
        const int end = scalarEnd(line, i, flowDepth);
        // An empty scalar means that a ':' before a blank or the line's end stands here. It has to
        // be stepped over, or the loop would stay at this position for good.
        if (end == i) {
            ++i; // a ':' indicator
            continue;
        }
        // A scalar that stops at a comment still has the blanks before it. In "port: 80 # x" it
        // runs from 6 to 9 and is trimmed to "80", a span of length 2. Blanks were skipped before
        // the scalar, so i remains the right start.
        QStringView word = QStringView(line).mid(i, end - i).trimmed();
        const int length = int(word.size());
        // scalarEnd() stops at a colon only where it marks a key. This is tested before the value
        // kinds, so the 80 in "80: x" is a key and not a number.
        const bool key = end < size && line.at(end) == u':';
        Kind kind = Kind::plain;
        if (key)
            kind = Kind::key;
        else if (isNumber(word))
            kind = Kind::number;
        else if (isKeyword(word))
            kind = Kind::keyword;
        // Plain text gets no span and so keeps the editor's own colour.
        if (kind != Kind::plain && length > 0)
            spans.append({i, length, kind});
        i = end;
    }
    return spans;
}

QTextCharFormat YamlHighlighter::formatOf(Kind kind) {
    QTextCharFormat format;
    switch (kind) {
    case Kind::plain:
        format.setForeground(QColor::fromRgba(kPlain));
        break;
    case Kind::comment:
        format.setForeground(QColor::fromRgba(kComment));
        format.setFontItalic(true);
        break;
    case Kind::keyword:
    case Kind::anchor:
        format.setForeground(QColor::fromRgba(kKeyword));
        break;
    case Kind::string:
        format.setForeground(QColor::fromRgba(kString));
        break;
    case Kind::key:
    case Kind::number:
        format.setForeground(QColor::fromRgba(kKeyOrNumber));
        break;
    }
    return format;
}

void YamlHighlighter::highlightBlock(const QString &text) {
    // Indexed by the value of Kind below, so the entries must stay in the order of its
    // enumerators, and a new kind needs its entry at the matching place.
    static const QTextCharFormat formats[] = {formatOf(Kind::plain),   formatOf(Kind::comment),
                                              formatOf(Kind::keyword), formatOf(Kind::string),
                                              formatOf(Kind::key),     formatOf(Kind::number),
                                              formatOf(Kind::anchor)};
    for (const Span &span : spansOf(text))
        setFormat(span.start, span.length, formats[int(span.kind)]);
}

} // namespace tw
