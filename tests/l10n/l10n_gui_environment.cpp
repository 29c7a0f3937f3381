// The message lookup and Qt's translations, which a language switch reaches,
// for the whole run.
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "process_wide_environment.h"

namespace {
const auto *const kL10nGuiEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::ToolkitTranslations>);
} // namespace
