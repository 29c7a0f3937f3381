#include "panel/api_service.h"

#include "common/process_wide.h"

#include "log/common_print.h"
#include "models/panel_convert.h"

namespace tw {

namespace {

// A text that an operation raises itself; it reaches the caller behind the
// operation's prefix.
class OpFailure : public std::exception {
public:
    explicit OpFailure(QString text)
        : m_text(std::move(text))
        , m_what(toStd(m_text)) {}
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_text;
    std::string m_what;
};

[[noreturn]] void fail(const QString &text) {
    throw OpFailure(text);
}

QString textOf(const Json &v) {
    return jsonTextForm(v);
}

// The panel's message, or the fallback when the body has none.
QString messageOr(const HttpAnswer &a, const QString &fallback) {
    const Json &m = a.get("message");
    return m.is_null() ? fallback : textOf(m);
}

// The standard answer test: the panel's refusal message wins; a 200 with
// data gives the data; anything else is the operation's abnormal-data text.
// With anyStatus the message also wins over data on a status other than 200.
Json standardData(const HttpAnswer &a, const QString &abnormal, bool anyStatus = false) {
    const Json &message = a.get("message");
    const Json &data = a.get("data");
    if (a.hasBody() && !message.is_null() && (data.is_null() || (anyStatus && a.status != 200)))
        fail(textOf(message));
    if (a.status == 200 && a.hasBody() && !data.is_null())
        return data;
    fail(abnormal);
}

bool asBool(const Json &v) {
    if (!v.is_boolean())
        throwWrongType(JsonKind::boolean, v);
    return v.get<bool>();
}

qint64 asInt(const Json &v) {
    return StrictInt<qint64>::read(v);
}

const Json &asList(const Json &v) {
    if (!v.is_array())
        throwWrongType(JsonKind::list, v);
    return v;
}

const Json &asObject(const Json &v) {
    if (!v.is_object())
        throwWrongType(JsonKind::object, v);
    return v;
}

// The text a failed operation ends with.
ApiError handleError(std::exception_ptr error, const QString &prefix) {
    const auto make = [&]() -> ApiError {
        try {
            std::rethrow_exception(error);
        } catch (const ApiError &e) {
            return e;
        } catch (const HttpClientError &e) {
            if (e.answer() && e.answer()->hasBody() && !e.answer()->get("message").is_null())
                return ApiError(textOf(e.answer()->get("message")));
            return ApiError(prefix + QStringLiteral(": ") + e.message());
        } catch (const PanelFormatError &e) {
            // An exception of its own kind: passed on as it is.
            return ApiError(QString::fromUtf8(e.what()));
        } catch (const OpFailure &e) {
            return ApiError(prefix + QStringLiteral(": ") + e.text());
        } catch (const std::exception &e) {
            return ApiError(prefix + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        } catch (...) {
            return ApiError(prefix + QStringLiteral(": unknown error"));
        }
    };
    ApiError result = make();
    commonPrint().log(result.text());
    return result;
}

bool isClientError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientError &) {
        return true;
    } catch (...) {
        return false;
    }
}

HttpRequest anyStatus(HttpRequest r) {
    r.acceptAnyStatus = true;
    return r;
}

HttpRequest withQuery(HttpRequest r, const QString &key, const QString &value) {
    r.addQuery(key, value);
    return r;
}

Json jsonObject(std::initializer_list<std::pair<const char *, Json>> items) {
    Json obj = Json::object();
    for (const auto &[k, v] : items)
        obj[k] = v;
    return obj;
}

} // namespace

ApiService::ApiService(QObject *parent)
    : QObject(parent)
    , m_http(new PanelHttpClient(this)) {
    m_http->setBaseUrl(QString());
    m_http->setTimeouts(HttpTimeouts{});
    m_http->setRetry(true);
    m_http->setTokenProvider([this] { return m_token; });
}

ApiService &apiService() {
    return ProcessWide<ApiService>::get();
}

