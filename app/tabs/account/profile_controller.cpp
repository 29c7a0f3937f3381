/*
 * Holds the account tab's state and runs its operations: loading the account, fetching plan and
 * withdrawal details, sending commission requests and signing out. Results reach the tab through
 * the changed and message signals and through callbacks. An accepted commission request leads back
 * to fetchData, which refreshes both the tab's state and the shared account states. The controller
 * can be destroyed while an operation waits, so the coroutines check a guarded pointer before they
 * use it again.
 */
#include "tabs/account/profile_controller.h"

#include "pages/support/support_rules.h"

#include "common/error_text.h"
#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/panel_shop.h"
#include "models/route_names.h"
#include "panel/api_service.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "system/preferences.h"

#include <QPointer>

namespace tw {

ProfileController::ProfileController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

void ProfileController::toggleExpanded() {
    m_state.expanded = !m_state.expanded;
    emit changed();
}

// Loads the user and then the subscription, and stores neither until both have arrived. A failure
// of either one therefore leaves the earlier data in place and only sets the error text.
QCoro::Task<void> ProfileController::fetchData() {
    QPointer<ProfileController> self(this);
    m_state.loading = true;
    m_state.error.reset();
    emit changed();
    ApiService *api = m_parts.api;
    AccountStates &account = m_parts.store->account();
    // Remembered to notice a sign-out or a change of account during the two requests: signOut
    // clears the token, so the comparison below fails and the answers are dropped.
    const std::optional<QString> token = api->token();
    try {
        QCoro::Task<UserInfoResponse> fetchingUser = api->fetchUserInfo();
        const UserInfoResponse user = co_await fetchingUser;
        if (!self)
            co_return;
        QCoro::Task<SubscribeResponse> fetchingSubscribe = api->fetchSubscribeInfo();
        const SubscribeResponse subscribe = co_await fetchingSubscribe;
        if (!self)
            co_return;
        // An answer for an account that has signed out since is not kept.
        if (api->token() != token)
            throw ApiError(QStringLiteral("未登录，无法获取用户信息"));
        account.userInfo().set(user.data);
        account.subscribeInfo().set(subscribe.data);
        m_state.user = user.data;
        m_state.subscribe = subscribe.data;
    } catch (...) {
        const QString failure = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("account tab: ") + failure);
        if (!self)
            co_return;
        m_state.error = appLocalizations().getMessageFailed() + QStringLiteral(": ") + failure;
    }
    m_state.loading = false;
    emit changed();
}

// Looks the page up by its label on each call, since its position depends on the list at that
// moment. With plans as the third item the answer is 2; without such an item it is empty.
std::optional<int> ProfileController::plansPageIndex() const {
    const QList<NavigationItem> items = m_parts.store->derived().homeState().get().navigationItems;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].label == PageLabel::plans)
            return i;
    return std::nullopt;
}

bool ProfileController::acceptPlanDetail() {
    return m_planDetailThrottle.tryAccept(m_parts.clock->now());
}

QCoro::Task<std::optional<Plan>> ProfileController::fetchPlanDetail() {
    QPointer<ProfileController> self(this);
    // Without a subscription the request still goes out, with plan id 0.
    const qint64 planId = m_state.subscribe ? m_state.subscribe->plan.id : 0;
    ApiService *api = m_parts.api;
    try {
        QCoro::Task<Plan> fetching = api->fetchPlanDetail(planId);
        Plan plan = co_await fetching;
        if (!self)
            co_return std::nullopt;
        co_return plan;
    } catch (...) {
        const QString failure = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("plan detail: ") + failure);
        if (self)
            emit message(appLocalizations().gettingPlanInfoFailed() + QStringLiteral(": ") +
                             failure,
                         support::Tone::failure);
    }
    co_return std::nullopt;
}

// An empty optional means there is nothing to open, and a message has said why unless the
// controller is gone. A list that is returned has at least one entry.
QCoro::Task<std::optional<QStringList>> ProfileController::fetchWithdrawMethods() {
    QPointer<ProfileController> self(this);
    ApiService *api = m_parts.api;
    QStringList methods;
    try {
        QCoro::Task<Json> fetching = api->fetchWithdrawConfig();
        const Json config = co_await fetching;
        // An answer that isn't an object gives end() here, just like an object without the key, so
        // both fall into the same error below.
        const auto it = config.is_object() ? config.find("withdraw_methods") : config.end();
        if (it == config.end() || !it->is_array())
            throw ApiError(QStringLiteral("获取提现配置失败，服务器返回异常数据"));
        for (const Json &method : *it)
            methods << (method.is_string() ? jsonString(method) : jsonToText(method));
    } catch (...) {
        const QString failure = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("withdraw settings: ") + failure);
        if (self)
            emit message(appLocalizations().getWithdrawConfigFailed() + QStringLiteral(": ") +
                             failure,
                         support::Tone::failure);
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    if (methods.isEmpty()) {
        emit message(appLocalizations().disableWithdraw(), support::Tone::plain);
        co_return std::nullopt;
    }
    co_return methods;
}

QCoro::Task<bool> ProfileController::submitWithdraw(QString collectionAccount, QString method) {
    const AppLocalizations &l = appLocalizations();
    const QString trimmed = collectionAccount.trimmed();
    if (trimmed.isEmpty()) {
        emit message(l.pleaseInputCollectionAccount(), support::Tone::plain);
        co_return false;
    }
    QCoro::Task<bool> submitting = m_parts.api->submitWithdraw(trimmed, method);
    QCoro::Task<bool> finishing = finishRequest(std::move(submitting), QStringLiteral("withdrawal"),
                                                l.withdrawSubmit(), l.withdrawFailed());
    co_return co_await finishing;
}

