/*
 * Sets a fetch against a time limit and takes whichever answers first. Both hold a copy of one
 * Completer, so the loser may complete it a second time, and that must have no effect. A failure
 * falls back to the configuration the service keeps.
 */
#include "pages/chat/current_config.h"

#include "common/completer.h"
#include "common/error_text.h"
#include "common/page_clock.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "panel/config_service.h"

#include <QPointer>

namespace tw {

namespace {

// Takes its arguments by value, since it may go on after the reader has stopped waiting.
// Exceptions end as a failure text, so the waiting side need not catch them.
[[nodiscard]] QCoro::Task<void> fetchInto(QPointer<ConfigService> config,
                                          Completer<CurrentConfig> done) {
    try {
        QCoro::Task<RemoteConfig> fetching = config->fetchConfig();
        RemoteConfig fresh = co_await fetching;
        done.complete(CurrentConfig{std::move(fresh), {}});
    } catch (...) {
        done.complete(CurrentConfig{std::nullopt, describeError(std::current_exception())});
    }
}

} // namespace

[[nodiscard]] QCoro::Task<CurrentConfig> readCurrentConfig(ConfigService *config,
                                                           PageClock *clock) {
    if (!config)
        co_return CurrentConfig{std::nullopt, QStringLiteral("no configuration service")};
    QPointer<ConfigService> service(config);
    Completer<CurrentConfig> done;
    spawnLogged(fetchInto(service, done), QStringLiteral("the remote configuration for the chat"));
    // A fetch that ended during the call needs no limit.
    if (!done.isCompleted()) {
        const auto limit = std::chrono::duration_cast<PageClock::Millis>(kFreshConfigLimit);
        clock->after(limit, [done]() mutable {
            done.complete(
                CurrentConfig{std::nullopt, QStringLiteral("no answer within ") +
                                                QString::number(kFreshConfigLimit.count()) +
                                                QStringLiteral(" s")});
        });
    }
    QCoro::Task<CurrentConfig> waiting = done.future();
    CurrentConfig current = co_await waiting;
    // The failure text stays set even when the kept configuration fills in, so a caller must test
    // config and not failure.
    if (!current.config) {
        commonPrint().log(QStringLiteral("chat: the last remote configuration serves: ") +
                          current.failure);
        // Read now: a fetch that ended meanwhile counts.
        if (service)
            current.config = service->cachedConfig();
    }
    co_return current;
}

} // namespace tw
