// The process-wide objects the kit reaches in these tests: it logs through
// the app's logger (a missing navigator, a dropped route), which the
// composition root makes in the app.

#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "widgets/theme.h"

namespace {
const auto *const kRowsTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::CommonPrint, tw::Theme>);
} // namespace
