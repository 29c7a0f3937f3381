/*
 * Helpers for ids, labels, file names from headers, release notes, versions, sorting and
 * durations. A file name goes from parseHeaderParameters through findParameter and, for the
 * extended form, percentDecodeUtf8; a version goes through parseVersion into numbers that
 * compareVersions sets side by side. In both, malformed text leaves as a FormatError, while a
 * header that simply names no file gives none.
 */
#include "common/other.h"

#include "common/date_ext.h"
#include "common/string_ext.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

namespace tw {

namespace other {

// Microseconds since the epoch followed by eight random letters; the letters tell apart ids made
// within the same microsecond.
QString id() {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    QString out = QString::number(qint64(micros));
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < 8; ++i)
        out += QChar(u'a' + char16_t(random->bounded(26)));
    return out;
}

QString uuidV4() {
    quint8 bytes[16];
    auto *random = QRandomGenerator::global();
    for (quint8 &b : bytes)
        b = quint8(random->bounded(256));
    // The high half of byte 6 holds the UUID version, 4: 0xAB becomes 0x4B.
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40);
    // The top two bits become 10, the standard UUID variant, so this byte's first digit is 8, 9, a
    // or b.
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80);
    static const char digits[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Dashes before these bytes give the groups 8-4-4-4-12, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += u'-';
        out += QLatin1Char(digits[bytes[i] >> 4]);
        out += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return out;
}

namespace {
// Adds one to a text of decimal digits of any length and writes the number
// plainly: leading zeros go ("007" gives "8").
QString incrementDecimal(QString digits) {
    qsizetype zeros = 0;
    // Stops one short of the end so that a digit is left: "000" becomes "0" and then "1".
    while (zeros < digits.size() - 1 && digits.at(zeros) == u'0')
        ++zeros;
    digits.remove(0, zeros);
    qsizetype i = digits.size() - 1;
    // Carries through the trailing nines: "199" turns into "100" here and the digit before them is
    // raised below, giving "200". If all were nines, a 1 goes in front: "99" gives "100".
    while (i >= 0 && digits.at(i) == u'9') {
        digits[i] = u'0';
        --i;
    }
    if (i < 0)
        return u'1' + digits;
    digits[i] = QChar(digits.at(i).unicode() + 1);
    return digits;
}
} // namespace

// Raises a counter at the very end of the label or starts one: "a" gives "a(1)", "a(9)" gives
// "a(10)". The count is kept as text, so its length has no limit set by an integer type.
QString getOverwriteLabel(const QString &label) {
    // ASCII digits only: a counter is always written by this function.
    static const QRegularExpression counter(QStringLiteral("\\(([0-9]+)\\)$"));
    const auto match = counter.match(label);
    if (!match.hasMatch())
        return label + QStringLiteral("(1)");
    return label.left(match.capturedStart()) + u'(' + incrementDecimal(match.captured(1)) + u')';
}

namespace {

struct HeaderParameter {
    QString name;
    std::optional<QString> value;
};

// A header value with ";"-separated parameters: names lower-cased, quoted
// values unquoted (backslash escapes honoured).
QList<HeaderParameter> parseHeaderParameters(const QString &text) {
    QList<HeaderParameter> params;
    // What stands before the first ";", such as "attachment", is skipped; without a ";" there are
    // no parameters.
    qsizetype i = text.indexOf(u';');
    if (i < 0)
        return params;
    ++i;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        const qsizetype nameStart = i;
        while (i < n && text.at(i) != u'=' && text.at(i) != u';')
            ++i;
        HeaderParameter param;
        param.name = text.mid(nameStart, i - nameStart).trimmed().toLower();
        // A parameter without "=" is kept with no value, which is not the same as an empty one.
        if (i < n && text.at(i) == u'=') {
            ++i;
            while (i < n && text.at(i).isSpace())
                ++i;
            if (i < n && text.at(i) == u'"') {
                ++i;
                QString value;
                bool closed = false;
                // A ";" within the quotes belongs to the value: "a;b.txt" stays whole. A backslash
                // takes the next character as it is, so an escaped quote does not close the value.
                while (i < n) {
                    const QChar c = text.at(i++);
                    if (c == u'\\' && i < n) {
                        value += text.at(i++);
                    } else if (c == u'"') {
                        closed = true;
                        break;
                    } else {
                        value += c;
                    }
                }
                if (!closed)
                    throw FormatError("unterminated quoted value in header: " + text.toStdString());
                param.value = value;
                // Anything between the closing quote and the next ";" is dropped.
                while (i < n && text.at(i) != u';')
                    ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && text.at(i) != u';')
                    ++i;
                param.value = text.mid(valueStart, i - valueStart).trimmed();
            }
        }
        // Stray semicolons, as in ";;", give an empty name and are left out.
        if (!param.name.isEmpty())
            params.append(param);
        if (i < n && text.at(i) == u';')
            ++i;
    }
    return params;
}

