// The panel client against the panel stand-in: every operation's texts, the
// wire format of its requests, the retry rule and the token.

#include "english_afterwards.h"
#include "l10n/app_localizations.h"
#include "log_capture.h"
#include "panel/api_service.h"
#include "panel_standin_fixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

using namespace tw;
using namespace tw::test;

namespace {

// A request that ran out of time, as English (the tests' language) says it.
const QString kTimedOut =
    QStringLiteral("Network connection timed out, please check your network and try again");

// What an operation ended with: "ok: <result>" or the failure text.
using Op = std::function<QCoro::Task<QString>(ApiService &)>;

// Lets a test compare an operation's end as one string, whatever the result type. The exact type
// picks the branch at compile time, and a type with no branch of its own falls through to
// toString, so a new list type needs adding to the list branch to read as "ok: 2 items". Only
// ApiError becomes text; another exception leaves the coroutine and is not mistaken for a panel
// failure.
template <class T> QCoro::Task<QString> outcome(QCoro::Task<T> task) {
    try {
        // The task is a by-value parameter, so it lives in this coroutine's frame and stays alive
        // while the request is pending.
        auto value = co_await std::move(task);
        if constexpr (std::is_same_v<T, bool>)
            co_return QStringLiteral("ok: ") +
                (value ? QStringLiteral("true") : QStringLiteral("false"));
        else if constexpr (std::is_same_v<T, QString>)
            co_return QStringLiteral("ok: ") + value;
        else if constexpr (std::is_same_v<T, qint64>)
            co_return QStringLiteral("ok: ") + QString::number(value);
        else if constexpr (std::is_same_v<T, Json>)
            co_return QStringLiteral("ok: ") + dumpJson(value);
        else if constexpr (std::is_same_v<T, AuthData>) // its text form hides the token
            co_return QStringLiteral("ok: auth_data ") + value.authData;
        else if constexpr (std::is_same_v<T, QList<Json>> || std::is_same_v<T, QList<TrafficLog>> ||
                           std::is_same_v<T, QList<PaymentMethod>> ||
                           std::is_same_v<T, QList<Ticket>>)
            co_return QStringLiteral("ok: %1 items").arg(value.size());
        else
            co_return QStringLiteral("ok: ") + toString(value);
    } catch (const ApiError &e) {
        co_return e.text();
    }
}

// A void task has no value to store, so the template above cannot take it; this non-template
// overload wins for it. It yields a bare "ok" without a colon, which is why the sendEmailVerify
// row expects exactly "ok" while tests that accept either form look for the prefix "ok".
QCoro::Task<QString> outcome(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
        co_return QStringLiteral("ok");
    } catch (const ApiError &e) {
        co_return e.text();
    }
}

// One row of the operation table: the name is both the key that opNamed looks up and the label in
// failure messages.
struct NamedOp {
    const char *name;
    Op op;
};

// Every operation with harmless arguments.
const QList<NamedOp> &allOperations() {
    // Built once, on the first call, and shared by reference afterwards. The lambdas capture
    // nothing and take the client as an argument, so the same rows work after a test has replaced
    // its client. A row added here also joins the two tests that loop over the whole table, for
    // time-outs and for dropped connections.
    static const QList<NamedOp> ops = {
        {"login", [](ApiService &a) { return outcome(a.login("x@y.z", "p")); }},
        {"register",
         [](ApiService &a) {
             return outcome(a.registerAccount("x@y.z", std::nullopt, "", "password1"));
         }},
        {"resetPassword",
         [](ApiService &a) { return outcome(a.resetPassword("x@y.z", "1", "password1")); }},
        {"sendEmailVerify", [](ApiService &a) { return outcome(a.sendEmailVerify("x@y.z")); }},
        {"fetchEmailWhitelistConfig",
         [](ApiService &a) { return outcome(a.fetchEmailWhitelistConfig()); }},
        {"fetchUserInfo", [](ApiService &a) { return outcome(a.fetchUserInfo()); }},
        {"fetchSubscribeInfo", [](ApiService &a) { return outcome(a.fetchSubscribeInfo()); }},
        {"fetchNotices", [](ApiService &a) { return outcome(a.fetchNotices()); }},
        {"fetchTrafficLogs", [](ApiService &a) { return outcome(a.fetchTrafficLogs()); }},
        {"changePassword",
         [](ApiService &a) { return outcome(a.changePassword("old", "newpassword")); }},
        {"fetchWithdrawConfig", [](ApiService &a) { return outcome(a.fetchWithdrawConfig()); }},
        {"submitWithdraw", [](ApiService &a) { return outcome(a.submitWithdraw("acc", "USDT")); }},
        {"transferCommission", [](ApiService &a) { return outcome(a.transferCommission(100)); }},
        {"redeemGiftCard", [](ApiService &a) { return outcome(a.redeemGiftCard("G")); }},
        {"redeemXboardGiftCard",
         [](ApiService &a) { return outcome(a.redeemXboardGiftCard("G")); }},
        {"fetchInviteCodes", [](ApiService &a) { return outcome(a.fetchInviteCodes()); }},
        {"createInviteCode", [](ApiService &a) { return outcome(a.createInviteCode()); }},
        {"fetchPlans", [](ApiService &a) { return outcome(a.fetchPlans()); }},
        {"fetchPlanDetail", [](ApiService &a) { return outcome(a.fetchPlanDetail(1)); }},
        {"checkCoupon", [](ApiService &a) { return outcome(a.checkCoupon("WELCOME20", 1)); }},
        {"createOrder",
         [](ApiService &a) { return outcome(a.createOrder(1, "month_price", std::nullopt)); }},
        {"fetchOrders", [](ApiService &a) { return outcome(a.fetchOrders()); }},
        {"fetchOrderDetail", [](ApiService &a) { return outcome(a.fetchOrderDetail("T1")); }},
        {"fetchPaymentMethods", [](ApiService &a) { return outcome(a.fetchPaymentMethods()); }},
        {"submitPayment", [](ApiService &a) { return outcome(a.submitPayment("T1", 1)); }},
        {"checkOrderStatus", [](ApiService &a) { return outcome(a.checkOrderStatus("T1")); }},
        {"cancelOrder", [](ApiService &a) { return outcome(a.cancelOrder("T1")); }},
        {"fetchTickets", [](ApiService &a) { return outcome(a.fetchTickets()); }},
        {"fetchTicketDetail", [](ApiService &a) { return outcome(a.fetchTicketDetail(1)); }},
        {"createTicket", [](ApiService &a) { return outcome(a.createTicket("s", 1, "m")); }},
        {"replyTicket", [](ApiService &a) { return outcome(a.replyTicket(1, "m")); }},
        {"closeTicket", [](ApiService &a) { return outcome(a.closeTicket(1)); }},
    };
    return ops;
}

// The names are compared by content, since two equal literals need not share an address.
Op opNamed(const char *name) {
    for (const auto &op : allOperations()) {
        if (qstrcmp(op.name, name) == 0)
            return op.op;
    }
    // An unknown name marks the test as failed and gives an empty function; runOp then calls it,
    // which throws std::bad_function_call, so a misspelt row cannot pass unnoticed.
    ADD_FAILURE() << "no operation " << name;
    return {};
}

class PanelApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin().reset();
        api = std::make_unique<ApiService>();
        api->updateBaseUrl(standin().api());
        // Retries wait 1, 2 and 3 units, so a fully retried read costs 5 + 10 + 15 = 30 ms of
        // waiting here.
        api->setRetryUnit(std::chrono::milliseconds(5));
    }

    static PanelStandin &standin() { return PanelStandin::instance(); }

    void signIn() {
        const QString result =
            run(outcome(api->login(standin().demoEmail(), standin().demoPassword())));
        ASSERT_TRUE(result.startsWith(QStringLiteral("ok"))) << result.toStdString();
    }

    // Uses whichever client the fixture holds at the moment of the call, so a test may swap the
    // client or its address between two calls.
    QString runOp(const char *name) { return run(opNamed(name)(*api)); }

    // Held by pointer so that a test can put a new client in its place; that is how tests get rid
    // of a token or a cached guest configuration halfway through.
    std::unique_ptr<ApiService> api;
};

} // namespace

// Covers the operations that need a token; login, register, resetPassword, sendEmailVerify and
// fetchEmailWhitelistConfig are absent because they work without one. The usual form is the
// operation's prefix followed by the reason, but fetchTrafficLogs and createInviteCode give the
// bare reason, and fetchTrafficLogs writes it with an ASCII comma. The texts are compared byte for
// byte, so such differences count.
TEST_F(PanelApiTest, EveryOperationSignedOutFailsWithItsOwnText) {
    const QList<std::pair<const char *, const char *>> expected = {
        {"fetchUserInfo", "获取用户信息失败: 未登录，无法获取用户信息"},
        {"fetchSubscribeInfo", "获取订阅信息失败: 未登录，无法获取订阅信息"},
        {"fetchNotices", "获取公告信息失败: 未登录，无法获取公告信息"},
        {"fetchTrafficLogs", "未登录,无法获取流量明细"},
        {"changePassword", "修改密码失败: 未登录，无法修改密码"},
        {"fetchWithdrawConfig", "获取提现配置失败: 未登录，无法获取提现配置"},
        {"submitWithdraw", "提交提现申请失败: 未登录，无法提交提现申请"},
        {"transferCommission", "划转佣金失败: 未登录，无法划转佣金"},
        {"redeemGiftCard", "兑换礼品卡失败: 未登录，无法兑换礼品卡"},
        {"redeemXboardGiftCard", "兑换礼品卡失败: 未登录，无法兑换礼品卡"},
        {"fetchInviteCodes", "获取邀请码失败: 未登录，无法获取邀请码信息"},
        {"createInviteCode", "未登录，无法创建邀请码"},
        {"fetchPlans", "获取套餐数据失败: 未登录，无法获取套餐数据"},
        {"fetchPlanDetail", "获取套餐详情失败: 未登录，无法获取套餐详情"},
        {"checkCoupon", "检查优惠券失败: 未登录，无法检查优惠券"},
        {"createOrder", "创建订单失败: 未登录，无法创建订单"},
        {"fetchOrders", "获取订单数据失败: 未登录，无法获取订单数据"},
        {"fetchOrderDetail", "获取订单详情失败: 未登录，无法获取订单详情"},
        {"fetchPaymentMethods", "获取支付方式失败: 未登录，无法获取支付方式"},
        {"submitPayment", "提交支付失败: 未登录，无法提交支付"},
        {"checkOrderStatus", "检查订单状态失败: 未登录，无法检查订单状态"},
        {"cancelOrder", "取消订单失败: 未登录，无法取消订单"},
        {"fetchTickets", "获取工单列表失败: 未登录，无法获取工单列表"},
        {"fetchTicketDetail", "获取工单详情失败: 未登录，无法获取工单详情"},
        {"createTicket", "创建工单失败: 未登录，无法创建工单"},
        {"replyTicket", "回复工单失败: 未登录，无法回复工单"},
        {"closeTicket", "关闭工单失败: 未登录，无法关闭工单"},
    };
    // None of these calls obtains a token, so one client serves the whole table. The expectation
    // does not stop the loop, and a single wrong text leaves the other rows checked.
    for (const auto &[name, text] : expected)
        EXPECT_EQ(runOp(name).toStdString(), text) << name;
    // Nothing reached the panel.
    EXPECT_EQ(standin().requests(QString()).size(), 0u);
}

struct AnswerCase {
    const char *op;
    // Relative to "/api/v1", which the loops put in front. It has to be the path the operation
    // really requests, because the scripted answer is registered for that path.
    const char *path;
    int status;
    const char *body;
    const char *expected; // exact text, or a prefix when it ends with "…"
};

// A good status is not enough for success: sendEmailVerify with 200 and null data fails, and with
// true it succeeds. On a bad status the panel's message is preferred (429), and the status number
// fills in when there is none (502). fetchEmailWhitelistConfig passes the panel's message on
// without its prefix, but adds the prefix when the data is null.
TEST_F(PanelApiTest, OperationAndPanelAnswerGiveResultOrExactText) {
    const QList<AnswerCase> cases = {
        // Sign-in and guest operations (any status).
        {"login", "/passport/auth/login", 200,
         R"({"data":{"auth_data":""},"message":"账号或密码错误"})", "登录失败: 账号或密码错误"},
        {"login", "/passport/auth/login", 200, R"({"data":{"auth_data":""}})",
         "登录失败: 登录失败，请稍后重试"},
        {"login", "/passport/auth/login", 500, "", "登录失败: 登录失败，请稍后重试"},
        {"register", "/passport/auth/register", 400, R"({"message":"邮箱已在系统中存在"})",
         "注册失败: 邮箱已在系统中存在"},
        {"register", "/passport/auth/register", 500, "oops", "注册失败: 注册失败，请稍后重试"},
        {"register", "/passport/auth/register", 200, R"({"data":{"auth_data":"t"}})",
         "ok: auth_data t"},
        {"resetPassword", "/passport/auth/forget", 200, R"({"data":null})",
         "重置密码失败: 重置密码失败，请稍后重试"},
        {"resetPassword", "/passport/auth/forget", 400, R"({"message":"邮箱验证码有误"})",
         "重置密码失败: 邮箱验证码有误"},
        {"sendEmailVerify", "/passport/comm/sendEmailVerify", 502, "",
         "发送验证码失败: 服务器错误 (502)"},
        {"sendEmailVerify", "/passport/comm/sendEmailVerify", 429, R"({"message":"请求过于频繁"})",
         "发送验证码失败: 请求过于频繁"},
        {"sendEmailVerify", "/passport/comm/sendEmailVerify", 200, R"({"data":null})",
         "发送验证码失败: 发送验证码失败"},
        {"sendEmailVerify", "/passport/comm/sendEmailVerify", 200, R"({"data":true})", "ok"},
        {"fetchEmailWhitelistConfig", "/guest/comm/config", 200, R"({"data":null})",
         "获取邮箱白名单配置失败: 获取邮箱白名单配置失败:返回数据为空"},
        {"fetchEmailWhitelistConfig", "/guest/comm/config", 503, R"({"message":"维护中"})",
         "维护中"},
    };
    // This loop compares the whole text, so a row that ends with "…" belongs in the signed-in
    // table below, whose loop understands prefixes. The rows share one client, which keeps a
    // successfully read guest configuration; a successful row for it would make later rows for
    // that operation answer from the cache.
    for (const auto &c : cases) {
        standin().script(QStringLiteral("/api/v1") + QString::fromUtf8(c.path), c.status, c.body);
        EXPECT_EQ(runOp(c.op).toStdString(), c.expected)
            << c.op << " " << c.status << " " << c.body;
        // Clears the script and the recorded requests so that the next row starts with its own
        // answer alone.
        standin().reset();
    }
}