void ApiService::updateBaseUrl(const QString &address) {
    m_baseUrl = address;
    m_http->setBaseUrl(address);
}

void ApiService::clearToken() {
    m_token.reset();
    emit tokenChanged();
}

// QCoro moves from a non-const lvalue given to co_return: hand it a copy.
QCoro::Task<std::optional<QString>> ApiService::getToken() {
    co_return std::optional<QString>(m_token);
}

// --- sign-in, registration, guest configuration ------------------------------

// The password goes as typed: registration, reset and change keep its blanks,
// so a trimmed one could never match a password set with them.
QCoro::Task<Json> ApiService::login(QString email, QString password) {
    try {
        auto request = anyStatus(HttpRequest::postJson(
            QStringLiteral("/passport/auth/login"),
            jsonObject({{"email", toStd(email.trimmed())}, {"password", toStd(password)}})));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        const Json &data = a.get("data");
        if (a.hasBody() && data.is_object()) {
            const Json &auth = jsonAt(data, "auth_data");
            if (auth.is_string() && !auth.get_ref<const std::string &>().empty()) {
                m_token = jsonString(auth);
                emit tokenChanged();
                co_return data;
            }
        }
        fail(messageOr(a, QStringLiteral("登录失败，请稍后重试")));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("登录失败"));
    }
}

QCoro::Task<Json> ApiService::registerAccount(QString email, std::optional<QString> emailCode,
                                              QString inviteCode, QString password) {
    try {
        auto request = anyStatus(
            HttpRequest::postForm(QStringLiteral("/passport/auth/register"),
                                  {{QStringLiteral("email"), email},
                                   {QStringLiteral("password"), password},
                                   {QStringLiteral("invite_code"), inviteCode},
                                   {QStringLiteral("email_code"), emailCode.value_or(QString())}}));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (a.get("data").is_null())
            fail(messageOr(a, QStringLiteral("注册失败，请稍后重试")));
        co_return asObject(a.body);
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("注册失败"));
    }
}

QCoro::Task<void> ApiService::resetPassword(QString email, QString emailCode, QString newPassword) {
    try {
        auto request = anyStatus(HttpRequest::postForm(
            QStringLiteral("/passport/auth/forget"), {{QStringLiteral("email"), email},
                                                      {QStringLiteral("password"), newPassword},
                                                      {QStringLiteral("email_code"), emailCode}}));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (a.get("data").is_null()) {
            const QString text = messageOr(a, QStringLiteral("重置密码失败，请稍后重试"));
            commonPrint().log(QStringLiteral("重置密码失败: ") + text);
            fail(text);
        }
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("重置密码失败"));
    }
}

QCoro::Task<void> ApiService::sendEmailVerify(QString email) {
    try {
        auto request = anyStatus(HttpRequest::postForm(
            QStringLiteral("/passport/comm/sendEmailVerify"),
            {{QStringLiteral("email"), email}, {QStringLiteral("recaptcha_data"), QString()}}));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (a.status != 200)
            fail(messageOr(a, QStringLiteral("服务器错误 (%1)").arg(a.status)));
        if (a.get("data").is_null())
            fail(messageOr(a, QStringLiteral("发送验证码失败")));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("发送验证码失败"));
    }
}

QCoro::Task<Json> ApiService::fetchEmailWhitelistConfig() {
    if (m_guestConfig)
        co_return Json(*m_guestConfig);
    try {
        auto request = HttpRequest::get(QStringLiteral("/guest/comm/config"));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (!a.hasBody() || a.get("data").is_null())
            fail(QStringLiteral("获取邮箱白名单配置失败:返回数据为空"));
        Json config = asObject(a.get("data"));
        auto it = config.find("email_whitelist_suffix");
        if (it != config.end() && it->is_array()) {
            Json suffixes = Json::array();
            for (const auto &item : *it) {
                QString text = item.is_null() ? QString() : textOf(item);
                if (text.isEmpty())
                    continue;
                if (!text.startsWith(u'@'))
                    text.prepend(u'@');
                suffixes.push_back(toStd(text));
            }
            *it = std::move(suffixes);
        }
        m_guestConfig = config;
        co_return config;
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取邮箱白名单配置失败"));
    }
}

