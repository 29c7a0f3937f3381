/*
 * Turns each panel operation into one HTTP request plus a decoder, and a failure into an ApiError
 * with the text to show. An operation builds its request and an Operation record, then hands both
 * to perform, which checks the token, sends, decodes and sorts whatever was thrown in a single
 * catch block. Decoders report a refusal by throwing through fail, and handleError adds the
 * prefix, logs and raises the final error. The operations share m_token, which login stores,
 * clearToken drops and the HTTP client reads through a callback. The paths are relative, so
 * updateBaseUrl has to name the panel before operations can reach it.
 */
#include "panel/api_service.h"

#include "base/process_wide.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "models/panel_convert.h"

namespace tw {

namespace {

// A text that an operation raises itself; it reaches the caller behind the
// operation's prefix, as any other error does.
[[noreturn]] void fail(const QString &text) {
    // Must not become an ApiError: handleError shows that type's text as it stands, while this one
    // falls through to its last branch, where the prefix is put in front.
    throw std::runtime_error(toStd(text));
}

QString textOf(const Json &v) {
    return jsonTextForm(v);
}

// The panel's message, or the fallback when the body has none.
QString messageOr(const HttpAnswer &a, const QString &fallback) {
    // Only null counts as no message; an empty message still wins over the fallback.
    const Json &m = a.get("message");
    return m.is_null() ? fallback : textOf(m);
}

// The standard answer test: the panel's refusal message wins; a 200 with
// data gives the data; anything else is the operation's abnormal-data text.
// With anyStatus the message also wins over data on a status other than 200.
Json standardData(const HttpAnswer &a, const QString &abnormal, bool anyStatus = false) {
    const Json &message = a.get("message");
    const Json &data = a.get("data");
    // With a message and null data this fails with the message at any status. With both filled and
    // status 422, the message is raised only under anyStatus; otherwise the code falls through to
    // the abnormal text. With both filled and status 200 the message is ignored and the data
    // returned.
    if (a.hasBody() && !message.is_null() && (data.is_null() || (anyStatus && a.status != 200)))
        fail(textOf(message));
    // Only 200 will do: a 201 with data ends in the abnormal text. Data that is false, 0 or an
    // empty list is not null, so it passes and is left to the reader.
    if (a.status == 200 && a.hasBody() && !data.is_null())
        return data;
    fail(abnormal);
}

// A strict read: a number, a text such as "true" or null raises a wrong-type error instead of
// being converted.
bool asBool(const Json &v) {
    if (!v.is_boolean())
        throwWrongType(JsonKind::boolean, v);
    return v.get<bool>();
}

qint64 asInt(const Json &v) {
    return StrictInt<qint64>::read(v);
}

// Returns its argument, not a copy, so the value passed in must outlive every use of the result;
// the same holds for asObject.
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

// Ends a failed operation: logs the text the caller sees and raises it.
[[noreturn]] void handleError(std::exception_ptr error, const QString &prefix) {
    // The stored exception is rethrown so that its type picks the text. Each branch returns a
    // finished text, so a new exception type needs a branch here only if it must not get the
    // prefix and description of the last one.
    const auto shownText = [&]() -> QString {
        try {
            std::rethrow_exception(error);
        } catch (const ApiError &e) {
            // Already a finished text; adding the prefix again would double it.
            return e.text();
        } catch (const HttpClientError &e) {
            // A message the panel sent along with the error is shown alone, without the prefix.
            // The same message raised by a decoder through fail does get the prefix.
            if (e.answer() && e.answer()->hasBody() && !e.answer()->get("message").is_null())
                return textOf(e.answer()->get("message"));
            return prefix + QStringLiteral(": ") + e.message();
        } catch (const PanelFormatError &e) {
            // An exception of its own kind: passed on as it is.
            return QString::fromUtf8(e.what());
        } catch (...) {
            return prefix + QStringLiteral(": ") + describeError(error);
        }
    };
    const QString text = shownText();
    commonPrint().log(text);
    throw ApiError(text);
}

// An exception_ptr cannot be inspected directly, so the error is rethrown to see which handler
// takes it. The pointer must not be null, since rethrowing a null one is undefined.
bool isClientError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A time-out is itself an HttpClientError, so whenever this is true isClientError is true as well;
// perform therefore has to ask this question first.
bool isTimeOut(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientError &e) {
        return e.timedOut();
    } catch (...) {
        return false;
    }
}

// Marks a request whose decoder wants to see the answer whatever its status, usually to read the
// panel's message from it. The parameter of the same name in standardData and standard is a
// separate switch, and several operations need both.
HttpRequest anyStatus(HttpRequest r) {
    r.acceptAnyStatus = true;
    return r;
}

// Takes and returns the request by value so that calls can be nested, as fetchOrderDetail does
// with anyStatus.
HttpRequest withQuery(HttpRequest r, const QString &key, const QString &value) {
    r.addQuery(key, value);
    return r;
}

// Values keep their JSON type, so an id passed as qint64 goes out as a number, not as text. If a
// key is repeated, the last value stays.
Json jsonObject(std::initializer_list<std::pair<const char *, Json>> items) {
    Json obj = Json::object();
    for (const auto &[k, v] : items)
        obj[k] = v;
    return obj;
}

} // namespace

