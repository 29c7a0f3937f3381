/*
 * Drives the subscription check as a chain of coroutines: start() spawns attempt(), which fetches,
 * judges and then applies, imports or deletes a profile through the hooks. An exception there
 * leads to failurePath(), which books a retry or asks the customer. m_retry links the attempts:
 * while it is non-zero another is to come and ended() is held back. A wait can outlast the object,
 * so the member coroutines hold a QPointer to it and test that before touching members again.
 */
#include "pages/home/home_subscription_check.h"

#include "common/error_text.h"
#include "controller/app_controller.h"
#include "controller/proxy_selection.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "widgets/transient_message.h"

#include <QPointer>

#include <exception>

namespace tw {

namespace {

constexpr auto kDataProfileId = "data";

} // namespace

HomeSubscriptionCheck::Verdict HomeSubscriptionCheck::judge(const SubscribeInfo &info,
                                                            std::int64_t nowMillis) {
    // Unset (null or 0) never expires; the boundary second itself is not
    // expired. Compared as real seconds, the panel's unit.
    const std::int64_t expiry = info.expiredAt.value_or(0);
    // Dividing as double keeps the milliseconds: an expiry of 1000 still holds at 1000000 ms and
    // has passed at 1000001 ms, where whole seconds would wait until 1001000.
    const bool expired = expiry != 0 && double(expiry) < double(nowMillis) / 1000.0;
    // A lapsed plan and a missing one are both invalid; only `expired` tells them apart when the
    // message is chosen.
    return Verdict{info.plan.id != 0 && !expired, expired};
}

QString HomeSubscriptionCheck::retryMessage(const QString &reason, int retryCount, int maxRetries) {
    // retryCount numbers the attempt that just failed, from 0, so with 3 retries the first failure
    // reads 1/3.
    return reason + QStringLiteral("，正在重试(%1/%2)...").arg(retryCount + 1).arg(maxRetries);
}

QString HomeSubscriptionCheck::retrySuccessMessage(int retryCount) {
    return QStringLiteral("在第%1次重试后成功更新订阅配置").arg(retryCount);
}

QString HomeSubscriptionCheck::retryCountText(int retryCount, int maxRetries) {
    return QStringLiteral("已重试 %1/%2 次").arg(retryCount).arg(maxRetries);
}

HomeSubscriptionCheck::HomeSubscriptionCheck(Hooks hooks, PageClock &clock, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_clock(&clock) {}

HomeSubscriptionCheck::~HomeSubscriptionCheck() {
    // The clock may go first (siblings go in order) and takes its delays.
    if (m_clock)
        m_clock->cancel(m_retry);
}

void HomeSubscriptionCheck::start() {
    if (m_started)
        return;
    m_started = true;
    spawn(kMaxRetries, 0);
}

void HomeSubscriptionCheck::hideOverlay() {
    setLoading(false);
}

void HomeSubscriptionCheck::setLoading(bool loading) {
    // m_loading starts out true, so the first attempt emits nothing: a listener has to begin with
    // its overlay up.
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void HomeSubscriptionCheck::spawn(int maxRetries, int retryCount) {
    // Nobody awaits an attempt: it ends by itself and never throws.
    spawnLogged(attempt(maxRetries, retryCount), QStringLiteral("the subscription check"));
}

QCoro::Task<void> HomeSubscriptionCheck::attempt(int maxRetries, int retryCount) {
    QPointer<HomeSubscriptionCheck> self(this);
    setLoading(true);
    bool failed = false;
    try {
        QCoro::Task<SubscribeInfo> fetching = m_hooks.fetchSubscribeInfo();
        const SubscribeInfo info = co_await fetching;
        if (!self)
            co_return;
        // The verdict is published or queued before any profile work, so a failing import does not
        // hold it back.
        const bool valid = handleSubscriptionInfo(info);
        const bool local = hasValidLocalConfig();
        const QString url = info.subscribeUrl.value_or(QString());
        // An invalid subscription with no local profile matches no branch and simply ends the
        // check.
        if (!valid && local) {
            QCoro::Task<void> cleaning = cleanupProfiles();
            co_await cleaning;
        } else if (valid && local) {
            QCoro::Task<void> applying = m_hooks.applyProfileSilently();
            co_await applying;
        } else if (valid && !url.isEmpty()) {
            // Reached only when no stored profile has an address. updateConfig() turns its errors
            // into false, so a failed import is retried by count, but after the last retry it ends
            // the check without the dialog.
            QCoro::Task<bool> updating = updateConfig(url, retryCount);
            const bool updated = co_await updating;
            if (!self)
                co_return;
            if (!updated)
                scheduleRetry(retryCount, maxRetries,
                              appLocalizations().updateNodeSubscriptionError());
        } else if (valid) {
            scheduleRetry(retryCount, maxRetries, appLocalizations().noFoundSubscription());
        }
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the handler only sets a flag and the
        // recovery runs below.
        failed = true;
        if (self)
            m_hooks.log(QStringLiteral("Subscription check failed: ") +
                        withoutExceptionText(describeError(std::current_exception())));
    }
    if (!self)
        co_return;
    if (failed) {
        QCoro::Task<void> recovering = failurePath(maxRetries, retryCount);
        co_await recovering;
        // A new attempt from the retry dialog owns the overlay now.
        co_return;
    }
    setLoading(false);
    // A retry booked above leaves m_retry set; the check is over only without one.
    if (m_retry == 0)
        finish();
}

// With 3 retries, failures at counts 0, 1 and 2 book another attempt and the fourth, at count 3,
// opens the dialog.
QCoro::Task<void> HomeSubscriptionCheck::failurePath(int maxRetries, int retryCount) {
    QPointer<HomeSubscriptionCheck> self(this);
    // Offline at start: the profile there is serves at once, and the check
    // goes on retrying so the verdict does not stay unset.
    if (hasValidLocalConfig() && retryCount == 0) {
        // Caught here so that a stored profile that cannot be applied does not stop the retries
        // below.
        try {
            QCoro::Task<void> applying = m_hooks.applyProfileSilently();
            co_await applying;
        } catch (...) {
            if (self)
                m_hooks.log(QStringLiteral("Applying the stored profile failed: ") +
                            withoutExceptionText(describeError(std::current_exception())));
        }
        if (!self)
            co_return;
    }
    if (retryCount < maxRetries) {
        scheduleRetry(retryCount, maxRetries, QStringLiteral("获取节点信息失败"));
        setLoading(false);
        co_return;
    }
    QCoro::Task<bool> asking = m_hooks.askRetry(retryCount, maxRetries);
    const bool retry = co_await asking;
    if (!self)
        co_return;
    // Must come before spawn(), which runs the new attempt up to its first wait at once and raises
    // the overlay again; the other order would hide it.
    setLoading(false);
    if (retry) {
        // Counting restarts at 0, so the customer's Retry gets the full series of automatic
        // retries again.
        spawn(maxRetries, 0);
        co_return;
    }
    // Giving up says so: the dashboard tells the customer the check failed.
    m_hooks.setStatus(SubscriptionStatus{false, appLocalizations().loadingFailedDesc()});
    finish();
}

void HomeSubscriptionCheck::finish() {
    if (m_ended)
        return;
    // Set before the signal, so a slot that asks hasEnded() already gets true.
    m_ended = true;
    emit ended();
}

bool HomeSubscriptionCheck::handleSubscriptionInfo(const SubscribeInfo &info) {
    const Verdict verdict = judge(info, m_hooks.nowMillis());
    if (verdict.valid) {
        m_hooks.setStatus(SubscriptionStatus{true, std::nullopt});
        return true;
    }
    const QString message =
        verdict.expired ? appLocalizations().planExpired() : appLocalizations().noPlan();
    QPointer<HomeSubscriptionCheck> self(this);
    // A bad verdict waits for the frame to be drawn, and the dashboard is shown before the status
    // is set. The caller goes on meanwhile, so the profile cleanup may start before the status
    // changes.
    m_hooks.afterFrame([self, message] {
        if (!self)
            return;
        self->m_hooks.showDashboard();
        self->m_hooks.setStatus(SubscriptionStatus{false, message});
    });
    return false;
}

// Any stored profile with an address counts, not just "data"; one without an address is ignored.
bool HomeSubscriptionCheck::hasValidLocalConfig() const {
    for (const Profile &profile : m_hooks.profiles())
        if (!profile.url.isEmpty())
            return true;
    return false;
}

// The url is taken by value so that the coroutine's own frame holds it across the waits.
QCoro::Task<bool> HomeSubscriptionCheck::updateConfig(QString url, int retryCount) {
    QPointer<HomeSubscriptionCheck> self(this);
    try {
        const QString address = retryCount > 0 ? m_hooks.retryAddress(url) : url;
        QCoro::Task<Profile> downloading = m_hooks.download(address);
        Profile profile = co_await downloading;
        if (!self)
            co_return false;
        QCoro::Task<void> storing = m_hooks.store(std::move(profile));
        co_await storing;
        if (!self)
            co_return false;
        if (retryCount > 0) {
            TransientMessage success;
            success.text = retrySuccessMessage(retryCount);
            success.duration = kSuccessMessageDuration;
            success.colour = QColor::fromRgba(kSuccessColour);
            m_hooks.showMessage(success);
        }
        co_return true;
    } catch (...) {
        if (self)
            m_hooks.log(QStringLiteral("Importing the subscription failed: ") +
                        withoutExceptionText(describeError(std::current_exception())));
    }
    co_return false;
}

// Deletes only "data" and leaves other profiles alone. A failed deletion is logged and swallowed,
// so the attempt still reaches its normal end instead of the failure path.
QCoro::Task<void> HomeSubscriptionCheck::cleanupProfiles() {
    QPointer<HomeSubscriptionCheck> self(this);
    const QString id = QString::fromLatin1(kDataProfileId);
    bool exists = false;
    for (const Profile &profile : m_hooks.profiles())
        exists = exists || profile.id == id;
    if (!exists)
        co_return;
    try {
        QCoro::Task<void> deleting = m_hooks.deleteProfile(id);
        co_await deleting;
    } catch (...) {
        if (self)
            m_hooks.log(QStringLiteral("删除订阅配置文件失败: ") + id + QStringLiteral(", 错误: ") +
                        withoutExceptionText(describeError(std::current_exception())));
    }
}

// At the last count, or with the clock gone, nothing is booked or announced; m_retry then stays 0
// and attempt() can finish.
void HomeSubscriptionCheck::scheduleRetry(int retryCount, int maxRetries, const QString &message) {
    if (retryCount >= maxRetries || !m_clock)
        return;
    // m_retry holds a single id, so an earlier delay has to go first or two series of attempts
    // would run side by side.
    m_clock->cancel(m_retry);
    // The shift doubles the wait: 500 ms times 1, 2 and 4 for counts 0, 1 and 2.
    const auto delay = kFirstRetryDelay * (1 << retryCount);
    QPointer<HomeSubscriptionCheck> self(this);
    m_retry = m_clock->after(delay, [self, maxRetries, retryCount] {
        if (!self)
            return;
        // Cleared before the attempt runs, because attempt() reads a non-zero id at its end as a
        // retry still to come.
        self->m_retry = 0;
        self->spawn(maxRetries, retryCount + 1);
    });
    TransientMessage announce;
    announce.text = retryMessage(message, retryCount, maxRetries);
    announce.duration = kRetryMessageDuration;
    m_hooks.showMessage(announce);
}

// Static, so it depends on no page. Both pointers are tested after addProfile() because either
// object may go during that wait; the groups are read only once the profile has been added.
QCoro::Task<void> HomeSubscriptionCheck::storeProfile(QPointer<AppController> controller,
                                                      QPointer<ProxySelection> proxies,
                                                      Profile profile) {
    if (!controller)
        co_return;
    QCoro::Task<void> adding = controller->addProfile(std::move(profile));
    co_await adding;
    if (!controller || !proxies)
        co_return;
    QCoro::Task<void> reading = proxies->updateGroups();
    co_await reading;
}

} // namespace tw