// --- account, balance, gifts, invitations ------------------------------------

QCoro::Task<UserInfoResponse> ApiService::fetchUserInfo() {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取用户信息"));
        auto request = HttpRequest::get(QStringLiteral("/user/info"));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (a.hasBody() && !a.get("message").is_null() && a.get("data").is_null())
            fail(textOf(a.get("message")));
        if (a.status != 200 || !a.hasBody())
            fail(QStringLiteral("获取用户信息失败，服务器返回异常数据"));
        co_return fromJson<UserInfoResponse>(a.body);
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取用户信息失败"));
    }
}

QCoro::Task<SubscribeResponse> ApiService::fetchSubscribeInfo() {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取订阅信息"));
        auto request = HttpRequest::get(QStringLiteral("/user/getSubscribe"));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (a.hasBody() && !a.get("message").is_null() && a.get("data").is_null())
            fail(textOf(a.get("message")));
        if (a.status != 200 || !a.hasBody())
            fail(QStringLiteral("获取订阅信息失败，服务器返回异常数据"));
        co_return SubscribeResponse::readJson(a.body);
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取订阅信息失败"));
    }
}

QCoro::Task<QList<Json>> ApiService::fetchNotices() {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取公告信息"));
        auto request = HttpRequest::get(QStringLiteral("/user/notice/fetch"));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        const Json data = standardData(a, QStringLiteral("获取公告信息失败，服务器返回异常数据"));
        QList<Json> notices;
        for (const auto &item : asList(data))
            notices.append(asObject(item));
        co_return notices;
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取公告信息失败"));
    }
}

QCoro::Task<QList<TrafficLog>> ApiService::fetchTrafficLogs() {
    const auto token = co_await getToken();
    if (!token) {
        commonPrint().log(QStringLiteral("未登录,无法获取流量明细"));
        throw ApiError(QStringLiteral("未登录,无法获取流量明细"));
    }
    try {
        auto request = HttpRequest::get(QStringLiteral("/user/stat/getTrafficLog"));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        const Json &data = a.get("data");
        if (data.is_null())
            fail(messageOr(a, QStringLiteral("获取流量明细失败")));
        QList<TrafficLog> logs;
        for (const auto &item : asList(data))
            logs.append(TrafficLog::readJson(asObject(item)));
        co_return logs;
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取流量明细失败"));
    }
}

QCoro::Task<bool> ApiService::changePassword(QString oldPassword, QString newPassword) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法修改密码"));
        auto request =
            anyStatus(HttpRequest::postJson(QStringLiteral("/user/changePassword"),
                                            jsonObject({{"old_password", toStd(oldPassword)},
                                                        {"new_password", toStd(newPassword)}})));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (a.get("data") == Json(true))
            co_return true;
        fail(messageOr(a, QStringLiteral("修改密码失败")));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("修改密码失败"));
    }
}

QCoro::Task<Json> ApiService::fetchWithdrawConfig() {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取提现配置"));
        auto request = HttpRequest::get(QStringLiteral("/user/comm/config"));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return asObject(standardData(a, QStringLiteral("获取提现配置失败，服务器返回异常数据")));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取提现配置失败"));
    }
}

QCoro::Task<bool> ApiService::submitWithdraw(QString account, QString method) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法提交提现申请"));
        auto request = HttpRequest::postJson(
            QStringLiteral("/user/ticket/withdraw"),
            jsonObject({{"withdraw_account", toStd(account)}, {"withdraw_method", toStd(method)}}));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return asBool(standardData(a, QStringLiteral("提交提现申请失败，服务器返回异常数据")));
    } catch (...) {
        if (isClientError(std::current_exception())) {
            commonPrint().log(QStringLiteral("获取API请求失败,请检查余额信息!"));
            throw ApiError(QStringLiteral("获取API请求失败,请检查余额信息!"));
        }
        throw handleError(std::current_exception(), QStringLiteral("提交提现申请失败"));
    }
}

