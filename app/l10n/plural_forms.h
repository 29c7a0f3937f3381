#pragma once

// Which form of a counted word a language uses for a whole number: English
// says "1 Minute" but "2 Minutes"; Russian has one form for 1, 21, 31 ...,
// another for 2-4, 22-24 ... and a third for the rest (5-20, 25-30 ...); the
// other languages of the catalogue keep one form (Persian, Japanese, Korean,
// Vietnamese and Chinese put no plural mark after a number). A counted text
// of the catalogue holds a sentence per form ("minutesAgoOne",
// "minutesAgoFew", "minutesAgo").

#include <QString>

#include <cstdint>

namespace tw::l10n {

enum class PluralForm { one, few, other };

// The form for `count` in the language of `localeName` ("ru", "en_US",
// "zh_CN"); a language without its own rule uses `other` throughout.
PluralForm pluralForm(const QString &localeName, std::int64_t count);

} // namespace tw::l10n
