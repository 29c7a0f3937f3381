// The process-wide objects the system layer's code reaches in these tests.
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "system/app_path.h"
#include "system/pinyin.h"
#include "system/request.h"
#include "system/system.h"

namespace {
const auto *const kSystemEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::CommonPrint, tw::AppPath,
                                         tw::Request, tw::System, tw::other::PinyinConverter>);
} // namespace