QCoro::Task<bool> ApiService::transferCommission(qint64 amountHundredths) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法划转佣金"));
        auto request = HttpRequest::postJson(QStringLiteral("/user/transfer"),
                                             jsonObject({{"transfer_amount", amountHundredths}}));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        const bool done =
            asBool(standardData(a, QStringLiteral("划转佣金失败，服务器返回异常数据")));
        if (done)
            commonPrint().log(QStringLiteral("划转佣金成功"));
        co_return done;
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("划转佣金失败"));
    }
}

QCoro::Task<bool> ApiService::redeemGiftCard(QString cardCode) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法兑换礼品卡"));
        auto request = HttpRequest::postJson(QStringLiteral("/user/redeemgiftcard"),
                                             jsonObject({{"giftcard", toStd(cardCode)}}));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (a.get("data") == Json(true))
            co_return true;
        fail(messageOr(a, QStringLiteral("兑换礼品卡失败")));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("兑换礼品卡失败"));
    }
}

QCoro::Task<bool> ApiService::redeemXboardGiftCard(QString cardCode) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法兑换礼品卡"));
        auto request = HttpRequest::postJson(QStringLiteral("/user/gift-card/redeem"),
                                             jsonObject({{"code", toStd(cardCode)}}));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (a.status == 200 && a.hasBody()) {
            const Json &status = a.get("status");
            if (status == Json("success"))
                co_return true;
        }
        fail(messageOr(a, QStringLiteral("兑换礼品卡失败")));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("兑换礼品卡失败"));
    }
}

QCoro::Task<InviteCodeResponse> ApiService::fetchInviteCodes() {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取邀请码信息"));
        auto request = anyStatus(HttpRequest::get(QStringLiteral("/user/invite/fetch")));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (a.status != 200)
            fail(QStringLiteral("获取邀请码失败: HTTP %1").arg(a.status));
        if (!a.hasBody())
            fail(QStringLiteral("获取邀请码失败: 响应数据为空"));
        const Json &message = a.get("message");
        const Json &data = a.get("data");
        if (!message.is_null() && data.is_null())
            fail(textOf(message));
        if (data.is_null())
            fail(QStringLiteral("获取邀请码失败: 数据为空"));
        if (!data.is_object())
            fail(QStringLiteral("获取邀请码失败: 数据格式错误"));
        if (!data.contains("codes") || !data.contains("stat"))
            fail(QStringLiteral("获取邀请码失败: 缺少必要的数据字段"));
        co_return InviteCodeResponse::readJson(data);
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取邀请码失败"));
    }
}

QCoro::Task<void> ApiService::createInviteCode() {
    const auto token = co_await getToken();
    if (!token) {
        commonPrint().log(QStringLiteral("未登录，无法创建邀请码"));
        throw ApiError(QStringLiteral("未登录，无法创建邀请码"));
    }
    try {
        auto request = anyStatus(HttpRequest::get(QStringLiteral("/user/invite/save")));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (a.status != 200)
            fail(messageOr(a, QStringLiteral("服务器错误 (%1)").arg(a.status)));
        if (!a.hasBody())
            fail(QStringLiteral("创建邀请码失败:服务器返回数据为空"));
        const Json &data = a.get("data");
        if (data.is_null())
            fail(messageOr(a, QStringLiteral("创建邀请码失败:响应数据无效")));
        if (data != Json(true))
            fail(messageOr(a, QStringLiteral("创建邀请码失败")));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("创建邀请码失败"));
    }
}

// --- plans, orders, payment
// ----------------------------------------------------