ApiService::ApiService(QObject *parent)
    : QObject(parent)
    , m_http(new PanelHttpClient(kAnswerLimits, this)) {
    setUpClient();
}

ApiService::ApiService(PanelTransport &transport, QObject *parent)
    : QObject(parent)
    , m_http(new PanelHttpClient(transport, kAnswerLimits, this)) {
    setUpClient();
}

void ApiService::setUpClient() {
    m_http->setBaseUrl(QString());
    m_http->setTimeouts(HttpTimeouts{});
    m_http->setRetry(true);
    // The callback reads m_token each time it is called, so a sign-in or a clearToken takes effect
    // without setting up the client again. It captures this, so it must not be called once the
    // service is gone.
    m_http->setTokenProvider([this] { return m_token; });
}

ApiService &apiService() {
    return ProcessWide<ApiService>::get();
}

// The address is held twice: m_baseUrl is what baseUrl() reports, the client's copy is what
// requests use. Both must change together.
void ApiService::updateBaseUrl(const QString &address) {
    m_baseUrl = address;
    m_http->setBaseUrl(address);
}

void ApiService::clearToken() {
    // Dropped before the signal, so a slot that reads token() while handling it already sees the
    // signed-out state. The signal is sent even if no token was held.
    m_token.reset();
    emit tokenChanged();
}

// QCoro moves from a non-const lvalue given to co_return: hand it a copy.
QCoro::Task<std::optional<QString>> ApiService::getToken() {
    co_return std::optional<QString>(m_token);
}

// The operations are mostly plain functions that return this coroutine's task without awaiting it,
// so their locals are gone while the request is still running. That is why all three parameters
// are taken by value and live in the coroutine's frame, and why a decoder must not capture a
// caller's local by reference. A decoder that captures this, as login's does, needs the service to
// outlive the task.
template <class Decode>
auto ApiService::perform(Operation operation, HttpRequest request, Decode decode)
    -> QCoro::Task<std::invoke_result_t<Decode &, const HttpAnswer &>> {
    using Result = std::invoke_result_t<Decode &, const HttpAnswer &>;
    std::optional<QString> token;
    if (operation.signedOut) {
        QCoro::Task<std::optional<QString>> gettingToken = getToken();
        token = co_await gettingToken;
        // Thrown ahead of the try block, so the catch below never sees it and no prefix is added.
        // Signed out, fetchTrafficLogs thus shows only its own signed-out text, while
        // fetchUserInfo shows its prefix, a colon and then its text.
        if (!token && operation.signedOutBare) {
            commonPrint().log(*operation.signedOut);
            throw ApiError(*operation.signedOut);
        }
    }
    try {
        // Raised inside the try block on purpose: the catch block is what adds the prefix and logs
        // it.
        if (operation.signedOut && !token)
            fail(*operation.signedOut);
        // The token is dereferenced unchecked, so tokenAsAuthorization may be set only together
        // with signedOut; without signedOut no token is fetched and the optional is empty.
        if (operation.tokenAsAuthorization)
            request.headers.append({QByteArrayLiteral("Authorization"), token->toUtf8()});
        // The request is moved away here, so nothing after this line, the catch block included,
        // may read it.
        QCoro::Task<HttpAnswer> sending = m_http->send(std::move(request));
        const HttpAnswer a = co_await sending;
        // A decoder without a result speaks only by throwing: if it returns, the operation has
        // succeeded. Both branches decode inside the try block, so a decoder's errors take the
        // same way out as network errors.
        if constexpr (std::is_void_v<Result>) {
            decode(a);
            co_return;
        } else {
            co_return decode(a);
        }
    } catch (...) {
        // The order of the tests below matters: first the time-out, then the operation's own
        // client-error text, then the general case. Tested later, a time-out would be hidden by
        // clientError, as it is a client error too.
        const std::exception_ptr error = std::current_exception();
        if (isTimeOut(error)) {
            // Whatever was asked, a request that ran out of time says what
            // to do about it, in the customer's language.
            const QString text = appLocalizations().networkTimedOut();
            // The log line carries the prefix to tell which operation ran out of time; the caller
            // gets the text alone.
            commonPrint().log(operation.prefix + QStringLiteral(": ") + text);
            throw ApiError(text);
        }
        // The replacement text wins over everything the error carries, including a message from
        // the panel, and is shown without the prefix.
        if (operation.clientError && isClientError(error)) {
            commonPrint().log(*operation.clientError);
            throw ApiError(*operation.clientError);
        }
        handleError(error, operation.prefix);
    }
}

