#pragma once

// The dashboard's logic, without widgets: the subscription card's load (the
// one started last wins), the plan detail its button opens, the server
// sheet's renewal and latency test, the banners' list and the notice that
// pops once per sign-in. The app keeps one for every dashboard it builds
// (the registration makes it), so a notice chosen while the home check runs
// waits here, not in a page: it pops on the dashboard shown once the check
// has ended, even when the home page was built again meanwhile.

#include "models/panel_records.h"
#include "models/panel_remote_config.h"
#include "pages/screen_context.h"
#include "tabs/dashboard/dashboard_rules.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tw {

struct Plan;

// The server sheet's status strip: 1 success, 2 error, 3 under way, else information.
struct SheetMessage {
    QString message;
    int type = 0;
};

class DashboardController : public QObject {
    Q_OBJECT
public:
    enum class CardLoad { loading, content, error };

    struct State {
        // The subscription card: the last load's account and subscription.
        CardLoad card = CardLoad::loading;
        std::optional<UserInfo> user;
        std::optional<SubscribeInfo> subscription;
        int cardLoadsStarted = 0;
        // The server sheet: each action runs once at a time.
        bool renewing = false;
        bool testingLatency = false;
        std::optional<SheetMessage> sheetMessage;
        int sheetMessagesShown = 0; // counts every message, for the sheet open at the time
    };

    // What the card shows while the plan detail is fetched. Each does nothing
    // once the card is gone.
    struct PlanDetailSteps {
        // The wait is over, whatever came of it.
        std::function<void()> finished;
        std::function<void(const Plan &plan)> open;
        // The panel's reason, without "Exception: ".
        std::function<void(const QString &reason)> failed;
    };

    // What the dashboard's logic reaches outside itself: the panel client
    // and its remote configuration, the store (the account's providers), the
    // controller (the profile's renewal) and the proxy choices (the groups
    // and the latency test).
    struct Parts {
        ApiService *api = nullptr;
        ConfigService *config = nullptr;
        AppStore *store = nullptr;
        AppController *controller = nullptr;
        ProxySelection *proxies = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , config(context.config)
            , store(context.store)
            , controller(context.controller)
            , proxies(context.proxies) {}
    };

    explicit DashboardController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }

    // Loads the account and the subscription and publishes them; never fails
    // towards the caller. A later load's answer replaces an earlier one's.
    [[nodiscard]] QCoro::Task<void> loadSubscription();
    [[nodiscard]] QCoro::Task<void> openPlanDetail(qint64 planId, PlanDetailSteps steps);

    // Fetches the subscription address and downloads the first profile from
    // an address again (or imports it), then refreshes the groups.
    [[nodiscard]] QCoro::Task<void> renew();
    // Tests the delay of every proxy of the group in use.
    [[nodiscard]] QCoro::Task<void> testLatency();

    // Fetches the remote configuration for its banners (none on a failure)
    // and says `bannersLoaded`.
    [[nodiscard]] QCoro::Task<void> loadBanners();

    // Chooses the notice to pop for this sign-in, once: afterwards it waits
    // here until `takeNotice`.
    [[nodiscard]] QCoro::Task<void> checkNotices();
    // A notice is chosen for this sign-in and the home check has ended
    // (`AccountStates::homeCheckRunning`): a dashboard may pop it.
    bool noticeReady() const;
    // The chosen notice, given once; none while the home check runs.
    std::optional<dashboard::NoticeChoice> takeNotice();

signals:
    void changed();
    void bannersLoaded(const QList<tw::Carousel> &items);
    // `noticeReady()` has become true by a check (the end of the home check
    // is the store's to say).
    void noticeWaiting();

private:
    void setSheetMessage(const SheetMessage &message);
    [[nodiscard]] QCoro::Task<void> renewProfile();

    Parts m_parts;
    State m_state;
    std::optional<dashboard::NoticeChoice> m_notice;
};

} // namespace tw
