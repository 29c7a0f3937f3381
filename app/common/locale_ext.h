#pragma once

// The stored locale text back to a locale: "en", "zh_CN" or "zh_Hant_TW";
// none for none or for a text of another number of parts. The locale type and
// its parser belong to the localisation layer; this is the name the settings
// code calls it by.

#include "l10n/locale_id.h"

#include <optional>

namespace tw::other {

inline std::optional<LocaleId> getLocaleForString(const std::optional<QString> &text) {
    return LocaleId::fromString(text);
}

} // namespace tw::other