ApiService::Operation ApiService::anyone(const QString &prefix) {
    Operation operation;
    operation.prefix = prefix;
    return operation;
}

ApiService::Operation ApiService::signedIn(const QString &prefix, const QString &signedOut) {
    Operation operation;
    operation.prefix = prefix;
    operation.signedOut = signedOut;
    return operation;
}

namespace {

// Reads "data" by the standard answer test with the given reader.
template <class Read> auto standard(QString abnormal, Read read, bool anyStatus = false) {
    return [abnormal = std::move(abnormal), read, anyStatus](const HttpAnswer &a) {
        // The reader is given a temporary that ends with this call, so what it returns must own
        // its data and not point into the JSON.
        return read(standardData(a, abnormal, anyStatus));
    };
}

// One element that is not an object fails the whole list; an empty array gives an empty list. The
// reader is a plain function pointer, so a capturing lambda cannot be passed.
template <class R> QList<R> listOf(const Json &data, R (*read)(const Json &)) {
    QList<R> items;
    for (const auto &item : asList(data))
        items.append(read(asObject(item)));
    return items;
}

} // namespace

// --- sign-in, registration, guest configuration ------------------------------

QCoro::Task<AuthData> ApiService::login(QString email, QString password) {
    // Only the email is trimmed; the password goes out exactly as typed, spaces included.
    auto request = anyStatus(HttpRequest::postJson(
        QStringLiteral("/passport/auth/login"),
        jsonObject({{"email", toStd(email.trimmed())}, {"password", toStd(password)}})));
    const auto decode = [this](const HttpAnswer &a) {
        const AuthData auth = AuthData::readJson(a.get("data"));
        // Success is judged by a non-empty token, not by the status: a 200 without one still
        // fails, with the panel's message or the fallback.
        if (a.hasBody() && !auth.authData.isEmpty()) {
            // Stored before the signal and before the task completes, so slots and the awaiting
            // caller can start signed-in operations at once. A failed login does not get here and
            // leaves an earlier token in place.
            m_token = auth.authData;
            emit tokenChanged();
            return auth;
        }
        fail(messageOr(a, QStringLiteral("登录失败，请稍后重试")));
    };
    return perform(anyone(QStringLiteral("登录失败")), std::move(request), decode);
}

QCoro::Task<AuthData> ApiService::registerAccount(QString email, std::optional<QString> emailCode,
                                                  QString inviteCode, QString password) {
    // A missing email code is sent as an empty field, not left out.
    auto request = anyStatus(
        HttpRequest::postForm(QStringLiteral("/passport/auth/register"),
                              {{QStringLiteral("email"), email},
                               {QStringLiteral("password"), password},
                               {QStringLiteral("invite_code"), inviteCode},
                               {QStringLiteral("email_code"), emailCode.value_or(QString())}}));
    // Nothing is stored in m_token here: registering hands the AuthData to the caller but does not
    // sign the service in.
    const auto decode = [](const HttpAnswer &a) {
        if (a.get("data").is_null())
            fail(messageOr(a, QStringLiteral("注册失败，请稍后重试")));
        asObject(a.body);
        return AuthData::readJson(a.get("data"));
    };
    return perform(anyone(QStringLiteral("注册失败")), std::move(request), decode);
}