// Percent-decoding as UTF-8; a broken "%" sequence or invalid UTF-8 fails.
QString percentDecodeUtf8(const QString &text) {
    // Decoding works on bytes, since one character may take several sequences: "%E4%B8%AD" is
    // three bytes but a single character.
    const QByteArray raw = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        // The length is tested first, so a "%" with fewer than two characters after it throws
        // before they are read.
        if (i + 2 >= raw.size() || !std::isxdigit(uchar(raw.at(i + 1))) ||
            !std::isxdigit(uchar(raw.at(i + 2))))
            throw FormatError("illegal percent encoding: " + text.toStdString());
        bytes.append(char(QByteArray(raw.constData() + i + 1, 2).toInt(nullptr, 16)));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatError("invalid UTF-8 in: " + text.toStdString());
    return out;
}

// Returns the first match; names must be given in lower case, as the parser stores them. The
// pointer leads into `params` and is good only while that list lives unchanged.
const HeaderParameter *findParameter(const QList<HeaderParameter> &params, QLatin1String name) {
    for (const auto &p : params)
        if (p.name == name)
            return &p;
    return nullptr;
}

} // namespace

std::optional<QString> getFileNameForDisposition(const std::optional<QString> &value) {
    if (!value)
        return std::nullopt;
    const auto params = parseHeaderParameters(*value);
    // The extended form wins over the plain one wherever it stands in the header.
    // "UTF-8''a%20b.txt" gives "a b.txt"; the charset before the quotes is not looked at, the text
    // is read as UTF-8. A value without '' falls through to the plain name.
    if (const auto *extended = findParameter(params, QLatin1String("filename*"));
        extended && extended->value) {
        const QStringList parts = extended->value->split(QStringLiteral("''"));
        if (parts.size() >= 2)
            return percentDecodeUtf8(parts.at(1));
    }
    if (const auto *plain = findParameter(params, QLatin1String("filename")); plain && plain->value)
        return plain->value;
    return std::nullopt;
}

