// The message lookup, which the catalogue's texts reach, for the whole run.
#include "l10n/message_lookup.h"
#include "process_wide_environment.h"

namespace {
const auto *const kL10nEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup>);
} // namespace