QCoro::Task<void> ApiService::resetPassword(QString email, QString emailCode, QString newPassword) {
    auto request = anyStatus(HttpRequest::postForm(QStringLiteral("/passport/auth/forget"),
                                                   {{QStringLiteral("email"), email},
                                                    {QStringLiteral("password"), newPassword},
                                                    {QStringLiteral("email_code"), emailCode}}));
    // Judged by the data alone: null data is the failure, and the status is not consulted.
    const auto decode = [](const HttpAnswer &a) {
        if (a.get("data").is_null()) {
            const QString text = messageOr(a, QStringLiteral("重置密码失败，请稍后重试"));
            commonPrint().log(QStringLiteral("重置密码失败: ") + text);
            fail(text);
        }
    };
    return perform(anyone(QStringLiteral("重置密码失败")), std::move(request), decode);
}

QCoro::Task<void> ApiService::sendEmailVerify(QString email) {
    auto request = anyStatus(HttpRequest::postForm(
        QStringLiteral("/passport/comm/sendEmailVerify"),
        {{QStringLiteral("email"), email}, {QStringLiteral("recaptcha_data"), QString()}}));
    // The status is tested first so that an answer without a message still names it: a 500 with no
    // message gives the prefix followed by "服务器错误 (500)".
    const auto decode = [](const HttpAnswer &a) {
        if (a.status != 200)
            fail(messageOr(a, QStringLiteral("服务器错误 (%1)").arg(a.status)));
        if (a.get("data").is_null())
            fail(messageOr(a, QStringLiteral("发送验证码失败")));
    };
    return perform(anyone(QStringLiteral("发送验证码失败")), std::move(request), decode);
}

QCoro::Task<GuestConfig> ApiService::fetchEmailWhitelistConfig() {
    // The first successful answer is kept and serves later calls without a request. A failure is
    // not remembered, so the next call asks again, and calls started before the first one finishes
    // each send their own request. The explicit copy keeps co_return from moving the cached value
    // out, as explained at getToken.
    if (m_guestConfig)
        co_return GuestConfig(*m_guestConfig);
    const auto decode = [](const HttpAnswer &a) {
        if (!a.hasBody() || a.get("data").is_null())
            fail(QStringLiteral("获取邮箱白名单配置失败:返回数据为空"));
        return GuestConfig::readJson(asObject(a.get("data")));
    };
    QCoro::Task<GuestConfig> fetching =
        perform(anyone(QStringLiteral("获取邮箱白名单配置失败")),
                HttpRequest::get(QStringLiteral("/guest/comm/config")), decode);
    const GuestConfig config = co_await fetching;
    m_guestConfig = config;
    co_return GuestConfig(config);
}

// --- account, balance, gifts, invitations ------------------------------------

QCoro::Task<UserInfoResponse> ApiService::fetchUserInfo() {
    // Does not use the standard reader because the record is built from the whole body, not from
    // "data". The refusal test still looks at both: a message counts as a refusal only when data
    // is null.
    const auto decode = [](const HttpAnswer &a) {
        if (a.hasBody() && !a.get("message").is_null() && a.get("data").is_null())
            fail(textOf(a.get("message")));
        if (a.status != 200 || !a.hasBody())
            fail(QStringLiteral("获取用户信息失败，服务器返回异常数据"));
        return fromJson<UserInfoResponse>(a.body);
    };
    return perform(
        signedIn(QStringLiteral("获取用户信息失败"), QStringLiteral("未登录，无法获取用户信息")),
        HttpRequest::get(QStringLiteral("/user/info")), decode);
}

QCoro::Task<SubscribeResponse> ApiService::fetchSubscribeInfo() {
    const auto decode = [](const HttpAnswer &a) {
        if (a.hasBody() && !a.get("message").is_null() && a.get("data").is_null())
            fail(textOf(a.get("message")));
        // An answer without a subscription object is a failed fetch, never
        // "no plan": judging it would delete a working profile.
        if (a.status != 200 || !a.hasBody() || !a.get("data").is_object())
            fail(QStringLiteral("获取订阅信息失败，服务器返回异常数据"));
        return SubscribeResponse::readJson(a.body);
    };
    return perform(
        signedIn(QStringLiteral("获取订阅信息失败"), QStringLiteral("未登录，无法获取订阅信息")),
        HttpRequest::get(QStringLiteral("/user/getSubscribe")), decode);
}

QCoro::Task<QList<Json>> ApiService::fetchNotices() {
    const auto decode =
        standard(QStringLiteral("获取公告信息失败，服务器返回异常数据"), [](const Json &data) {
            // Entries are handed on as raw JSON and checked only for being objects; a single entry
            // of another type fails the whole fetch.
            QList<Json> notices;
            for (const auto &item : asList(data))
                notices.append(asObject(item));
            return notices;
        });
    return perform(
        signedIn(QStringLiteral("获取公告信息失败"), QStringLiteral("未登录，无法获取公告信息")),
        HttpRequest::get(QStringLiteral("/user/notice/fetch")), decode);
}

