#pragma once

// What the screens share about the signed-in account, kept in memory only:
// the account record, the subscription record, the home page's verdict on
// the subscription and a counter raised after
// each successful payment (or gift-card redemption), on which the screens
// showing balance, plan and traffic fetch them again.
//
// Every change of the panel client's token (signing out, signing in, as
// another account too) empties the account and the subscription, makes the
// subscription verdict unjudged again, sets the payment counter back to 0 and
// lets the next sign-in pop its notice,
// and a fetch still under way from before never lands: the next account never
// sees the previous one's data.

#include "models/panel_records.h"
#include "models/subscription_status.h"
#include "reactive/state.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tw {

class ApiService;

using UserInfoNotifier = reactive::State<std::optional<UserInfo>>;
using SubscribeInfoNotifier = reactive::State<std::optional<SubscribeInfo>>;
using PaymentSuccessNotifier = reactive::State<int>;
using SubscriptionStatusNotifier = reactive::State<SubscriptionStatus>;
using SessionFlagNotifier = reactive::State<bool>;

class AccountStates : public QObject {
    Q_OBJECT
public:
    // `api` may be null (tests of other states): fetching then throws
    // std::logic_error.
    AccountStates(const std::shared_ptr<reactive::Context> &context, ApiService *api,
                  QObject *parent = nullptr);

    UserInfoNotifier &userInfo() { return *m_userInfo; }
    SubscribeInfoNotifier &subscribeInfo() { return *m_subscribeInfo; }
    PaymentSuccessNotifier &paymentSuccess() { return *m_paymentSuccess; }
    // Written only by the home page's subscription check.
    SubscriptionStatusNotifier &subscriptionStatus() { return *m_subscriptionStatus; }
    // True while a home page's subscription check runs (its overlay, counted
    // retries or retry dialog may be up); written only by the home page.
    SessionFlagNotifier &homeCheckRunning() { return *m_homeCheckRunning; }
    // True once the dashboard has popped a notice for this sign-in: a new
    // home page of the same sign-in (after a payment) does not pop it again.
    SessionFlagNotifier &noticeShown() { return *m_noticeShown; }

    // Asks the panel for the subscription and keeps it. A failure (ApiError,
    // its text for the page) reaches the caller and leaves the state as it was.
    [[nodiscard]] QCoro::Task<SubscribeInfo> fetchSubscribeInfo();
    // Raises the payment counter by one, which tells every listener.
    void notifyPaymentSuccess();

private:
    void onTokenChanged();

    QPointer<ApiService> m_api;
    std::shared_ptr<UserInfoNotifier> m_userInfo;
    std::shared_ptr<SubscribeInfoNotifier> m_subscribeInfo;
    std::shared_ptr<PaymentSuccessNotifier> m_paymentSuccess;
    std::shared_ptr<SubscriptionStatusNotifier> m_subscriptionStatus;
    std::shared_ptr<SessionFlagNotifier> m_homeCheckRunning;
    std::shared_ptr<SessionFlagNotifier> m_noticeShown;
    // Raised on every change of the signed-in account.
    quint64 m_session = 0;
};

} // namespace tw