QCoro::Task<PlanResponse> ApiService::fetchPlans() {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取套餐数据"));
        auto request = HttpRequest::get(QStringLiteral("/user/plan/fetch"));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return fromJson<PlanResponse>(asObject(a.body));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取套餐数据失败"));
    }
}

QCoro::Task<PlanDetail> ApiService::fetchPlanDetail(qint64 planId) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取套餐详情"));
        auto request = withQuery(HttpRequest::get(QStringLiteral("/user/plan/fetch")),
                                 QStringLiteral("id"), QString::number(planId));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        if (a.status != 200)
            fail(QStringLiteral("获取套餐详情失败: %1").arg(a.status));
        const Json &data = a.get("data");
        if (data.is_null())
            fail(QStringLiteral("获取套餐详情失败: 数据格式错误"));
        if (!data.is_object())
            fail(QStringLiteral("解析套餐详情数据失败，请联系客服"));
        co_return PlanDetail::readJson(data);
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取套餐详情失败"));
    }
}

QCoro::Task<Json> ApiService::checkCoupon(QString code, qint64 planId) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法检查优惠券"));
        auto request =
            HttpRequest::postJson(QStringLiteral("/user/coupon/check"),
                                  jsonObject({{"code", toStd(code)}, {"plan_id", planId}}));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return asObject(standardData(a, QStringLiteral("检查优惠券失败，服务器返回异常数据")));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("检查优惠券失败"));
    }
}

QCoro::Task<QString> ApiService::createOrder(qint64 planId, QString period,
                                             std::optional<QString> couponCode) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法创建订单"));
        auto request = anyStatus(HttpRequest::postForm(
            QStringLiteral("/user/order/save"),
            {{QStringLiteral("period"), period},
             {QStringLiteral("plan_id"), QString::number(planId)},
             {QStringLiteral("coupon_code"), couponCode.value_or(QString())}}));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return textOf(standardData(a, QStringLiteral("创建订单失败，服务器返回异常数据"), true));
    } catch (...) {
        if (isClientError(std::current_exception())) {
            commonPrint().log(QStringLiteral("创建订单失败，请检查网络连接或稍后重试"));
            throw ApiError(QStringLiteral("创建订单失败，请检查网络连接或稍后重试"));
        }
        throw handleError(std::current_exception(), QStringLiteral("创建订单失败"));
    }
}

QCoro::Task<OrderResponse> ApiService::fetchOrders() {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取订单数据"));
        auto request = HttpRequest::get(QStringLiteral("/user/order/fetch"));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        standardData(a, QStringLiteral("获取订单数据失败，服务器返回异常数据"));
        co_return fromJson<OrderResponse>(a.body);
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取订单数据失败"));
    }
}

QCoro::Task<OrderDetail> ApiService::fetchOrderDetail(QString tradeNo) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取订单详情"));
        auto request = anyStatus(withQuery(HttpRequest::get(QStringLiteral("/user/order/detail")),
                                           QStringLiteral("trade_no"), tradeNo));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return OrderDetail::readJson(
            standardData(a, QStringLiteral("获取订单详情失败，服务器返回异常数据"), true));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取订单详情失败"));
    }
}

QCoro::Task<QList<PaymentMethod>> ApiService::fetchPaymentMethods() {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取支付方式"));
        auto request = anyStatus(HttpRequest::get(QStringLiteral("/user/order/getPaymentMethod")));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        const Json data =
            standardData(a, QStringLiteral("获取支付方式失败，服务器返回异常数据"), true);
        QList<PaymentMethod> methods;
        for (const auto &item : asList(data))
            methods.append(PaymentMethod::readJson(asObject(item)));
        co_return methods;
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取支付方式失败"));
    }
}