QCoro::Task<QList<TrafficLog>> ApiService::fetchTrafficLogs() {
    const auto decode = [](const HttpAnswer &a) {
        const Json &data = a.get("data");
        // Only null data is a failure; an empty array is a valid answer and gives an empty list.
        if (data.is_null())
            fail(messageOr(a, QStringLiteral("获取流量明细失败")));
        return listOf(data, &TrafficLog::readJson);
    };
    Operation operation =
        signedIn(QStringLiteral("获取流量明细失败"), QStringLiteral("未登录,无法获取流量明细"));
    operation.signedOutBare = true;
    return perform(std::move(operation),
                   HttpRequest::get(QStringLiteral("/user/stat/getTrafficLog")), decode);
}

QCoro::Task<bool> ApiService::changePassword(QString oldPassword, QString newPassword) {
    auto request = anyStatus(HttpRequest::postJson(
        QStringLiteral("/user/changePassword"),
        jsonObject({{"old_password", toStd(oldPassword)}, {"new_password", toStd(newPassword)}})));
    const auto decode = [](const HttpAnswer &a) {
        // The data must be exactly JSON true, so 1 or "true" counts as a failure. The task
        // therefore gives true or raises ApiError; it does not complete with false.
        if (a.get("data") != Json(true))
            fail(messageOr(a, QStringLiteral("修改密码失败")));
        return true;
    };
    return perform(signedIn(QStringLiteral("修改密码失败"), QStringLiteral("未登录，无法修改密码")),
                   std::move(request), decode);
}

QCoro::Task<Json> ApiService::fetchWithdrawConfig() {
    // asObject returns a reference into the temporary data, so the explicit Json makes the copy
    // that leaves the decoder.
    const auto decode = standard(QStringLiteral("获取提现配置失败，服务器返回异常数据"),
                                 [](const Json &data) { return Json(asObject(data)); });
    return perform(
        signedIn(QStringLiteral("获取提现配置失败"), QStringLiteral("未登录，无法获取提现配置")),
        HttpRequest::get(QStringLiteral("/user/comm/config")), decode);
}

QCoro::Task<bool> ApiService::submitWithdraw(QString account, QString method) {
    auto request = HttpRequest::postJson(
        QStringLiteral("/user/ticket/withdraw"),
        jsonObject({{"withdraw_account", toStd(account)}, {"withdraw_method", toStd(method)}}));
    // Unlike changePassword, a false from the panel is not an error here: it becomes the result,
    // and the caller has to look at it. transferCommission, cancelOrder and the ticket operations
    // that return bool behave the same way.
    const auto decode = standard(QStringLiteral("提交提现申请失败，服务器返回异常数据"), asBool);
    Operation operation =
        signedIn(QStringLiteral("提交提现申请失败"), QStringLiteral("未登录，无法提交提现申请"));
    // Shown for every client error except a time-out, whatever the actual cause was.
    operation.clientError = QStringLiteral("获取API请求失败,请检查余额信息!");
    return perform(std::move(operation), std::move(request), decode);
}

QCoro::Task<bool> ApiService::transferCommission(qint64 amountHundredths) {
    // The amount is sent as given, as an integer with no scaling: 1250 goes out as 1250.
    auto request = HttpRequest::postJson(QStringLiteral("/user/transfer"),
                                         jsonObject({{"transfer_amount", amountHundredths}}));
    const auto decode =
        standard(QStringLiteral("划转佣金失败，服务器返回异常数据"), [](const Json &data) {
            const bool done = asBool(data);
            if (done)
                commonPrint().log(QStringLiteral("划转佣金成功"));
            return done;
        });
    return perform(signedIn(QStringLiteral("划转佣金失败"), QStringLiteral("未登录，无法划转佣金")),
                   std::move(request), decode);
}

QCoro::Task<bool> ApiService::redeemGiftCard(QString cardCode) {
    auto request = HttpRequest::postJson(QStringLiteral("/user/redeemgiftcard"),
                                         jsonObject({{"giftcard", toStd(cardCode)}}));
    const auto decode = [](const HttpAnswer &a) {
        if (a.get("data") != Json(true))
            fail(messageOr(a, QStringLiteral("兑换礼品卡失败")));
        return true;
    };
    return perform(
        signedIn(QStringLiteral("兑换礼品卡失败"), QStringLiteral("未登录，无法兑换礼品卡")),
        std::move(request), decode);
}