// Some rows hold rules that are easy to break. createOrder with status 500 fails with the message
// even though the body also has data, and with 200 a numeric order number 12345 is turned into
// text. fetchPlanDetail accepts 200 but refuses 201. submitWithdraw replaces the panel's message
// on status 500 with a fixed text. submitPayment fills in type 1 when the answer has none, keeps a
// given -1, and turns the data into text, so {"a":1} becomes "{a: 1}".
TEST_F(PanelApiTest, SignedInOperationAndPanelAnswerGiveResultOrExactText) {
    const QList<AnswerCase> cases = {
        {"fetchUserInfo", "/user/info", 200, R"({"data":null,"message":"账号已封禁"})",
         "获取用户信息失败: 账号已封禁"},
        {"fetchUserInfo", "/user/info", 401, R"({"message":"未登录或登陆已过期"})",
         "未登录或登陆已过期"},
        {"fetchUserInfo", "/user/info", 500, "<html>error</html>",
         "获取用户信息失败: 服务器返回状态码 500"},
        {"fetchUserInfo", "/user/info", 200, "",
         "获取用户信息失败: 获取用户信息失败，服务器返回异常数据"},
        {"fetchUserInfo", "/user/info", 200, R"({"data":{"email":"a@b.c","balance":"1"}})",
         "获取用户信息失败: …"},
        {"fetchSubscribeInfo", "/user/getSubscribe", 200, R"({"data":[1,2]})",
         "获取订阅信息失败: 获取订阅信息失败，服务器返回异常数据"},
        {"fetchNotices", "/user/notice/fetch", 200, R"({"data":null})",
         "获取公告信息失败: 获取公告信息失败，服务器返回异常数据"},
        {"fetchNotices", "/user/notice/fetch", 200, R"({"data":[{"id":1},{"id":2}]})",
         "ok: 2 items"},
        {"fetchTrafficLogs", "/user/stat/getTrafficLog", 200, R"({"data":null})",
         "获取流量明细失败: 获取流量明细失败"},
        {"fetchTrafficLogs", "/user/stat/getTrafficLog", 200, R"({"data":null,"message":"无记录"})",
         "获取流量明细失败: 无记录"},
        {"changePassword", "/user/changePassword", 500, R"({"message":"旧密码有误"})",
         "修改密码失败: 旧密码有误"},
        {"changePassword", "/user/changePassword", 200, R"({"data":false})",
         "修改密码失败: 修改密码失败"},
        {"fetchWithdrawConfig", "/user/comm/config", 200, R"({"data":[1]})", "获取提现配置失败: …"},
        {"submitWithdraw", "/user/ticket/withdraw", 500, R"({"message":"余额不足"})",
         "获取API请求失败,请检查余额信息!"},
        {"submitWithdraw", "/user/ticket/withdraw", 200, R"({"data":"yes"})",
         "提交提现申请失败: …"},
        {"submitWithdraw", "/user/ticket/withdraw", 200, R"({"data":null})",
         "提交提现申请失败: 提交提现申请失败，服务器返回异常数据"},
        {"transferCommission", "/user/transfer", 200, R"({"data":true})", "ok: true"},
        {"redeemGiftCard", "/user/redeemgiftcard", 200, R"({"data":false})",
         "兑换礼品卡失败: 兑换礼品卡失败"},
        {"redeemGiftCard", "/user/redeemgiftcard", 400, R"({"message":"礼品卡无效"})",
         "礼品卡无效"},
        {"redeemXboardGiftCard", "/user/gift-card/redeem", 200,
         R"({"status":"fail","message":"兑换码无效"})", "兑换礼品卡失败: 兑换码无效"},
        {"redeemXboardGiftCard", "/user/gift-card/redeem", 200, R"({"status":"fail"})",
         "兑换礼品卡失败: 兑换礼品卡失败"},
        {"redeemXboardGiftCard", "/user/gift-card/redeem", 200, R"({"status":"success"})",
         "ok: true"},
        {"fetchInviteCodes", "/user/invite/fetch", 500, "",
         "获取邀请码失败: 获取邀请码失败: HTTP 500"},
        {"fetchInviteCodes", "/user/invite/fetch", 200, "",
         "获取邀请码失败: 获取邀请码失败: 响应数据为空"},
        {"fetchInviteCodes", "/user/invite/fetch", 200, R"({"message":"无权限"})",
         "获取邀请码失败: 无权限"},
        {"fetchInviteCodes", "/user/invite/fetch", 200, R"({"data":null})",
         "获取邀请码失败: 获取邀请码失败: 数据为空"},
        {"fetchInviteCodes", "/user/invite/fetch", 200, R"({"data":[1]})",
         "获取邀请码失败: 获取邀请码失败: 数据格式错误"},
        {"fetchInviteCodes", "/user/invite/fetch", 200, R"({"data":{"codes":[]}})",
         "获取邀请码失败: 获取邀请码失败: 缺少必要的数据字段"},
        {"fetchInviteCodes", "/user/invite/fetch", 200, R"({"data":{"codes":[],"stat":["1","x"]}})",
         "not a whole number: x"},
        {"createInviteCode", "/user/invite/save", 400, R"({"message":"已达到创建数量上限"})",
         "创建邀请码失败: 已达到创建数量上限"},
        {"createInviteCode", "/user/invite/save", 502, "", "创建邀请码失败: 服务器错误 (502)"},
        {"createInviteCode", "/user/invite/save", 200, "",
         "创建邀请码失败: 创建邀请码失败:服务器返回数据为空"},
        {"createInviteCode", "/user/invite/save", 200, R"({"data":null})",
         "创建邀请码失败: 创建邀请码失败:响应数据无效"},
        {"createInviteCode", "/user/invite/save", 200, R"({"data":false})",
         "创建邀请码失败: 创建邀请码失败"},
        {"fetchPlans", "/user/plan/fetch", 200, R"({"data":[{"id":1}]})", "获取套餐数据失败: …"},
        {"fetchPlans", "/user/plan/fetch", 200, "[]", "获取套餐数据失败: …"},
        {"fetchPlanDetail", "/user/plan/fetch", 201, R"({"data":{"id":1}})",
         "获取套餐详情失败: 获取套餐详情失败: 201"},
        {"fetchPlanDetail", "/user/plan/fetch", 200, R"({"data":null})",
         "获取套餐详情失败: 获取套餐详情失败: 数据格式错误"},
        {"fetchPlanDetail", "/user/plan/fetch", 200, R"({"data":"x"})",
         "获取套餐详情失败: 解析套餐详情数据失败，请联系客服"},
        {"checkCoupon", "/user/coupon/check", 400, R"({"message":"优惠券无效"})", "优惠券无效"},
        {"createOrder", "/user/order/save", 400, R"({"message":"该订阅周期无法进行购买"})",
         "创建订单失败: 该订阅周期无法进行购买"},
        {"createOrder", "/user/order/save", 500, R"({"data":"T9","message":"维护中"})",
         "创建订单失败: 维护中"},
        {"createOrder", "/user/order/save", 200, R"({"data":12345})", "ok: 12345"},
        {"createOrder", "/user/order/save", 200, R"({"data":null})",
         "创建订单失败: 创建订单失败，服务器返回异常数据"},
        {"fetchOrders", "/user/order/fetch", 200, R"({"data":[{"total_amount":"100"}]})",
         "获取订单数据失败: …"},
        {"fetchOrderDetail", "/user/order/detail", 404,
         R"({"data":{"status":0},"message":"订单不存在"})", "获取订单详情失败: 订单不存在"},
        {"fetchOrderDetail", "/user/order/detail", 200, R"({"data":{"plan":[]}})",
         "获取订单详情失败: …"},
        {"fetchPaymentMethods", "/user/order/getPaymentMethod", 200, R"({"data":[]})",
         "ok: 0 items"},
        {"fetchPaymentMethods", "/user/order/getPaymentMethod", 200, R"({"data":{}})",
         "获取支付方式失败: …"},
        {"submitPayment", "/user/order/checkout", 200, R"({"data":{"a":1}})",
         R"(ok: {"type":1,"data":"{a: 1}"})"},
        {"submitPayment", "/user/order/checkout", 200, R"({"type":-1,"data":true})",
         R"(ok: {"type":-1,"data":"true"})"},
        {"checkOrderStatus", "/user/order/check", 200, R"({"data":"1"})", "检查订单状态失败: …"},
        {"checkOrderStatus", "/user/order/check", 200, R"({"data":3})", "ok: 3"},
        {"cancelOrder", "/user/order/cancel", 200, R"({"data":null})",
         "取消订单失败: 取消订单失败，服务器返回异常数据"},
        {"fetchTickets", "/user/ticket/fetch", 200, R"({"data":[{"id":1,"message":["x"]}]})",
         "ok: 1 items"},
        {"fetchTicketDetail", "/user/ticket/fetch", 200, R"({"data":{"id":"1"}})",
         "获取工单详情失败: …"},
        {"createTicket", "/user/ticket/save", 500, R"({"data":true,"message":"x"})",
         "创建工单失败: x"},
        {"replyTicket", "/user/ticket/reply", 200, R"({"data":true})", "ok: true"},
        {"closeTicket", "/user/ticket/close", 200, R"({"data":1})", "关闭工单失败: …"},
    };
    for (const auto &c : cases) {
        // The reset has to come before the script is set, since it would wipe it, and before the
        // sign-in, so that the previous row's answer cannot reach it.
        standin().reset();
        // A new client per row keeps a token or other state left by one row's answer out of the
        // next.
        api = std::make_unique<ApiService>();
        api->updateBaseUrl(standin().api());
        signIn();
        standin().script(QStringLiteral("/api/v1") + QString::fromUtf8(c.path), c.status, c.body);
        const std::string got = runOp(c.op).toStdString();
        const std::string expected = c.expected;
        // The sizes below count bytes, and this character takes three of them in UTF-8, so its own
        // size is what must be cut off, not 1.
        const std::string ellipsis = "…";
        // Asking for more than the ellipsis alone means a row of just "…" would be compared
        // literally; as an empty prefix it would accept nearly anything.
        if (expected.size() > ellipsis.size() && expected.ends_with(ellipsis)) {
            const std::string prefix = expected.substr(0, expected.size() - ellipsis.size());
            // The text must be longer than the prefix: for a row ending in ": …" some detail has
            // to follow the colon, but its wording, which comes from reading malformed data, is
            // left open.
            EXPECT_TRUE(got.starts_with(prefix) && got.size() > prefix.size())
                << c.op << " " << c.body << " gave " << got;
        } else {
            EXPECT_EQ(got, expected) << c.op << " " << c.status << " " << c.body;
        }
    }
}