QCoro::Task<bool> ProfileController::submitTransfer(QString typedAmount) {
    const AppLocalizations &l = appLocalizations();
    // The limit is the balance from the last successful fetch, or 0 if no user was loaded.
    // transferAmount answers either a refusal with its text or the amount to send.
    const qint64 commission = m_state.user ? m_state.user->commissionBalance : 0;
    const auto amount = support::transferAmount(typedAmount, commission);
    if (const auto *refusal = std::get_if<support::Refusal>(&amount)) {
        emit message(refusal->message, support::Tone::plain);
        co_return false;
    }
    QCoro::Task<bool> transferring =
        m_parts.api->transferCommission(std::get<std::int64_t>(amount));
    QCoro::Task<bool> finishing = finishRequest(std::move(transferring), QStringLiteral("transfer"),
                                                l.transferSuccess(), l.transferFailed());
    co_return co_await finishing;
}

// Waits for a request that is already running and turns its outcome into a message. Accepted gives
// doneText and true; a plain false gives failedText alone; an exception gives failedText, a colon
// and the error text. If the controller is gone, the result is false even if the panel accepted.
QCoro::Task<bool> ProfileController::finishRequest(QCoro::Task<bool> request, QString what,
                                                   QString doneText, QString failedText) {
    QPointer<ProfileController> self(this);
    std::optional<QString> failure;
    bool accepted = false;
    try {
        accepted = co_await request;
    } catch (...) {
        failure = describeError(std::current_exception());
        commonPrint().log(what + QStringLiteral(": ") + *failure);
    }
    if (!self)
        co_return false;
    if (accepted) {
        emit message(doneText, support::Tone::success);
        QCoro::Task<void> reloading = fetchData();
        // The reload isn't waited for, so the dialog can close as soon as the request is accepted.
        spawnLogged(std::move(reloading), QStringLiteral("account reload"));
        co_return true;
    }
    emit message(failure ? failedText + QStringLiteral(": ") + *failure : failedText,
                 support::Tone::failure);
    co_return false;
}

QCoro::Task<void> ProfileController::signOut(const QWidget *from) {
    QPointer<ProfileController> self(this);
    // A copy, because this object can be destroyed during the wait below, and the tray update has
    // to run even then.
    const Parts parts = m_parts;
    parts.api->clearToken();
    QCoro::Task<bool> storing = parts.preferences->setBool(QStringLiteral("autoLogin"), false);
    if (!co_await storing)
        commonPrint().log(QStringLiteral("sign-out: \"autoLogin\" could not be written"));
    if (parts.updateTray)
        parts.updateTray();
    // `from` is in the tab that owns this controller: there while it is.
    if (self)
        parts.routes.resetTo(from, routes::kInitial);
}

namespace {

// Shows `text` while the fetch runs, then opens what it gave: nothing after a
// failure (the fetch has told it) or once `owner` is gone.
template <class T>
[[nodiscard]] QCoro::Task<void>
openFetched(QPointer<QObject> owner, ProfileController::ShowLoading showLoading, QString text,
            std::function<QCoro::Task<std::optional<T>>()> fetch,
            std::function<void(const T &)> open) {
    const std::function<void()> closeLoading = showLoading(text);
    QCoro::Task<std::optional<T>> fetching = fetch();
    const std::optional<T> value = co_await fetching;
    // Closed before `open` runs, so what it opens doesn't come up over the loading display, and
    // closed even if the owner is gone. `fetch` must answer failures with an empty value, since an
    // exception would skip this call.
    closeLoading();
    if (owner && value)
        open(*value);
}

} // namespace

QCoro::Task<void> ProfileController::openPlanDetail(ShowLoading showLoading,
                                                    std::function<void(const Plan &)> open) {
    // The lambda can use the bare this because openFetched calls it before its first wait: a QCoro
    // task starts running at once.
    return openFetched<Plan>(
        this, std::move(showLoading), appLocalizations().gettingPlanInfo(),
        [this] { return fetchPlanDetail(); }, std::move(open));
}

QCoro::Task<void> ProfileController::openWithdraw(ShowLoading showLoading,
                                                  std::function<void(const QStringList &)> open) {
    return openFetched<QStringList>(
        this, std::move(showLoading), appLocalizations().getWithdraw(),
        [this] { return fetchWithdrawMethods(); }, std::move(open));
}

QCoro::Task<void>
ProfileController::confirmSignOut(std::function<QCoro::Task<std::optional<bool>>()> ask,
                                  const QWidget *from) {
    QPointer<ProfileController> self(this);
    QCoro::Task<std::optional<bool>> asking = ask();
    const std::optional<bool> answer = co_await asking;
    // A question closed without an answer counts as no.
    if (!answer.value_or(false) || !self)
        co_return;
    QCoro::Task<void> signingOut = signOut(from);
    co_await signingOut;
}

// Nothing here uses the controller after the wait, and `finished` is called even if the controller
// has been destroyed meanwhile, so the callback has to guard whatever it touches.
QCoro::Task<void> ProfileController::submitRequest(Send send,
                                                   std::function<void(bool done)> finished) {
    QCoro::Task<bool> sending = send(this);
    const bool done = co_await sending;
    finished(done);
}

} // namespace tw
