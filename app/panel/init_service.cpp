/*
 * Runs the availability check once after a pause, on the given service or the global one. A false
 * result and an exception both end in the log.
 */
#include "panel/init_service.h"

#include "common/error_text.h"
#include "log/common_print.h"
#include "panel/config_service.h"

#include <qcoro/qcorotimer.h>

namespace tw {

QCoro::Task<void> InitService::initApp(ConfigService *config, std::chrono::milliseconds pause) {
    try {
        auto sleeping = QCoro::sleepFor(pause);
        co_await sleeping;
        // Resolved after the pause, so a service passed in must still exist by then.
        ConfigService &service = config ? *config : configService();
        auto checkingAvailability = service.checkAvailability();
        const bool available = co_await checkingAvailability;
        if (!available)
            commonPrint().log(QStringLiteral("警告: 无法获取有效的API配置"));
    } catch (...) {
        commonPrint().log(QStringLiteral("应用初始化失败: ") +
                          describeError(std::current_exception()));
    }
}

} // namespace tw