// The steps depend on their order: a guest request before any sign-in shows the header absent, the
// two logins show what is trimmed, the next read shows the header present, and clearing the token
// makes the client refuse by itself again.
TEST_F(PanelApiTest, TokenIsSentAsGivenOnlyAfterSignInAndOnlyToThePanel) {
    run(outcome(api->fetchEmailWhitelistConfig()));
    Json before = standin().requests(QStringLiteral("/api/v1/guest/comm/config"));
    // The size is asserted because the lines below index the first record.
    ASSERT_EQ(before.size(), 1u);
    EXPECT_FALSE(before[0]["headers"].contains("Authorization"));
    EXPECT_EQ(before[0]["headers"]["User-Agent"], "Mozilla/5.0 (QtNetwork) Lanternfly");
    EXPECT_EQ(before[0]["headers"]["Accept"], "application/json");
    EXPECT_EQ(before[0]["headers"]["Content-Type"], "application/json");

    // Blanks around the e-mail are trimmed; the password goes as typed, so a
    // password with a trailing blank is not the demo password.
    const QString refused = run(outcome(
        api->login(standin().demoEmail(), standin().demoPassword() + QStringLiteral("\t"))));
    EXPECT_FALSE(refused.startsWith(QStringLiteral("ok"))) << refused.toStdString();
    const QString result =
        run(outcome(api->login(QStringLiteral("  ") + standin().demoEmail() + QStringLiteral(" "),
                               standin().demoPassword())));
    ASSERT_TRUE(result.startsWith(QStringLiteral("ok"))) << result.toStdString();
    // Both attempts are recorded in the order they were sent: index 0 is the refused login with
    // the tab, index 1 the accepted one.
    const Json login = standin().requests(QStringLiteral("/api/v1/passport/auth/login"));
    ASSERT_EQ(login.size(), 2u);
    // The record holds the body as raw text. A login body is JSON and has to be parsed, unlike the
    // form bodies of orders and tickets, which are checked as text or as decoded parameters.
    const auto first = parseJson(QByteArray::fromStdString(login[0]["body"].get<std::string>()));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ((*first)["password"], toStd(standin().demoPassword() + QStringLiteral("\t")));
    const auto sent = parseJson(QByteArray::fromStdString(login[1]["body"].get<std::string>()));
    ASSERT_TRUE(sent.has_value());
    // The address went in with two blanks before it and one after, and must arrive without them.
    EXPECT_EQ((*sent)["email"], toStd(standin().demoEmail()));
    EXPECT_EQ((*sent)["password"], toStd(standin().demoPassword()));
    ASSERT_TRUE(api->token().has_value());

    const QString info0 = run(outcome(api->fetchUserInfo()));
    EXPECT_TRUE(info0.startsWith(QStringLiteral("ok"))) << info0.toStdString();
    const Json info = standin().requests(QStringLiteral("/api/v1/user/info"));
    ASSERT_EQ(info.size(), 1u);
    ASSERT_TRUE(info[0]["headers"].contains("Authorization"))
        << dumpJson(standin().requests(QString())).toStdString();
    // The header is the token exactly as stored, with no scheme word such as "Bearer" in front.
    EXPECT_EQ(info[0]["headers"]["Authorization"], toStd(*api->token()));

    // After this the client stops the call itself, with the same text as in the signed-out table.
    api->clearToken();
    EXPECT_EQ(runOp("fetchSubscribeInfo").toStdString(),
              "获取订阅信息失败: 未登录，无法获取订阅信息");
}

