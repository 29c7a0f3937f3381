/*
 * Holds the signed-in account's shared states and empties them together whenever the panel client
 * reports a new token. m_session numbers the sign-ins: fetchSubscribeInfo() notes the number
 * before it waits and stores the answer only if it is still current.
 */
#include "providers/account_states.h"

#include "log/common_print.h"
#include "panel/api_service.h"

namespace tw {

AccountStates::AccountStates(const std::shared_ptr<reactive::Context> &context, ApiService *api,
                             QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_userInfo(UserInfoNotifier::create(context))
    , m_subscribeInfo(SubscribeInfoNotifier::create(context))
    , m_paymentSuccess(PaymentSuccessNotifier::create(context, 0))
    , m_subscriptionStatus(SubscriptionStatusNotifier::create(context))
    , m_homeCheckRunning(SessionFlagNotifier::create(context, false))
    , m_noticeShown(SessionFlagNotifier::create(context, false)) {
    if (api)
        connect(api, &ApiService::tokenChanged, this, &AccountStates::onTokenChanged);
}

void AccountStates::onTokenChanged() {
    // Signing out and signing in as someone else alike: nothing of the
    // previous account may show, so every per-account state starts over.
    ++m_session;
    // The batch tells listeners once, after all states are reset, so none sees a mix of two
    // accounts. The session number is already raised by then, so a fetch they start belongs to the
    // new account.
    reactive::Batch batch(*m_userInfo->context());
    m_userInfo->set(std::nullopt);
    m_subscribeInfo->set(std::nullopt);
    m_paymentSuccess->set(0);
    // The next account starts unjudged, not with the last one's verdict.
    m_subscriptionStatus->set(SubscriptionStatus{});
    m_homeCheckRunning->set(false);
    m_noticeShown->set(false);
}

QCoro::Task<SubscribeInfo> AccountStates::fetchSubscribeInfo() {
    // Covers a client that was never given and one destroyed since, as QPointer turns null. The
    // exception surfaces where the task is awaited.
    if (!m_api) {
        commonPrint().log(
            QStringLiteral("fetchSubscribeInfo: the account states have no panel client"));
        throw std::logic_error("the account states have no panel client");
    }
    // This object may be destroyed during the wait, so self is tested before m_session is read.
    QPointer<AccountStates> self = this;
    const quint64 session = m_session;
    const auto state = m_subscribeInfo;
    auto fetchingSubscribeInfo = m_api->fetchSubscribeInfo();
    const SubscribeResponse response = co_await fetchingSubscribeInfo;
    if (self && self->m_session == session)
        state->set(response.data);
    else
        commonPrint().log(
            QStringLiteral("A subscription fetched for the previous account was not kept"));
    // The caller gets the answer even when it was not stored: a fetch begun in session 4 and
    // finished in session 5 leaves the state alone but still returns its data.
    co_return response.data;
}

void AccountStates::notifyPaymentSuccess() {
    // Counting up makes each payment a new value, where a flag would stay true after the first.
    m_paymentSuccess->set(m_paymentSuccess->get() + 1);
}

} // namespace tw