QCoro::Task<bool> ApiService::redeemXboardGiftCard(QString cardCode) {
    auto request = HttpRequest::postJson(QStringLiteral("/user/gift-card/redeem"),
                                         jsonObject({{"code", toStd(cardCode)}}));
    const auto decode = [](const HttpAnswer &a) {
        // Two different things are called status here: a.status is the HTTP status, while
        // get("status") is a field of the body that must be the text "success". The data is not
        // looked at.
        if (a.status != 200 || !a.hasBody() || a.get("status") != Json("success"))
            fail(messageOr(a, QStringLiteral("兑换礼品卡失败")));
        return true;
    };
    return perform(
        signedIn(QStringLiteral("兑换礼品卡失败"), QStringLiteral("未登录，无法兑换礼品卡")),
        std::move(request), decode);
}

QCoro::Task<InviteCodeResponse> ApiService::fetchInviteCodes() {
    // The checks go from the outermost to the innermost, so each failure gets its own text. The
    // request accepts any status; that lets the first check report the number.
    const auto decode = [](const HttpAnswer &a) {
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
        // This asks only whether the keys are present; a null value under either passes and is
        // left to readJson. The object test before it has to come first, as the keys are looked up
        // in data.
        if (!data.contains("codes") || !data.contains("stat"))
            fail(QStringLiteral("获取邀请码失败: 缺少必要的数据字段"));
        return InviteCodeResponse::readJson(data);
    };
    return perform(
        signedIn(QStringLiteral("获取邀请码失败"), QStringLiteral("未登录，无法获取邀请码信息")),
        anyStatus(HttpRequest::get(QStringLiteral("/user/invite/fetch"))), decode);
}

QCoro::Task<void> ApiService::createInviteCode() {
    const auto decode = [](const HttpAnswer &a) {
        if (a.status != 200)
            fail(messageOr(a, QStringLiteral("服务器错误 (%1)").arg(a.status)));
        if (!a.hasBody())
            fail(QStringLiteral("创建邀请码失败:服务器返回数据为空"));
        const Json &data = a.get("data");
        // Null data is told apart from data that is merely not true only to give a different
        // fallback; in both cases the panel's own message comes first.
        if (data.is_null())
            fail(messageOr(a, QStringLiteral("创建邀请码失败:响应数据无效")));
        if (data != Json(true))
            fail(messageOr(a, QStringLiteral("创建邀请码失败")));
    };
    Operation operation =
        signedIn(QStringLiteral("创建邀请码失败"), QStringLiteral("未登录，无法创建邀请码"));
    operation.signedOutBare = true;
    return perform(std::move(operation),
                   anyStatus(HttpRequest::get(QStringLiteral("/user/invite/save"))), decode);
}

// --- plans, orders, payment --------------------------------------------------

QCoro::Task<PlanResponse> ApiService::fetchPlans() {
    const auto decode = [](const HttpAnswer &a) {
        return fromJson<PlanResponse>(asObject(a.body));
    };
    return perform(
        signedIn(QStringLiteral("获取套餐数据失败"), QStringLiteral("未登录，无法获取套餐数据")),
        HttpRequest::get(QStringLiteral("/user/plan/fetch")), decode);
}

QCoro::Task<Plan> ApiService::fetchPlanDetail(qint64 planId) {
    // The same path as fetchPlans; the id is what asks for a single plan.
    auto request = withQuery(HttpRequest::get(QStringLiteral("/user/plan/fetch")),
                             QStringLiteral("id"), QString::number(planId));
    const auto decode = [](const HttpAnswer &a) {
        if (a.status != 200)
            fail(QStringLiteral("获取套餐详情失败: %1").arg(a.status));
        const Json &data = a.get("data");
        if (data.is_null())
            fail(QStringLiteral("获取套餐详情失败: 数据格式错误"));
        // A list is refused here, not searched for the wanted plan.
        if (!data.is_object())
            fail(QStringLiteral("解析套餐详情数据失败，请联系客服"));
        return Plan::readDetailJson(data);
    };
    return perform(
        signedIn(QStringLiteral("获取套餐详情失败"), QStringLiteral("未登录，无法获取套餐详情")),
        std::move(request), decode);
}

