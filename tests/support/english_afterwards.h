// A test that shows another language puts English back when it ends, however
// it ends, so that the tests after it read the English texts they expect.
#pragma once

#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"

#include <optional>

namespace tw::test {

struct EnglishAfterwards {
    EnglishAfterwards() = default;
    EnglishAfterwards(const EnglishAfterwards &) = delete;
    EnglishAfterwards &operator=(const EnglishAfterwards &) = delete;
    ~EnglishAfterwards() { AppLocalizations::load(LocaleId{"en", {}, std::nullopt}); }
};

} // namespace tw::test