QCoro::Task<Json> ApiService::submitPayment(QString tradeNo, qint64 methodId) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法提交支付"));
        auto request = anyStatus(HttpRequest::postJson(
            QStringLiteral("/user/order/checkout"),
            jsonObject({{"trade_no", toStd(tradeNo)}, {"method", methodId}})));
        request.headers.append({QByteArrayLiteral("Authorization"), token->toUtf8()});
        const HttpAnswer a = co_await m_http->send(std::move(request));
        const Json data = standardData(a, QStringLiteral("提交支付失败，服务器返回异常数据"), true);
        const Json &type = a.get("type");
        Json result = Json::object();
        result["type"] = type.is_null() ? Json(1) : type;
        result["data"] = toStd(textOf(data));
        co_return result;
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("提交支付失败"));
    }
}

QCoro::Task<qint64> ApiService::checkOrderStatus(QString tradeNo) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法检查订单状态"));
        auto request = withQuery(HttpRequest::get(QStringLiteral("/user/order/check")),
                                 QStringLiteral("trade_no"), tradeNo);
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return asInt(standardData(a, QStringLiteral("检查订单状态失败，服务器返回异常数据")));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("检查订单状态失败"));
    }
}

QCoro::Task<bool> ApiService::cancelOrder(QString tradeNo) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法取消订单"));
        auto request = HttpRequest::postForm(QStringLiteral("/user/order/cancel"),
                                             {{QStringLiteral("trade_no"), tradeNo}});
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return asBool(standardData(a, QStringLiteral("取消订单失败，服务器返回异常数据")));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("取消订单失败"));
    }
}

// --- tickets ---------------------------------------------------------------

QCoro::Task<QList<Ticket>> ApiService::fetchTickets() {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取工单列表"));
        auto request = HttpRequest::get(QStringLiteral("/user/ticket/fetch"));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        const Json data = standardData(a, QStringLiteral("获取工单列表失败，服务器返回异常数据"));
        QList<Ticket> tickets;
        for (const auto &item : asList(data))
            tickets.append(fromJson<Ticket>(asObject(item)));
        co_return tickets;
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取工单列表失败"));
    }
}

QCoro::Task<Ticket> ApiService::fetchTicketDetail(qint64 ticketId) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法获取工单详情"));
        auto request = withQuery(HttpRequest::get(QStringLiteral("/user/ticket/fetch")),
                                 QStringLiteral("id"), QString::number(ticketId));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return fromJson<Ticket>(
            asObject(standardData(a, QStringLiteral("获取工单详情失败，服务器返回异常数据"))));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("获取工单详情失败"));
    }
}

QCoro::Task<bool> ApiService::createTicket(QString subject, qint64 level, QString message) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法创建工单"));
        auto request = anyStatus(HttpRequest::postForm(
            QStringLiteral("/user/ticket/save"), {{QStringLiteral("subject"), subject},
                                                  {QStringLiteral("level"), QString::number(level)},
                                                  {QStringLiteral("message"), message}}));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return asBool(standardData(a, QStringLiteral("创建工单失败，服务器返回异常数据"), true));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("创建工单失败"));
    }
}

QCoro::Task<bool> ApiService::replyTicket(qint64 ticketId, QString message) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法回复工单"));
        auto request = anyStatus(
            HttpRequest::postJson(QStringLiteral("/user/ticket/reply"),
                                  jsonObject({{"id", ticketId}, {"message", toStd(message)}})));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return asBool(standardData(a, QStringLiteral("回复工单失败，服务器返回异常数据"), true));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("回复工单失败"));
    }
}

QCoro::Task<bool> ApiService::closeTicket(qint64 ticketId) {
    const auto token = co_await getToken();
    try {
        if (!token)
            fail(QStringLiteral("未登录，无法关闭工单"));
        auto request = HttpRequest::postJson(QStringLiteral("/user/ticket/close"),
                                             jsonObject({{"id", ticketId}}));
        const HttpAnswer a = co_await m_http->send(std::move(request));
        co_return asBool(standardData(a, QStringLiteral("关闭工单失败，服务器返回异常数据")));
    } catch (...) {
        throw handleError(std::current_exception(), QStringLiteral("关闭工单失败"));
    }
}

} // namespace tw
