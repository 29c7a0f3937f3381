// The list of text accessors with their keys, for code that needs to walk the
// whole catalogue (checks and tests).
#pragma once

#include <QString>

#include <span>

namespace tw {
class AppLocalizations;
}

namespace tw::l10n {

struct TextAccessor {
    const char16_t *key;
    QString (AppLocalizations::*get)() const;
};

// Every accessor that takes no argument, in key order (generated).
std::span<const TextAccessor> textAccessors();

} // namespace tw::l10n