// Tries dash items first, then lines, then the body as a whole, so the list always has at least
// one entry.
QStringList parseReleaseBody(const QString &body) {
    if (body.isEmpty())
        return {QStringLiteral("有新版本可用")};
    // A dash and a blank start an item anywhere; the blanks after it may run
    // over line breaks and the item runs to the end of its line.
    static const QRegularExpression item(QStringLiteral("- \\s*([^\\r\\n\\x{2028}\\x{2029}]*)"));
    QStringList items;
    auto it = item.globalMatch(body);
    while (it.hasNext()) {
        const QString text = it.next().captured(1);
        if (!text.isEmpty())
            items.append(text);
    }
    if (!items.isEmpty())
        return items;
    QStringList lines;
    const auto pieces = body.split(u'\n');
    for (const QString &piece : pieces) {
        const QString line = piece.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    // With one line or none the body goes back untouched, its outer blanks included.
    if (lines.size() > 1)
        return lines;
    return {body};
}

namespace {
// Digits with an optional sign; one line end may follow. Checked by hand:
// the update check runs at every start, and a regular expression would load
// the expression engine for this alone.
bool isDecimalPart(QStringView part) {
    // Only the view is shortened; the caller's text stays as it is.
    if (part.endsWith(u'\n'))
        part.chop(1);
    if (part.startsWith(u'+') || part.startsWith(u'-'))
        part = part.mid(1);
    return !part.isEmpty() &&
           std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

qint64 parseVersionPart(const QString &part, const QString &version) {
    bool ok = false;
    // toLongLong by itself would accept blanks around the number, so the form is checked first.
    // `ok` stays false for a wrong form and turns false for a number beyond 64 bits; both throw.
    const qint64 n = isDecimalPart(part) ? part.toLongLong(&ok) : 0;
    if (!ok)
        throw FormatError("invalid version part \"" + part.toStdString() + "\" in \"" +
                          version.toStdString() + "\"");
    return n;
}

struct Version {
    qint64 parts[3] = {0, 0, 0};
    qint64 build = 0;
};

Version parseVersion(const QString &text) {
    Version v;
    const QStringList plus = text.split(u'+');
    const QStringList main = plus.first().split(u'.');
    // Missing parts stay 0, so "1.2" equals "1.2.0"; parts after the third are not read. An empty
    // text still has one empty part and therefore throws.
    for (int i = 0; i < 3 && i < main.size(); ++i)
        v.parts[i] = parseVersionPart(main.at(i), text);
    if (plus.size() > 1)
        v.build = parseVersionPart(plus.at(1), text);
    return v;
}
} // namespace

// Returns -1, 0 or 1. Parts compare as numbers, so "1.10.0" is above "1.9.0", and the build after
// "+" decides only when all three are equal. Both texts are parsed first, so a malformed one
// throws whatever the other holds.
int compareVersions(const QString &a, const QString &b) {
    const Version va = parseVersion(a), vb = parseVersion(b);
    for (int i = 0; i < 3; ++i)
        if (va.parts[i] != vb.parts[i])
            return va.parts[i] < vb.parts[i] ? -1 : 1;
    if (va.build != vb.build)
        return va.build < vb.build ? -1 : 1;
    return 0;
}

// The name changes with the local date, so calls on the same day give the same file name.
QString logFile() {
    return QStringLiteral("Tidewell_") + show(DateTime::now()) + QStringLiteral(".log");
}

int sortByChar(const QString &a, const QString &b) {
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    // A text that is the start of the other sorts first: "ab" before "abc".
    const bool aDone = i >= a.size(), bDone = i >= b.size();
    if (aDone && bDone)
        return 0;
    if (aDone)
        return -1;
    if (bDone)
        return 1;
    // Only the first differing characters decide; what follows them has no say.
    return compareToLower(QString(a.at(i)), QString(b.at(i)));
}

// Keeps the last two digits: 5 gives "05", 123 gives "23". Values should lie within 0..99.
QString getDateStringLast2(std::int64_t n) {
    return (u'0' + QString::number(qint64(n))).right(2);
}

QString getTimeText(std::int64_t ms) {
    // Negative durations count as zero. 3725000 ms are 3725 seconds: 1 hour, 62 minutes modulo 60
    // is 2, and 5 seconds remain, so "01:02:05".
    const double seconds = std::max<double>(0.0, double(ms) / 1000.0);
    const double hours = std::floor(seconds / 3600.0);
    // The cap also keeps the hours to the two digits that getDateStringLast2 can show; 100 hours
    // would otherwise read "00".
    if (hours > 99)
        return QStringLiteral("99:59:59");
    const double minutes = std::floor(std::fmod(seconds / 60.0, 60.0));
    const double secs = std::floor(std::fmod(seconds, 60.0));
    return getDateStringLast2(std::int64_t(hours)) + u':' +
           getDateStringLast2(std::int64_t(minutes)) + u':' +
           getDateStringLast2(std::int64_t(secs));
}

} // namespace other
} // namespace tw
