// The process-wide objects the shell's parts reach (the log), made once for
// the whole test program.
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "process_wide_environment.h"

#include "log/common_print.h"
#include "widgets/theme.h"

namespace {

const auto *const kShellEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::ToolkitTranslations,
                                         tw::CommonPrint, tw::Theme>);

} // namespace
