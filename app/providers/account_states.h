#pragma once

// What the screens share about the signed-in account, kept in memory only:
// the account record, the subscription record and a counter raised after
// each successful payment (or gift-card redemption), on which the screens
// showing balance, plan and traffic fetch them again.
//
// Signing out (the panel client's token cleared) empties the account and the
// subscription, and a fetch still under way from before never lands: the
// next account never sees the previous one's data. The payment counter stays.

#include "models/panel_records.h"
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
    // Raised on every change of the signed-in account.
    quint64 m_session = 0;
};

} // namespace tw
