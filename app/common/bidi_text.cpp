/*
 * Wraps a run in a pair of invisible isolate characters, or strips such marks from a text. The two
 * wrappers differ only in the opening character.
 */
#include "common/bidi_text.h"

namespace tw {

namespace {

constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

bool isDirectionMark(QChar c) {
    const char16_t u = c.unicode();
    // LRM, RLM; LRE, RLE, PDF, LRO, RLO; LRI, RLI, FSI, PDI; ALM.
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069) || u == 0x061C;
}

} // namespace

QString isolatedLeftToRight(const QString &run) {
    // An empty run stays empty, so an isEmpty() test on the result still works.
    if (run.isEmpty())
        return run;
    return QChar(kLeftToRightIsolate) + run + QChar(kPopDirectionalIsolate);
}

QString isolated(const QString &run) {
    if (run.isEmpty())
        return run;
    return QChar(kFirstStrongIsolate) + run + QChar(kPopDirectionalIsolate);
}

QString withoutDirectionMarks(const QString &text) {
    QString out;
    // Characters are only dropped, so this reservation covers the longest possible result.
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!isDirectionMark(c))
            out += c;
    }
    return out;
}

} // namespace tw
