// Locale-name forms and the resolution of a name against a set of known names
// ("en_US" finds "en" through its short form).
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tw::l10n {

// "C" gives "en_ISO"; "zh-cn" gives "zh_CN", "en_us" "en_US"; names of four
// characters or fewer and names without "-" or "_" at index 2 or 3 stay as they are;
// the part after the separator is upper-cased only when shorter than four characters.
QString canonicalizedLocale(const QString &name);

// The language part, lower-cased: "en_US" gives "en"; "invalid" gives "in".
QString shortLocale(const QString &name);

// Swaps a retired language code for its current one and back (iw/he, fil/tl,
// id/in, no/nb); any other name unchanged.
QString deprecatedLocale(const QString &name);

// The first of the name, its canonical form, its short form, the swaps of the
// name, the short form and the canonical form, and "fallback" that passes the
// test; nothing when none does.
std::optional<QString> verifiedLocale(const QString &name,
                                      const std::function<bool(const QString &)> &exists);

} // namespace tw::l10n
