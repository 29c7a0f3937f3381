// The process-wide objects the shell's parts reach (the log), made once for
// the whole test program.
#include "process_wide_environment.h"

#include "log/common_print.h"

namespace {

const auto *const kProcessWide =
    ::testing::AddGlobalTestEnvironment(new tw::test::ProcessWideEnvironment<tw::CommonPrint>);

} // namespace