// A rejected login must not sign out a customer who already has a session.
TEST_F(PanelApiTest, FailedLoginLeavesTheTokenAlone) {
    signIn();
    // This is a copy, so the comparison at the end is between the token before and after the
    // failed login.
    const auto token = api->token();
    EXPECT_EQ(run(outcome(api->login(standin().demoEmail(), "wrong"))).toStdString(),
              "登录失败: 邮箱或密码错误");
    EXPECT_EQ(api->token(), token);
}

TEST_F(PanelApiTest, FormBodiesKeepKeyOrderAndEncodeValues) {
    signIn();
    run(outcome(api->createOrder(2, "quarter_price", std::nullopt)));
    Json save = standin().requests(QStringLiteral("/api/v1/user/order/save"));
    ASSERT_EQ(save.size(), 1u);
    // The order is period, plan_id, coupon_code, although the call takes the plan first. A missing
    // coupon is sent as a key with no value; the key is not left out.
    EXPECT_EQ(save[0]["body"], "period=quarter_price&plan_id=2&coupon_code=");
    EXPECT_EQ(save[0]["headers"]["Content-Type"], "application/x-www-form-urlencoded");

    // Sent unencoded, "&" would start a new pair, "=" would be taken as a separator and "+" would
    // decode to a blank, so the subject comes back intact only if all three are escaped.
    run(outcome(api->createTicket("a&b=c +", 2, "你好")));
    Json ticket = standin().requests(QStringLiteral("/api/v1/user/ticket/save"));
    ASSERT_EQ(ticket.size(), 1u);
    EXPECT_EQ(ticket[0]["params"]["subject"], "a&b=c +");
    EXPECT_EQ(ticket[0]["params"]["level"], "2");
    EXPECT_EQ(ticket[0]["params"]["message"], "你好");
}

TEST_F(PanelApiTest, QueryValuesArePercentEncoded) {
    signIn();
    run(outcome(api->fetchOrderDetail("a&b=c#d+e f%20")));
    Json detail = standin().requests(QStringLiteral("/api/v1/user/order/detail"));
    ASSERT_EQ(detail.size(), 1u);
    EXPECT_EQ(detail[0]["params"]["trade_no"], "a&b=c#d+e f%20");
    run(outcome(api->fetchPlanDetail(3)));
    Json plan = standin().requests(QStringLiteral("/api/v1/user/plan/fetch"));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0]["params"]["id"], "3");
}

// The five scripted entries become three domains: null and the empty entry are dropped,
// "gmail.com" gains an "@", "@qq.com" keeps its single one, and the number 5 is turned into "@5".
TEST_F(PanelApiTest, EmailWhitelistIsNormalisedAndCached) {
    standin().script(
        QStringLiteral("/api/v1/guest/comm/config"), 200,
        R"({"data":{"email_whitelist_suffix":["gmail.com",null,"","@qq.com",5],"is_email_verify":1}})");
    const GuestConfig first = run(api->fetchEmailWhitelistConfig());
    EXPECT_EQ(first.emailWhitelistSuffix,
              QList<QString>(
                  {QStringLiteral("@gmail.com"), QStringLiteral("@qq.com"), QStringLiteral("@5")}));
    EXPECT_TRUE(first.emailVerify);
    // The scripted answer has no such flag, and an absent flag reads as false.
    EXPECT_FALSE(first.inviteForce);
    // The second call must give an equal configuration from the client's own copy; the request
    // count on the next line stays at 1.
    EXPECT_EQ(run(api->fetchEmailWhitelistConfig()), first);
    EXPECT_EQ(standin().requests(QStringLiteral("/api/v1/guest/comm/config")).size(), 1u);
}

TEST(GuestConfigRead, OnlyTheInteger1SetsAFlagAndOnlyAListGivesDomains) {
    struct Case {
        const char *json;
        bool emailVerify;
        qsizetype domains;
    };
    const Case cases[] = {
        {R"({"is_email_verify":1,"email_whitelist_suffix":["a.b"]})", true, 1},
        {R"({"is_email_verify":1.0})", true, 0},
        {R"({"is_email_verify":"1","email_whitelist_suffix":"a.b"})", false, 0},
        {R"({"is_email_verify":true,"email_whitelist_suffix":null})", false, 0},
        {R"({"is_email_verify":2,"email_whitelist_suffix":[null,""]})", false, 0},
        {R"({})", false, 0},
    };
    for (const Case &c : cases) {
        const GuestConfig config = GuestConfig::readJson(Json::parse(c.json));
        EXPECT_EQ(config.emailVerify, c.emailVerify) << c.json;
        EXPECT_EQ(config.emailWhitelistSuffix.size(), c.domains) << c.json;
    }
}

TEST_F(PanelApiTest, ShopFlowAgainstTheStandin) {
    signIn();
    const PlanResponse plans = run(api->fetchPlans());
    // Asserted, not merely expected, because the next line indexes the list.
    ASSERT_EQ(plans.data.size(), 3);
    EXPECT_EQ(plans.data[0].monthPrice, 1990);
    const Plan detail = run(api->fetchPlanDetail(1));
    EXPECT_EQ(detail.name, QStringLiteral("标准套餐"));
    const Coupon coupon = run(api->checkCoupon("WELCOME20", 1));
    // The coupon takes 20% off: 1990 - 398 = 1592. The same two figures must come back in the
    // order below, so the client's calculation and the panel's are held to each other.
    EXPECT_EQ(coupon.calculateDiscountedPrice(1990), 1592);

    // The seeded order that waits for payment must go before a new one.
    const OrderResponse orders = run(api->fetchOrders());
    for (const Order &o : orders.data) {
        // Status 0 marks an order that is still waiting for payment; orders with another status
        // are left alone.
        if (o.status == 0) {
            EXPECT_TRUE(run(api->cancelOrder(o.tradeNo)));
        }
    }
    const QString created =
        run(outcome(api->createOrder(1, "month_price", QStringLiteral("WELCOME20"))));
    ASSERT_TRUE(created.startsWith(QStringLiteral("ok: "))) << created.toStdString();
    // Cuts the four characters "ok: " that outcome put in front, leaving the bare order number.
    // The assertion above makes sure they are there.
    const QString tradeNo = created.mid(4);
    const OrderDetail order = run(api->fetchOrderDetail(tradeNo));
    EXPECT_EQ(order.totalAmount, 1592);
    EXPECT_EQ(order.discountAmount, 398);
    EXPECT_EQ(run(api->fetchPaymentMethods()).size(), 3);
    // Type -1 here comes with an order that is already settled: the status check that follows
    // gives 3 with no step in between.
    const Json paid = run(api->submitPayment(tradeNo, 1));
    EXPECT_EQ(paid["type"], -1);
    EXPECT_EQ(run(api->checkOrderStatus(tradeNo)), 3);
    const Json checkout = standin().requests(QStringLiteral("/api/v1/user/order/checkout"));
    // Shows that changes carry the token just as reads do.
    EXPECT_EQ(checkout[0]["headers"]["Authorization"], toStd(*api->token()));
}

