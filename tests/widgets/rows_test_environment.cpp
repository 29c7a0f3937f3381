// The process-wide objects the kit reaches in these tests: it logs through
// the app's logger (a missing navigator, a dropped route), which the
// composition root makes in the app.

#include "process_wide_environment.h"
#include "system/common_print.h"

namespace {
const auto *const kProcessWide =
    ::testing::AddGlobalTestEnvironment(new tw::test::ProcessWideEnvironment<tw::CommonPrint>);
} // namespace