QCoro::Task<Coupon> ApiService::checkCoupon(QString code, qint64 planId) {
    auto request = HttpRequest::postJson(QStringLiteral("/user/coupon/check"),
                                         jsonObject({{"code", toStd(code)}, {"plan_id", planId}}));
    const auto decode = standard(QStringLiteral("检查优惠券失败，服务器返回异常数据"),
                                 [](const Json &data) { return Coupon::readJson(asObject(data)); });
    return perform(
        signedIn(QStringLiteral("检查优惠券失败"), QStringLiteral("未登录，无法检查优惠券")),
        std::move(request), decode);
}

QCoro::Task<QString> ApiService::createOrder(qint64 planId, QString period,
                                             std::optional<QString> couponCode) {
    // A form carries text only, so the plan id is converted, and a missing coupon goes out as an
    // empty field.
    auto request = anyStatus(
        HttpRequest::postForm(QStringLiteral("/user/order/save"),
                              {{QStringLiteral("period"), period},
                               {QStringLiteral("plan_id"), QString::number(planId)},
                               {QStringLiteral("coupon_code"), couponCode.value_or(QString())}}));
    // The request's flag lets a refused answer reach this decoder; the true passed here lets its
    // message win even when data is filled. With status 500, a message and data 0, the caller sees
    // the message; without it, the abnormal-data text. textOf takes data of any type, so the
    // result is its text form.
    const auto decode = standard(QStringLiteral("创建订单失败，服务器返回异常数据"), textOf, true);
    Operation operation =
        signedIn(QStringLiteral("创建订单失败"), QStringLiteral("未登录，无法创建订单"));
    operation.clientError = QStringLiteral("创建订单失败，请检查网络连接或稍后重试");
    return perform(std::move(operation), std::move(request), decode);
}

QCoro::Task<OrderResponse> ApiService::fetchOrders() {
    const auto decode = [](const HttpAnswer &a) {
        // Called only for its checks, which throw on a bad answer; the data it returns is dropped
        // because OrderResponse is read from the whole body.
        standardData(a, QStringLiteral("获取订单数据失败，服务器返回异常数据"));
        return fromJson<OrderResponse>(a.body);
    };
    return perform(
        signedIn(QStringLiteral("获取订单数据失败"), QStringLiteral("未登录，无法获取订单数据")),
        HttpRequest::get(QStringLiteral("/user/order/fetch")), decode);
}

QCoro::Task<OrderDetail> ApiService::fetchOrderDetail(QString tradeNo) {
    auto request = anyStatus(withQuery(HttpRequest::get(QStringLiteral("/user/order/detail")),
                                       QStringLiteral("trade_no"), tradeNo));
    const auto decode = standard(QStringLiteral("获取订单详情失败，服务器返回异常数据"),
                                 &OrderDetail::readJson, true);
    return perform(
        signedIn(QStringLiteral("获取订单详情失败"), QStringLiteral("未登录，无法获取订单详情")),
        std::move(request), decode);
}

QCoro::Task<QList<PaymentMethod>> ApiService::fetchPaymentMethods() {
    const auto decode = standard(
        QStringLiteral("获取支付方式失败，服务器返回异常数据"),
        [](const Json &data) { return listOf(data, &PaymentMethod::readJson); }, true);
    return perform(
        signedIn(QStringLiteral("获取支付方式失败"), QStringLiteral("未登录，无法获取支付方式")),
        anyStatus(HttpRequest::get(QStringLiteral("/user/order/getPaymentMethod"))), decode);
}

// The answer's "type" decides the kind of checkout, so the caller gets it raw.
QCoro::Task<Json> ApiService::submitPayment(QString tradeNo, qint64 methodId) {
    auto request = anyStatus(
        HttpRequest::postJson(QStringLiteral("/user/order/checkout"),
                              jsonObject({{"trade_no", toStd(tradeNo)}, {"method", methodId}})));
    const auto decode = [](const HttpAnswer &a) {
        const Json data = standardData(a, QStringLiteral("提交支付失败，服务器返回异常数据"), true);
        const Json &type = a.get("type");
        Json result = Json::object();
        // A missing type becomes 1, so the result always has both keys and the caller need not
        // test for them.
        result["type"] = type.is_null() ? Json(1) : type;
        // Whatever type the panel's data has, the caller finds a string under "data".
        result["data"] = toStd(textOf(data));
        return result;
    };
    Operation operation =
        signedIn(QStringLiteral("提交支付失败"), QStringLiteral("未登录，无法提交支付"));
    // Relies on signedIn having set signedOut above, since perform fetches the token only then.
    operation.tokenAsAuthorization = true;
    return perform(std::move(operation), std::move(request), decode);
}