TEST_F(PanelApiTest, AccountAndSupportFlowAgainstTheStandin) {
    signIn();
    const UserInfoResponse info = run(api->fetchUserInfo());
    EXPECT_EQ(info.data.email, standin().demoEmail());
    const SubscribeResponse sub = run(api->fetchSubscribeInfo());
    EXPECT_EQ(sub.data.plan.id, 1);
    // A missing address becomes an empty text and fails the prefix check, where dereferencing an
    // absent value would be undefined.
    EXPECT_TRUE(sub.data.subscribeUrl.value_or(QString()).startsWith(standin().api() +
                                                                     "/client/subscribe?token="));
    EXPECT_EQ(run(api->fetchNotices()).size(), 5); // the seeded ones, hidden one included
    EXPECT_EQ(run(api->fetchTrafficLogs()).size(), 7);
    EXPECT_TRUE(run(api->transferCommission(1000)));
    // Fetched again after the transfer, so the 2000 is the commission that remains once 1000 has
    // been moved.
    EXPECT_EQ(run(api->fetchUserInfo()).data.commissionBalance, 2000);
    EXPECT_TRUE(run(api->redeemGiftCard("GIFT-2026-DEMO")));
    // The same code was redeemed one line earlier by the other route, so this refusal shows that a
    // code used through one route is spent for both.
    EXPECT_EQ(run(outcome(api->redeemXboardGiftCard("GIFT-2026-DEMO"))).toStdString(),
              "兑换礼品卡失败: 兑换码无效或已被使用");
    const InviteCodeResponse invites = run(api->fetchInviteCodes());
    EXPECT_EQ(invites.codes.size(), 1);
    run(api->createInviteCode());
    EXPECT_EQ(run(api->fetchInviteCodes()).codes.size(), 2);

    EXPECT_TRUE(run(api->createTicket("测试", 1, "内容")));
    const QList<Ticket> tickets = run(api->fetchTickets());
    // Taking the first element of an empty list is not allowed, so the test has to stop here if
    // there are no tickets.
    ASSERT_FALSE(tickets.isEmpty());
    const qint64 id = tickets.first().id;
    EXPECT_TRUE(run(api->replyTicket(id, "追加")));
    // Two messages: the text the ticket was opened with and the reply just added.
    EXPECT_EQ(run(api->fetchTicketDetail(id)).message->size(), 2);
    EXPECT_TRUE(run(api->closeTicket(id)));
    // Closing has to come last, because a closed ticket refuses further replies; the earlier reply
    // to the same ticket was accepted.
    EXPECT_EQ(run(outcome(api->replyTicket(id, "再追加"))).toStdString(),
              "回复工单失败: 工单已关闭，无法回复");
}

// --- time-outs and retries ---------------------------------------------------

class PanelRetryTest : public PanelApiTest {
protected:
    // Signs in while the default limits still hold, so the short ones set below cannot make the
    // sign-in itself time out.
    void SetUp() override {
        PanelApiTest::SetUp();
        signIn();
        // A read has no body, so on plain HTTP its whole wait is bounded by
        // the receive limit.
        HttpTimeouts t;
        t.connect = std::chrono::milliseconds(400);
        t.send = std::chrono::milliseconds(2000);
        t.receive = std::chrono::milliseconds(400);
        api->setTimeouts(t);
        // Replaces the base fixture's 5 ms: the three waits are now 20, 40 and 60 ms, 120 ms
        // together.
        api->setRetryUnit(std::chrono::milliseconds(20));
    }
};

TEST_F(PanelRetryTest, ReadThatTimesOutOnceGetsTheSecondAnswer) {
    standin().script(QStringLiteral("/api/v1/user/info"), 200, R"({"data":null,"message":"late"})",
                     1, 1200);
    const QString result = run(outcome(api->fetchUserInfo()));
    EXPECT_TRUE(result.startsWith(QStringLiteral("ok"))) << result.toStdString();
    EXPECT_EQ(standin().requests(QStringLiteral("/api/v1/user/info")).size(), 2u);
}

TEST_F(PanelRetryTest, ReadThatKeepsTimingOutIsSentFourTimesWithGrowingWaits) {
    // Four delayed answers, one for each send. With fewer, a later send would get the usual answer
    // and the operation would succeed.
    standin().script(QStringLiteral("/api/v1/user/info"), 200, "{}", 4, 1200);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(outcome(api->fetchUserInfo())), kTimedOut);
    // Four receive time-outs plus waits of 1, 2 and 3 units.
    EXPECT_GE(clock.elapsed(), (4 * 400 + (1 + 2 + 3) * 20) * 9 / 10);
    EXPECT_EQ(standin().requests(QStringLiteral("/api/v1/user/info")).size(), 4u);
}

// A status of 500 is still an answer, and answers are final. The script covers one request, so a
// second send would get the usual answer and turn the result into "ok".
TEST_F(PanelRetryTest, RefusedStatusIsNotRetried) {
    standin().script(QStringLiteral("/api/v1/user/info"), 500, "", 1);
    EXPECT_EQ(run(outcome(api->fetchUserInfo())).toStdString(),
              "获取用户信息失败: 服务器返回状态码 500");
    EXPECT_EQ(standin().requests(QStringLiteral("/api/v1/user/info")).size(), 1u);
}

// A time-out while waiting for the answer leaves it unknown whether the panel acted. Repeating a
// read is harmless, but repeating a change could open a second ticket or start a second payment,
// so the client reports the time-out after one send.
TEST_F(PanelRetryTest, ChangeThatMayHaveArrivedIsNotSentAgain) {
    // The panel takes the ticket but answers too late: one ticket, one send.
    standin().script(QStringLiteral("/api/v1/user/ticket/save"), 200, "", 1, 1200, true);
    EXPECT_EQ(run(outcome(api->createTicket("once", 0, "only once"))), kTimedOut);
    EXPECT_EQ(standin().requests(QStringLiteral("/api/v1/user/ticket/save")).size(), 1u);
    standin().script(QStringLiteral("/api/v1/user/order/checkout"), 200, "", 1, 1200);
    EXPECT_EQ(run(outcome(api->submitPayment("T1", 1))), kTimedOut);
    EXPECT_EQ(standin().requests(QStringLiteral("/api/v1/user/order/checkout")).size(), 1u);
}

