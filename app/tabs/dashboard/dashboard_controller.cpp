/*
 * Runs the dashboard's requests as coroutines and keeps what the page draws in a shared state,
 * telling listeners through changed, bannersLoaded and noticeWaiting. The runs hold the controller
 * weakly and check it after an await before touching members, since it may go while an answer is
 * on its way. Repeated requests are handled in two ways: card loads are numbered and the newest
 * wins, while renewing and latency tests refuse a second start. Notices are chosen in one step and
 * handed out in another, once the home check is done.
 */
#include "tabs/dashboard/dashboard_controller.h"

#include "common/error_text.h"
#include "controller/app_controller.h"
#include "controller/proxy_selection.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "models/config.h"
#include "models/panel_shop.h"
#include "models/profile.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "providers/account_states.h"
#include "providers/app_store.h"

#include <QPointer>

#include <utility>

namespace tw {

using namespace dashboard;

DashboardController::DashboardController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

QCoro::Task<void> DashboardController::loadSubscription() {
    QPointer<DashboardController> self(this);
    // Each load takes the next number. If load 1 is still waiting when load 2 starts, the counter
    // stands at 2, so load 1's answer no longer matches and is dropped.
    const int generation = ++m_state.cardLoadsStarted;
    m_state.card = CardLoad::loading;
    emit changed();
    std::optional<QString> failure;
    UserInfo user;
    SubscribeInfo subscription;
    // Copied out because the second request starts after an await, when the controller and its
    // m_parts may be gone.
    ApiService *api = m_parts.api;
    try {
        QCoro::Task<UserInfoResponse> fetchingUser = api->fetchUserInfo();
        user = (co_await fetchingUser).data;
        QCoro::Task<SubscribeResponse> fetchingSubscription = api->fetchSubscribeInfo();
        subscription = (co_await fetchingSubscription).data;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (!self)
        co_return; // the providers are not touched either: nobody asked
    if (failure) {
        commonPrint().log(QStringLiteral("Loading the subscription card failed: ") + *failure);
        // An outdated load's failure is logged but must not put an error over the newer load's
        // state.
        if (generation == m_state.cardLoadsStarted) {
            m_state.card = CardLoad::error;
            emit changed();
        }
        co_return;
    }
    if (generation != m_state.cardLoadsStarted)
        co_return; // a later load is under way: its answer is drawn
    m_parts.store->account().userInfo().set(user);
    m_parts.store->account().subscribeInfo().set(subscription);
    // The state is filled before changed is emitted, so listeners see content together with its
    // data.
    m_state.user = user;
    m_state.subscription = subscription;
    m_state.card = CardLoad::content;
    emit changed();
}

QCoro::Task<void> DashboardController::openPlanDetail(qint64 planId, PlanDetailSteps steps) {
    QPointer<DashboardController> self(this);
    std::optional<Plan> plan;
    std::optional<QString> failure;
    try {
        QCoro::Task<Plan> fetching = m_parts.api->fetchPlanDetail(planId);
        plan = co_await fetching;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    // Called on success, on failure and when the controller has gone, so the caller learns of the
    // end in each case; failed and open follow only while the controller lives.
    steps.finished();
    if (!self)
        co_return;
    if (failure) {
        commonPrint().log(QStringLiteral("Getting the plan failed: ") + *failure);
        steps.failed(withoutExceptionText(*failure));
        co_return;
    }
    steps.open(*plan);
}

void DashboardController::setSheetMessage(const SheetMessage &message) {
    m_state.sheetMessage = message;
    // Counts up even when the same text comes again, so two equal messages in a row can be told
    // apart.
    ++m_state.sheetMessagesShown;
    emit changed();
}

QCoro::Task<void> DashboardController::renew() {
    if (m_state.renewing)
        co_return;
    QPointer<DashboardController> self(this);
    m_state.renewing = true;
    setSheetMessage({appLocalizations().updateNodeSubscription(), 3});
    std::optional<QString> failure;
    try {
        QCoro::Task<void> running = renewProfile();
        // renewProfile reports the failures it catches as sheet messages and returns normally;
        // only what escapes it lands in the catch below.
        co_await running;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (!self)
        co_return;
    m_state.renewing = false;
    if (failure) {
        commonPrint().log(QStringLiteral("Renewing the subscription failed: ") + *failure);
        setSheetMessage({appLocalizations().updateNodeSubscriptionError(), 2});
        co_return;
    }
    // The last message went out while renewing was still true, so the cleared flag needs its own
    // signal.
    emit changed();
}

QCoro::Task<void> DashboardController::renewProfile() {
    QPointer<DashboardController> self(this);
    // These are taken before the first await; the update and the group refresh use them without
    // touching the controller again.
    AppController &controller = *m_parts.controller;
    ProxySelection &proxies = *m_parts.proxies;
    AppStore &store = *m_parts.store;
    const AppLocalizations &l = appLocalizations();
    QString url;
    try {
        QCoro::Task<SubscribeResponse> fetching = m_parts.api->fetchSubscribeInfo();
        // A missing address becomes an empty one, and both end in the not-found message below.
        url = (co_await fetching).data.subscribeUrl.value_or(QString());
    } catch (...) {
        const QString failure = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("Renewing: the subscription could not be fetched: ") +
                          failure);
        if (self)
            setSheetMessage({QString::fromUtf8("获取订阅信息失败: ") + failure, 2});
        co_return;
    }
    if (!self)
        co_return;
    if (url.isEmpty()) {
        setSheetMessage({l.noFoundSubscription(), 2});
        co_return;
    }
    std::optional<Profile> existing;
    // The first profile of type url is the one renewed; later ones are left alone. With none, the
    // fetched address is downloaded and added as a new profile.
    for (const Profile &profile : store.config().profiles)
        if (profile.type() == ProfileType::url) {
            existing = profile;
            break;
        }
    std::optional<QString> failure;
    try {
        if (existing) {
            QCoro::Task<void> updating = controller.updateProfile(*existing);
            co_await updating;
        } else {
            QCoro::Task<Profile> downloading = controller.downloadProfile(url);
            Profile profile = co_await downloading;
            QCoro::Task<void> adding = controller.addProfile(profile);
            co_await adding;
        }
        // Inside the same try, so success is announced only once the groups are refreshed too.
        QCoro::Task<void> groups = proxies.updateGroups();
        co_await groups;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log((existing ? QStringLiteral("Renewing: the profile was not updated: ")
                                    : QStringLiteral("Renewing: the profile was not imported: ")) +
                          *failure);
    }
    if (!self)
        co_return;
    if (failure) {
        setSheetMessage({(existing ? QString::fromUtf8("更新配置失败: ")
                                   : QString::fromUtf8("导入配置失败: ")) +
                             *failure,
                         2});
        co_return;
    }
    setSheetMessage({l.updateNodeSubscriptionSuccess(), 1});
}

QCoro::Task<void> DashboardController::testLatency() {
    if (m_state.testingLatency)
        co_return;
    QPointer<DashboardController> self(this);
    ProxySelection *proxies = m_parts.proxies;
    const QList<Group> groups = proxies->getCurrentGroups();
    if (groups.isEmpty())
        co_return;
    const QString current = proxies->getCurrentGroupName().value_or(QString());
    // The first group stands in when there is no current name or no group bears it.
    Group group = groups.first();
    for (const Group &g : groups)
        if (g.name == current) {
            group = g;
            break;
        }
    // Set only after the empty check, so a call without groups leaves no flag behind.
    m_state.testingLatency = true;
    setSheetMessage({appLocalizations().testingNodeLatency(), 3});
    QCoro::Task<void> testing = proxies->delayTest(group.all, group.testUrl);
    co_await testing;
    if (!self)
        co_return;
    m_state.testingLatency = false;
    setSheetMessage({appLocalizations().nodeTestCompleted(), 1});
}

QCoro::Task<void> DashboardController::loadBanners() {
    QPointer<DashboardController> self(this);
    QList<Carousel> items;
    try {
        QCoro::Task<RemoteConfig> fetching = m_parts.config->fetchConfig();
        items = (co_await fetching).carousel;
    } catch (...) {
        commonPrint().log(QStringLiteral("Loading the banners failed: ") +
                          describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    // After a failed fetch the list is empty, and listeners still get the signal.
    emit bannersLoaded(items);
}

QCoro::Task<void> DashboardController::checkNotices() {
    AccountStates &account = m_parts.store->account();
    if (account.noticeShown().get())
        co_return;
    QPointer<DashboardController> self(this);
    std::optional<NoticeChoice> chosen;
    try {
        QCoro::Task<RemoteConfig> fetching = m_parts.config->fetchConfig();
        const RemoteConfig config = co_await fetching;
        // The controller is checked before going on, because the next request goes through
        // m_parts.
        if (!self || config.notice != 1)
            co_return;
        QCoro::Task<QList<Json>> listing = m_parts.api->fetchNotices();
        const QList<Json> notices = co_await listing;
        if (!self || notices.isEmpty())
            co_return;
        Json list = Json::array();
        for (const Json &notice : notices)
            list.push_back(notice);
        chosen = pickNotice(list);
    } catch (...) {
        commonPrint().log(QString::fromUtf8("检查公告时出错: ") +
                          describeError(std::current_exception()));
        co_return;
    }
    // Asked again because the flag may have been set during the awaits.
    if (!self || !chosen || account.noticeShown().get())
        co_return;
    // Once per sign-in: a new home page after a payment does not pop it again.
    account.noticeShown().set(true);
    m_notice = chosen;
    // While the home check runs no signal goes out; the notice stays in m_notice for a later
    // takeNotice.
    if (noticeReady())
        emit noticeWaiting();
}

bool DashboardController::noticeReady() const {
    AccountStates &account = m_parts.store->account();
    // The home check's overlay, counted retries and dialog come first. A
    // notice a sign-in left unshown is not the next one's (signing in clears
    // the flag that choosing set).
    return m_notice && account.noticeShown().get() && !account.homeCheckRunning().get();
}

std::optional<NoticeChoice> DashboardController::takeNotice() {
    if (!noticeReady())
        return std::nullopt;
    // Hands the notice out and empties the member in one step, so a second call gets nothing.
    return std::exchange(m_notice, std::nullopt);
}

} // namespace tw
