#pragma once

// The account tab's logic, without widgets: loads the account and then the
// subscription (never together) and publishes them, opens the plan detail
// at most once per 2 s, reads the withdrawal methods, sends a withdrawal or
// a transfer and signs out. The tab owns it and shows its dialogs; results
// after the tab is gone are dropped.

#include "pages/screen_context.h"
#include "pages/support/action_throttle.h"
#include "pages/support/support_tone.h"

#include "models/panel_records.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tw {

struct Plan;

class ProfileController : public QObject {
    Q_OBJECT
public:
    struct State {
        std::optional<UserInfo> user;
        std::optional<SubscribeInfo> subscribe;
        bool loading = true;
        std::optional<QString> error;
        bool expanded = false;
    };

    // What the account reaches outside itself: the panel client, the app
    // store (the account's states and the home frame's pages), the app's
    // clock for the guard, and for sign-out the remembered sign-in data, the
    // tray and the routes.
    struct Parts {
        ApiService *api = nullptr;
        AppStore *store = nullptr;
        Preferences *preferences = nullptr;
        PageClock *clock = nullptr;
        ScreenRoutes routes;
        std::function<void()> updateTray;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , store(context.store)
            , preferences(context.preferences)
            , clock(context.clock)
            , routes(context.routes)
            , updateTray(context.shell.updateTray) {}
    };

    explicit ProfileController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    void toggleExpanded();

    [[nodiscard]] QCoro::Task<void> fetchData();

    // The home frame's page of the plans item, when there is one.
    std::optional<int> plansPageIndex() const;
    // The 2-second guard of the plan-detail opening.
    bool acceptPlanDetail();
    // The plan of the subscription, or none after showing the failure.
    [[nodiscard]] QCoro::Task<std::optional<Plan>> fetchPlanDetail();

    // The withdrawal methods, or none after showing why there is no dialog.
    [[nodiscard]] QCoro::Task<std::optional<QStringList>> fetchWithdrawMethods();
    // True when the panel took it (the account is reloaded); the messages
    // are shown from here.
    [[nodiscard]] QCoro::Task<bool> submitWithdraw(QString collectionAccount, QString method);
    [[nodiscard]] QCoro::Task<bool> submitTransfer(QString typedAmount);

    // Drops the token, turns the automatic sign-in off (awaited), rebuilds
    // the tray and opens the sign-in page alone on the navigator of `from`.
    [[nodiscard]] QCoro::Task<void> signOut(const QWidget *from);

    // What the tab shows around a fetch: a dialog with the text while it
    // runs, closed by the function it answers.
    using ShowLoading = std::function<std::function<void()>(const QString &text)>;
    // The plan detail, fetched under the loading dialog, then opened.
    [[nodiscard]] QCoro::Task<void> openPlanDetail(ShowLoading showLoading,
                                                   std::function<void(const Plan &)> open);
    // The withdrawal methods, fetched under the loading dialog, then the
    // withdrawal dialog opened with them.
    [[nodiscard]] QCoro::Task<void> openWithdraw(ShowLoading showLoading,
                                                 std::function<void(const QStringList &)> open);
    // Signs out (of `from`'s navigator) once the question is answered yes.
    [[nodiscard]] QCoro::Task<void>
    confirmSignOut(std::function<QCoro::Task<std::optional<bool>>()> ask, const QWidget *from);
    // A commission request from its dialog: true when it went through.
    using Send = std::function<QCoro::Task<bool>(ProfileController *controller)>;
    [[nodiscard]] QCoro::Task<void> submitRequest(Send send,
                                                  std::function<void(bool done)> finished);

signals:
    void changed();
    void message(const QString &text, tw::support::Tone tone);

private:
    // Awaits a commission request: its messages, and the account reloaded
    // after a success.
    [[nodiscard]] QCoro::Task<bool> finishRequest(QCoro::Task<bool> request, QString what,
                                                  QString doneText, QString failedText);

    Parts m_parts;
    State m_state;
    support::ActionThrottle m_planDetailThrottle{std::chrono::seconds(2)};
};

} // namespace tw