TEST_F(PanelRetryTest, UnreachablePanelEndsInTheRetryTextOrTheOperationsOwn) {
    // The client keeps its token when the address changes, so the operations below get past the
    // sign-in check and fail on the connection.
    api->updateBaseUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(closedPort()));
    // The text counts retries, not sends: the first attempt plus three more makes four.
    EXPECT_EQ(runOp("fetchUserInfo").toStdString(), "获取用户信息失败: 请求失败，已重试3次");
    // Refused connections never reached the panel, so changes are retried too.
    EXPECT_EQ(runOp("createTicket").toStdString(), "创建工单失败: 请求失败，已重试3次");
    // createOrder and submitWithdraw replace the retry text with their own, whereas the two
    // operations above keep it behind their prefix.
    EXPECT_EQ(runOp("createOrder").toStdString(), "创建订单失败，请检查网络连接或稍后重试");
    EXPECT_EQ(runOp("submitWithdraw").toStdString(), "获取API请求失败,请检查余额信息!");
}

// Uses a bare client without the fixture, which would set an address. Both operations work without
// a token, so the missing host is what stops them.
TEST(PanelApiNoHost, OperationsFailWithTheirPrefixBeforeAHostIsKnown) {
    ApiService api;
    EXPECT_FALSE(api.baseUrl().has_value());
    EXPECT_EQ(run(outcome(api.fetchEmailWhitelistConfig())).toStdString(),
              "获取邮箱白名单配置失败: 尚未找到可用的服务器地址");
    EXPECT_EQ(run(outcome(api.login("a@b.c", "x"))).toStdString(),
              "登录失败: 尚未找到可用的服务器地址");
}

// Fetches the address the way another program would, with plain Qt networking and no Authorization
// header; the token in the address's query is what identifies the customer.
TEST_F(PanelApiTest, SubscriptionAddressServesAnEngineConfigurationWithItsHeaders) {
    signIn();
    const SubscribeResponse sub = run(api->fetchSubscribeInfo());
    // Guards the dereference two lines below.
    ASSERT_TRUE(sub.data.subscribeUrl.has_value());
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(*sub.data.subscribeUrl)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Waits here until the reply has finished, so the status, headers and body read below are
    // complete. The connection to quit is made beforehand, or the loop would have nothing to end
    // it.
    loop.exec();
    const QByteArray yaml = reply->readAll();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // A header that is absent reads as an empty byte array, so this also fails when the header is
    // missing.
    EXPECT_TRUE(reply->rawHeader("subscription-userinfo").startsWith("upload="));
    // The filename*=UTF-8'' form carries a percent-encoded name, which lets the header hold names
    // outside ASCII.
    EXPECT_TRUE(reply->rawHeader("content-disposition").contains("filename*=UTF-8''"));
    EXPECT_TRUE(yaml.contains("proxies:"));
    EXPECT_TRUE(yaml.contains("proxy-groups:"));
    // The caller owns the reply, and it goes before the manager declared above it is destroyed.
    delete reply;
}

namespace {
// A loopback port whose listen queue is full: new connections hang in their
// handshake, as with a panel that cannot be reached.
class Blackhole {
public:
    // Opens the listener, learns its port and then fills its queue. Nothing ever accepts a
    // connection, so the queue stays full for as long as the object lives, and it has to outlive
    // the requests aimed at it.
    Blackhole() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one when the socket is bound.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_listener, 0);
        // Writes the port actually chosen back into the address. The constructor needs it twice:
        // for port() and as the target of the fillers.
        socklen_t len = sizeof addr;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // A backlog of 0 can still let a connection or so through, so several are opened to use up
        // what room there is.
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, because a connect that meets the full queue would otherwise hold up
            // the constructor itself.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
            m_fillers.push_back(fd);
        }
    }
    // Closes the fillers and the listener, which gives the port back.
    ~Blackhole() {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::vector<int> m_fillers;
};
} // namespace

// Contrast with the late answers above: when the connection is never made, the request cannot have
// reached the panel, so repeating even a change is harmless. The reported text is the time-out,
// not the retry text that refused connections give.
TEST_F(PanelRetryTest, ConnectTimeOutMeansUnsentSoEvenChangesAreRetried) {
    Blackhole hole;
    HttpTimeouts t;
    t.connect = std::chrono::milliseconds(100);
    // A read has no body: on plain HTTP the receive limit bounds its wait.
    t.receive = std::chrono::milliseconds(100);
    api->setTimeouts(t);
    api->updateBaseUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(hole.port()));
    // Has to exist before the operations run. Nothing here records requests, so the log lines are
    // the evidence that both the read and the change went through their three retries.
    LogCapture log;
    EXPECT_EQ(runOp("fetchTickets"), kTimedOut);
    EXPECT_EQ(runOp("createTicket"), kTimedOut);
    EXPECT_TRUE(log.contains(QStringLiteral("请求失败，已重试3次: GET /user/ticket/fetch")));
    EXPECT_TRUE(log.contains(QStringLiteral("请求失败，已重试3次: POST /user/ticket/save")));
}

// Each round has two parts: answers that come too late, then connections that never open. In both,
// the time-out text must stand alone, without an operation's prefix, in the language loaded for
// that round.
TEST_F(PanelApiTest, ARequestThatRunsOutOfTimeSaysSoAloneInTheCustomersLanguage) {
    const struct {
        const char *locale;
        const char *timedOut;
    } languages[] = {
        {"zh_CN", "网络连接超时，请检查网络后重试"},
        {"en", "Network connection timed out, please check your network and try again"},
    };
    const QString login = QStringLiteral("/api/v1/passport/auth/login");
    const QString saveTicket = QStringLiteral("/api/v1/user/ticket/save");
    const EnglishAfterwards englishAfterwards;
    for (const auto &language : languages) {
        SCOPED_TRACE(language.locale);
        // The language is switched while the client exists, so the client has to look the text up
        // when it fails and not keep one from its creation.
        AppLocalizations::load(*LocaleId::fromString(QString::fromLatin1(language.locale)));
        const QString timedOut = QString::fromUtf8(language.timedOut);
        standin().reset();
        // The previous round left the client pointed at its full port with limits of zero. The
        // address and the default limits must be restored before signing in, or the second
        // language would fail at that step.
        api->updateBaseUrl(standin().api());
        api->setTimeouts(HttpTimeouts{});
        signIn();
        // Limits of no time at all run out at the next turn of the event loop.
        HttpTimeouts t;
        t.receive = std::chrono::milliseconds(0);
        api->setTimeouts(t);
        // With a unit of zero the retries follow one another without waiting, which keeps the loop
        // over the whole table short.
        api->setRetryUnit(std::chrono::milliseconds(0));

        // The panel answers after the receive limit: changes that may have
        // arrived, so not sent again.
        standin().script(login, 200, R"({"data":{"auth_data":"late"}})", 1, 1200);
        // The expected text has no "登录失败: " in front, although other login failures carry it.
        EXPECT_EQ(run(outcome(api->login(standin().demoEmail(), standin().demoPassword()))),
                  timedOut);
        standin().script(saveTicket, 200, "", 1, 1200, true);
        EXPECT_EQ(runOp("createTicket"), timedOut);
        EXPECT_EQ(standin().requests(saveTicket).size(), 1u);

        // No connection ever: every send of every operation runs out of its
        // connect limit, and the last one's time-out is what it reports, also
        // where the operation words its other client errors its own way.
        Blackhole hole;
        t.connect = std::chrono::milliseconds(0);
        api->setTimeouts(t);
        api->updateBaseUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(hole.port()));
        // The token from the sign-in is still held, since a failed login leaves it alone, so
        // operations that need one reach the network and do not stop at the sign-in check. The
        // guest configuration has not been fetched by this client either, so no cached copy can
        // answer in its place.
        for (const NamedOp &op : allOperations())
            EXPECT_EQ(run(op.op(*api)), timedOut) << op.name;
    }
}