QCoro::Task<qint64> ApiService::checkOrderStatus(QString tradeNo) {
    auto request = withQuery(HttpRequest::get(QStringLiteral("/user/order/check")),
                             QStringLiteral("trade_no"), tradeNo);
    // The panel's number is handed on uninterpreted; its meaning is left to the caller.
    const auto decode = standard(QStringLiteral("检查订单状态失败，服务器返回异常数据"), asInt);
    return perform(
        signedIn(QStringLiteral("检查订单状态失败"), QStringLiteral("未登录，无法检查订单状态")),
        std::move(request), decode);
}

QCoro::Task<bool> ApiService::cancelOrder(QString tradeNo) {
    auto request = HttpRequest::postForm(QStringLiteral("/user/order/cancel"),
                                         {{QStringLiteral("trade_no"), tradeNo}});
    const auto decode = standard(QStringLiteral("取消订单失败，服务器返回异常数据"), asBool);
    return perform(signedIn(QStringLiteral("取消订单失败"), QStringLiteral("未登录，无法取消订单")),
                   std::move(request), decode);
}

// --- tickets ---------------------------------------------------------------

namespace {

// A named function because listOf takes a function pointer; it reads both an entry of the list and
// the single ticket of fetchTicketDetail.
Ticket ticketOf(const Json &item) {
    return fromJson<Ticket>(asObject(item));
}

} // namespace

QCoro::Task<QList<Ticket>> ApiService::fetchTickets() {
    const auto decode = standard(QStringLiteral("获取工单列表失败，服务器返回异常数据"),
                                 [](const Json &data) { return listOf(data, &ticketOf); });
    return perform(
        signedIn(QStringLiteral("获取工单列表失败"), QStringLiteral("未登录，无法获取工单列表")),
        HttpRequest::get(QStringLiteral("/user/ticket/fetch")), decode);
}

QCoro::Task<Ticket> ApiService::fetchTicketDetail(qint64 ticketId) {
    // The same path as fetchTickets, narrowed by the id. The answer must then be one object: a
    // list would fail in ticketOf as a wrong type.
    auto request = withQuery(HttpRequest::get(QStringLiteral("/user/ticket/fetch")),
                             QStringLiteral("id"), QString::number(ticketId));
    const auto decode = standard(QStringLiteral("获取工单详情失败，服务器返回异常数据"), ticketOf);
    return perform(
        signedIn(QStringLiteral("获取工单详情失败"), QStringLiteral("未登录，无法获取工单详情")),
        std::move(request), decode);
}

QCoro::Task<bool> ApiService::createTicket(QString subject, qint64 level, QString message) {
    // Sent as a form, so the level is converted to text; replyTicket sends JSON and keeps its id a
    // number.
    auto request = anyStatus(HttpRequest::postForm(
        QStringLiteral("/user/ticket/save"), {{QStringLiteral("subject"), subject},
                                              {QStringLiteral("level"), QString::number(level)},
                                              {QStringLiteral("message"), message}}));
    const auto decode = standard(QStringLiteral("创建工单失败，服务器返回异常数据"), asBool, true);
    return perform(signedIn(QStringLiteral("创建工单失败"), QStringLiteral("未登录，无法创建工单")),
                   std::move(request), decode);
}

QCoro::Task<bool> ApiService::replyTicket(qint64 ticketId, QString message) {
    auto request = anyStatus(
        HttpRequest::postJson(QStringLiteral("/user/ticket/reply"),
                              jsonObject({{"id", ticketId}, {"message", toStd(message)}})));
    const auto decode = standard(QStringLiteral("回复工单失败，服务器返回异常数据"), asBool, true);
    return perform(signedIn(QStringLiteral("回复工单失败"), QStringLiteral("未登录，无法回复工单")),
                   std::move(request), decode);
}

QCoro::Task<bool> ApiService::closeTicket(qint64 ticketId) {
    // Sent without the anyStatus mark, unlike creating and replying, and the decoder likewise
    // leaves out the flag; the two are kept in step.
    auto request =
        HttpRequest::postJson(QStringLiteral("/user/ticket/close"), jsonObject({{"id", ticketId}}));
    const auto decode = standard(QStringLiteral("关闭工单失败，服务器返回异常数据"), asBool);
    return perform(signedIn(QStringLiteral("关闭工单失败"), QStringLiteral("未登录，无法关闭工单")),
                   std::move(request), decode);
}

} // namespace tw
