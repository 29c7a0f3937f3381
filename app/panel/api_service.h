#pragma once

// The one client of the service's panel: sign-in, account, shop, orders,
// payments, tickets and invitations. Every operation completes with its
// result or fails with ApiError, whose text the page shows unchanged.

#include "models/panel_records.h"
#include "models/panel_shop.h"
#include "panel/panel_http.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>
#include <type_traits>

namespace tw {

class ConfigService;

// The failure of a panel operation: the text to show.
class ApiError : public std::runtime_error {
public:
    explicit ApiError(const QString &text)
        : std::runtime_error(toStd(text))
        , m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

class ApiService : public QObject {
    Q_OBJECT
public:
    // A panel answer is a few kilobytes of JSON; a long order or ticket list
    // stays far below the cap. The whole-answer limit is above the phase
    // time-outs of a slow but working request.
    static constexpr AnswerLimits kAnswerLimits{4 * 1024 * 1024, std::chrono::seconds(60)};
    static constexpr qint64 kUpdateManifestMaxBytes = 1024 * 1024;

    explicit ApiService(QObject *parent = nullptr);
    // Over a shared network access, which must outlive the service.
    explicit ApiService(PanelTransport &transport, QObject *parent = nullptr);

    // The panel's base address ("https://host/api/v1"); none until a host answered.
    const std::optional<QString> &baseUrl() const { return m_baseUrl; }
    void updateBaseUrl(const QString &address);

    // The signed-in account's token, in memory only.
    const std::optional<QString> &token() const { return m_token; }
    void clearToken();

    // Tests shorten the time-outs and the retry waits.
    void setTimeouts(const HttpTimeouts &timeouts) { m_http->setTimeouts(timeouts); }
    void setRetryUnit(std::chrono::milliseconds unit) { m_http->setRetry(true, unit); }
    void setAnswerLimits(const AnswerLimits &limits) { m_http->setAnswerLimits(limits); }
    qint64 largestHeldAnswer() const { return m_http->largestHeldAnswer(); }
    // The remote configuration the update check reads (the global one by default).
    void setConfigService(ConfigService *config) { m_config = config; }

    // Sign-in, registration and guest configuration.
    [[nodiscard]] QCoro::Task<AuthData> login(QString email, QString password);
    [[nodiscard]] QCoro::Task<AuthData> registerAccount(QString email,
                                                        std::optional<QString> emailCode,
                                                        QString inviteCode, QString password);
    [[nodiscard]] QCoro::Task<void> resetPassword(QString email, QString emailCode,
                                                  QString newPassword);
    [[nodiscard]] QCoro::Task<void> sendEmailVerify(QString email);
    [[nodiscard]] QCoro::Task<GuestConfig> fetchEmailWhitelistConfig();

    // Account, balance, gifts and invitations.
    [[nodiscard]] QCoro::Task<UserInfoResponse> fetchUserInfo();
    [[nodiscard]] QCoro::Task<SubscribeResponse> fetchSubscribeInfo();
    [[nodiscard]] QCoro::Task<QList<Json>> fetchNotices();
    [[nodiscard]] QCoro::Task<QList<TrafficLog>> fetchTrafficLogs();
    [[nodiscard]] QCoro::Task<bool> changePassword(QString oldPassword, QString newPassword);
    [[nodiscard]] QCoro::Task<Json> fetchWithdrawConfig();
    [[nodiscard]] QCoro::Task<bool> submitWithdraw(QString account, QString method);
    [[nodiscard]] QCoro::Task<bool> transferCommission(qint64 amountHundredths);
    [[nodiscard]] QCoro::Task<bool> redeemGiftCard(QString cardCode);
    [[nodiscard]] QCoro::Task<bool> redeemXboardGiftCard(QString cardCode);
    [[nodiscard]] QCoro::Task<InviteCodeResponse> fetchInviteCodes();
    [[nodiscard]] QCoro::Task<void> createInviteCode();

    // Plans, orders and payment.
    [[nodiscard]] QCoro::Task<PlanResponse> fetchPlans();
    [[nodiscard]] QCoro::Task<Plan> fetchPlanDetail(qint64 planId);
    [[nodiscard]] QCoro::Task<Coupon> checkCoupon(QString code, qint64 planId);
    [[nodiscard]] QCoro::Task<QString> createOrder(qint64 planId, QString period,
                                                   std::optional<QString> couponCode);
    [[nodiscard]] QCoro::Task<OrderResponse> fetchOrders();
    [[nodiscard]] QCoro::Task<OrderDetail> fetchOrderDetail(QString tradeNo);
    [[nodiscard]] QCoro::Task<QList<PaymentMethod>> fetchPaymentMethods();
    [[nodiscard]] QCoro::Task<Json> submitPayment(QString tradeNo, qint64 methodId);
    [[nodiscard]] QCoro::Task<qint64> checkOrderStatus(QString tradeNo);
    [[nodiscard]] QCoro::Task<bool> cancelOrder(QString tradeNo);

    // Support tickets.
    [[nodiscard]] QCoro::Task<QList<Ticket>> fetchTickets();
    [[nodiscard]] QCoro::Task<Ticket> fetchTicketDetail(qint64 ticketId);
    [[nodiscard]] QCoro::Task<bool> createTicket(QString subject, qint64 level, QString message);
    [[nodiscard]] QCoro::Task<bool> replyTicket(qint64 ticketId, QString message);
    [[nodiscard]] QCoro::Task<bool> closeTicket(qint64 ticketId);

    // The normalised update manifest, or none on any failure.
    [[nodiscard]] QCoro::Task<std::optional<AppUpdate>> checkAppUpdate();
    // The same, but a failure (no manifest could be fetched or read) raises
    // ApiError with its text: the update check the user asks for shows it.
    [[nodiscard]] QCoro::Task<AppUpdate> fetchAppUpdate();

signals:
    // The token was set or cleared (the tray shows the signed-in state).
    void tokenChanged();

private:
    void setUpClient();

    // What sets one operation apart besides its request and its decoder.
    struct Operation {
        QString prefix;                     // put in front of a failure's text
        std::optional<QString> signedOut;   // the not-signed-in text; none: no token needed
        bool signedOutBare = false;         // that text reaches the caller without the prefix
        bool tokenAsAuthorization = false;  // the request also carries the bare token
        std::optional<QString> clientError; // replaces every client error
    };

    // An operation that needs no token.
    static Operation anyone(const QString &prefix);
    // An operation that needs the token; signed out it fails with the prefix
    // and its own text.
    static Operation signedIn(const QString &prefix, const QString &signedOut);

    // Checks the token, sends the request, decodes the answer and turns any
    // failure into the ApiError the caller sees.
    template <class Decode>
    [[nodiscard]] auto perform(Operation operation, HttpRequest request, Decode decode)
        -> QCoro::Task<std::invoke_result_t<Decode &, const HttpAnswer &>>;

    [[nodiscard]] QCoro::Task<std::optional<QString>> getToken();

    PanelHttpClient *m_http;
    ConfigService *m_config = nullptr;
    std::optional<QString> m_baseUrl;
    std::optional<QString> m_token;
    std::optional<GuestConfig> m_guestConfig;
};

// The one instance, made by the composition root (see base/process_wide.h).
ApiService &apiService();

// The built-in manifest address (a build setting).
QString builtInUpdateManifestUrl();

} // namespace tw