namespace {
// A panel that reads each request whole and then drops the connection
// without answering; it counts what it received.
class ReadAndDropServer : public QObject {
public:
    ReadAndDropServer() {
        // No port is given, so a free one is chosen, and base() reads it back from the server.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Each connection has its own buffer, because requests arrive in pieces. The
                // buffer is tied to the socket's destruction, not to its disconnection, so it
                // outlives any handler that still refers to it.
                auto *buffer = new QByteArray;
                QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    readRequests(socket, *buffer);
                });
                // Deletion is put off to the event loop: closing the socket inside its own
                // readyRead handler can emit this signal while that handler is still running.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_server.serverPort());
    }
    const QList<QByteArray> &received() const { return m_received; }
    void clear() { m_received.clear(); }

private:
    // Called after each piece with everything received so far. It returns without effect until the
    // head and the declared body are complete, so a request is counted once and never in part.
    void readRequests(QTcpSocket *socket, QByteArray &buffer) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        // Stays 0 for a request without the header, such as a read, which is then complete as soon
        // as its head is.
        qsizetype length = 0;
        // Splitting at the line feed leaves a carriage return on each line, which is trimmed
        // before the number is read. Names are compared in lower case because header names ignore
        // case, and the 15 skipped characters are "content-length:".
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The 4 is the blank line's "\r\n\r\n". With the head ending at 200 and a body of 30,
        // nothing happens until 234 bytes have arrived.
        if (buffer.size() < end + 4 + length)
            return;
        // Keeps the method and the target and drops the protocol version, giving for example "POST
        // /api/v1/user/order/save".
        m_received.append(head.left(head.indexOf(' ')) + ' ' +
                          head.mid(head.indexOf(' ') + 1).split(' ').value(0));
        buffer.clear();
        // Closes without having written a byte, which the client sees as a connection lost after
        // sending.
        socket->close();
    }

    QTcpServer m_server;
    QList<QByteArray> m_received;
};
} // namespace

// The method decides: a POST may already have taken effect and is sent once, while any other
// request is expected exactly four times, the first send and three retries.
TEST_F(PanelApiTest, ADroppedConnectionSendsAChangeOnceAndAReadAtMostFourTimes) {
    signIn();
    ReadAndDropServer panel;
    api->updateBaseUrl(panel.base());
    for (const NamedOp &op : allOperations()) {
        SCOPED_TRACE(op.name);
        panel.clear();
        run(op.op(*api));
        // Stops at an operation that sent nothing, since the next line takes the first element. An
        // answer from the client's cache would end up here.
        ASSERT_FALSE(panel.received().isEmpty());
        const QByteArray first = panel.received().first();
        // Retries must repeat the same method and target, and an operation must not go on to a
        // different request after a failure.
        for (const QByteArray &request : panel.received())
            EXPECT_EQ(request, first);
        if (first.startsWith("POST"))
            EXPECT_EQ(panel.received().size(), 1) << first.toStdString();
        else
            EXPECT_EQ(panel.received().size(), 4) << first.toStdString();
    }
}

// The stand-in's registration keeps the rules its guest configuration serves,
// so the registration page meets the same refusals a real panel gives.
TEST_F(PanelApiTest, StandinRegistrationEnforcesTheGuestRules) {
    // Runs one registration with a fixed password, leaving the address, the code and the
    // invitation as the values that vary.
    const auto reg = [&](const QString &email, const QString &code, const QString &invite) {
        return run(outcome(api->registerAccount(email, code, invite, QStringLiteral("password1"))));
    };
    // Defaults: a code and an allowed domain are needed.
    EXPECT_EQ(reg(QStringLiteral("a@example.org"), QString(), QString()).toStdString(),
              "注册失败: 邮箱后缀不处于白名单中");
    // The code is refused at this point because none has been requested for the address; after
    // sendEmailVerify below, the same code is accepted.
    EXPECT_EQ(reg(QStringLiteral("a@gmail.com"), QStringLiteral("246810"), QString()).toStdString(),
              "注册失败: 邮箱验证码有误");
    ASSERT_EQ(run(outcome(api->sendEmailVerify(QStringLiteral("a@gmail.com")))), "ok");
    EXPECT_TRUE(reg(QStringLiteral("a@gmail.com"), QStringLiteral("246810"), QString())
                    .startsWith(QStringLiteral("ok")));

    // Rules set through the admin route are served and enforced.
    ASSERT_EQ(standin().setGuestRules(Json::parse(
                  R"({"is_email_verify":0,"is_invite_force":1,"email_whitelist_suffix":[]})")),
              200);
    api = std::make_unique<ApiService>(); // the guest configuration is kept per client
    api->updateBaseUrl(standin().api());
    const GuestConfig served = run(api->fetchEmailWhitelistConfig());
    EXPECT_FALSE(served.emailVerify);
    EXPECT_TRUE(served.inviteForce);
    // An empty list means that any domain is allowed, which is why the registrations below get as
    // far as the invitation check.
    EXPECT_TRUE(served.emailWhitelistSuffix.isEmpty());
    // The same address is used three times. The two refusals, one for a missing and one for an
    // unknown invitation, create no account, so the last attempt can still succeed.
    EXPECT_EQ(reg(QStringLiteral("b@any.net"), QString(), QString()).toStdString(),
              "注册失败: 必须使用邀请码才可以注册");
    EXPECT_EQ(reg(QStringLiteral("b@any.net"), QString(), QStringLiteral("NOPE")).toStdString(),
              "注册失败: 邀请码无效");
    EXPECT_TRUE(reg(QStringLiteral("b@any.net"), QString(), QStringLiteral("TWDEMO01"))
                    .startsWith(QStringLiteral("ok")));

    // Bad values are refused whole and change nothing.
    for (const char *bad : {R"({"is_email_verify":"1"})", R"({"is_invite_force":2})",
                            R"({"email_whitelist_suffix":"gmail.com"})",
                            R"({"email_whitelist_suffix":[""]})", R"([1])"})
        EXPECT_EQ(standin().setGuestRules(Json::parse(bad)), 400) << bad;
    api = std::make_unique<ApiService>();
    api->updateBaseUrl(standin().api());
    EXPECT_TRUE(run(api->fetchEmailWhitelistConfig()).inviteForce);

    // A reset restores the defaults.
    standin().reset();
    // Again a new client, for the same reason; the e-mail flag that was switched off above is back
    // on.
    api = std::make_unique<ApiService>();
    api->updateBaseUrl(standin().api());
    EXPECT_TRUE(run(api->fetchEmailWhitelistConfig()).emailVerify);
}
