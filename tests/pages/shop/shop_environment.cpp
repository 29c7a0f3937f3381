// The process-wide objects the shop's screens reach, and the time zone the
// dates are checked in (UTC+8 all year).

#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "log/common_print.h"
#include "shell/app_routes.h"
#include "system/request.h"
#include "widgets/theme.h"
#include "widgets/toolkit_texts.h"

#include "process_wide_environment.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <ctime>

namespace tw {
namespace {

class PinnedZone : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
};

const auto *const kZone = ::testing::AddGlobalTestEnvironment(new PinnedZone);
const auto *const kShopEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme, CommonPrint,
                                     Request, AppRoutes>);

} // namespace
} // namespace tw
