// The simplified (zh_CN) and traditional (zh_TW) Chinese message tables as the
// build generated them from app/l10n/intl: the rows whose wording is fixed, the
// keys each table holds, the texts the screens join from pieces, and the
// characters of the traditional table.
#include "l10n_test_support.h"

#include "l10n/app_localizations.h"
#include "l10n/catalogue_index.h"
#include "l10n/locale_registry.h"
#include "l10n/message_table.h"

#include <QFile>
#include <QSet>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <string>

using namespace tw;

namespace {

struct Row {
    const char *key;
    const char *zhCN;
    const char *zhTW;
};

// Rows whose wording is fixed: the language names, the pieces that screens join,
// the engine and runtime names, and the register of connection, plan, payment,
// order and account texts.
const Row kFixedRows[] = {
    {"en", "English", "English"},
    {"fa", "فارسی", "فارسی"},
    {"ja", "日本語", "日本語"},
    {"ko", "한국인", "한국인"},
    {"ru", "Русский", "Русский"},
    {"vi", "Tiếng Việt", "Tiếng Việt"},
    {"zh_CN", "中文简体", "中文简体"},
    {"zh_TW", "中文繁體", "中文繁體"},
    {"url", "URL", "URL"},
    {"remainingDaysPrefix", " 剩余", " 剩餘"},
    {"remainingDaysSuffix", " 天，立即续费", " 天，立即續費"},
    {"createTime", "创建时间:", "創建時間:"},
    {"paidTime", "支付时间:", "支付時間:"},
    {"failedGetPaymentMethod", "获取支付方式失败:", "獲取支付方式失敗:"},
    {"openPaymentPageFailed", "无法打开支付页面:", "無法打開支付頁面:"},
    {"checkOrderStatusFailed", "检查订单状态失败:", "檢查訂單狀態失敗:"},
    {"failedGetOrderInfo", "获取订单数据失败:", "獲取訂單數據失敗:"},
    {"iHavePaid", "我已支付", "我已支付"},
    {"continueCancel", "继续取消", "繼續取消"},
    {"renewSubscription", "更新节点", "更新節點"},
    {"tun", "虚拟网卡", "虛擬網卡"},
    {"action_tun", "虚拟网卡", "虛擬網卡"},
    {"stop", "暂停", "暫停"},
    {"fallback", "Fallback", "Fallback"},
    {"compatibleDesc", "开启将失去部分应用能力，获得全量的Clash的支持",
     "開啟將失去部分應用能力，獲得全量的Clash的支持"},
    {"externalControllerDesc", "开启后将可以通过9090端口控制Clash内核",
     "開啟後將可以通過9090端口控制Clash內核"},
    {"proxyPortDesc", "设置Clash监听端口", "設置Clash監聽端口"},
    {"respectRulesDesc", "DNS连接跟随rules,需配置proxy-server-nameserver",
     "DNS連接跟隨rules,需配置proxy-server-nameserver"},
    {"downloadWebView2", "下载 WebView2", "下載 WebView2"},
    {"webView2NotInstalledDesc",
     "您的系统缺少 Microsoft WebView2 运行时，这是运行客服聊天功能所必需的。",
     "您的系統缺少 Microsoft WebView2 運行時，這是運行客服聊天功能所必需的。"},
    {"paymentConfirmDescription",
     "请确认支付详情。如果您已完成支付，请点击\"我已支付\"；如果尚未支付或需要取消，请点击\"取消订"
     "单\"",
     "請確認支付詳情。如果您已完成支付，請點擊\"我已支付\"；如果尚未支付或需要取消，請點擊\"取消訂"
     "單\""},
    {"connecting", "正在连接加速网络...", "正在連接加速網絡..."},
    {"disconnecting", "正在断开加速...", "正在斷開加速..."},
    {"profileHasUpdate", "配置文件已经修改,是否关闭自动更新 ",
     "配置文件已經修改,是否關閉自動更新 "},
    {"stopVpn", "正在停止VPN...", "正在停止VPN..."},
    {"orderCanceled", "订单已取消", "訂單已取消"},
    {"disconnect", "断开连接", "斷開連接"},
    {"openConnect", "开启连接", "開啟連接"},
    {"startVpn", "正在启动VPN...", "正在啟動VPN..."},
    {"plans", "套餐", "套餐"},
    {"buyPlan", "购买套餐", "購買套餐"},
    {"buyNow", "立即购买", "立即購買"},
    {"noPlan", "您当前没有有效的套餐，请购买后使用", "您當前沒有有效的套餐，請購買後使用"},
    {"planExpired", "您的套餐已过期，请续费后使用", "您的套餐已過期，請續費後使用"},
    {"monthPrice", "月付", "月付"},
    {"quarterPrice", "季付", "季付"},
    {"halfYearPrice", "半年付", "半年付"},
    {"yearPrice", "年付", "年付"},
    {"twoYearPrice", "两年付", "兩年付"},
    {"threeYearPrice", "三年付", "三年付"},
    {"oneTimePrice", "一次性", "一次性"},
    {"resetPrice", "重置包", "重置包"},
    {"pay", "支付", "支付"},
    {"immediatelyPay", "立即支付", "立即支付"},
    {"waitingPayment", "待支付", "待支付"},
    {"orders", "订单记录", "訂單記錄"},
    {"orderDetail", "订单详情", "訂單詳情"},
    {"tradeNo", "订单号", "訂單號"},
    {"HistoryDoc", "我的购买记录", "我的購買記錄"},
    {"login", "登录", "登錄"},
    {"logout", "退出登录", "退出登錄"},
    {"register", "注册", "註冊"},
};

// Rows that the traditional table words its own way, not only in other characters.
const Row kDifferenceRows[] = {
    {"PleasebuyPlan", "请购买套餐", "請購買訂閱"},
    {"addressHelp", "WebDAV服务器地址", "WebDAV伺服器地址"},
    {"allowLan", "局域网代理", "區域網代理"},
    {"allowLanDesc", "允许通过局域网访问代理", "允許通過區域網訪問代理"},
    {"buySuccess", "购买成功，请等待套餐更新", "購買成功，請等待訂閱更新"},
    {"campusmodeoff", "校园网模式已关闭，正在重启服务...", "校園網模式已關閉，正在重新啟動服務..."},
    {"campusnetworklaunched", "校园网模式已启用，正在重启服务...",
     "校園網模式已啟用，正在重新啟動服務..."},
    {"defaultText", "默认", "預設"},
    {"intranetIP", "局域网IP", "區域網IP"},
    {"invalidSubscription", "节点无效", "訂閱無效"},
    {"loadingServerConnection", "正在检查服务器连接...", "正在檢查伺服器連接..."},
    {"nullProfileDesc", "没有配置文件,请先添加配置文件", "沒有配置文件，請先添加配置文件"},
    {"paymentSuccess", "支付成功，请等待套餐更新", "支付成功，請等待訂閱更新"},
    {"pleasenote",
     "请注意:如果你是校园网,节点全部超时的情况下，请开启此功能。如不是校园网请勿开启！",
     "請注意:如果您使用的是校園網，且所有節點均超時，請開啟此功能。如非校園網，請勿開啟！"},
    {"scancodetopay", "扫码支付后，请点击'我已支付'按钮", "掃碼付款後，請點擊'我已付款'按鈕"},
    {"stackMode", "栈模式", "堆疊模式"},
    {"subscriptionInfo", "套餐信息", "訂閱信息"},
    {"thinkAgain", "取消支付", "取消訂單"},
    {"updateNodeSubscription", "正在更新节点...", "正在更新節點信息..."},
    {"updateNodeSubscriptionSuccess", "节点更新成功", "節點信息更新成功"},
};

const char *const kLocales[] = {"zh_CN", "zh_TW"};

QString utf8(const char *text) {
    return QString::fromUtf8(text);
}

QString textOf(const Row &row, const QString &locale) {
    return utf8(locale == "zh_CN" ? row.zhCN : row.zhTW);
}

void load(const QString &locale) {
    AppLocalizations::load(*LocaleId::fromString(locale));
}

const l10n::MessageTable &table(const QString &locale) {
    const l10n::MessageTable *found = l10n::findExact(locale);
    if (!found)
        throw std::runtime_error("the program carries no table " + locale.toStdString());
    return *found;
}

// The key list the Chinese tables are built on, in its order.
QStringList furtherKeys() {
    QFile file(TW_L10N_FURTHER_KEYS_PATH);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList keys;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            keys << line.section(' ', 0, 0, QString::SectionSkipEmpty);
    }
    return keys;
}

// The pieces of a text that stand between pairs of the quote character.
QStringList quoted(const QString &text, QChar quote) {
    const QStringList parts = text.split(quote);
    QStringList out;
    for (qsizetype i = 1; i < parts.size(); i += 2)
        out << parts[i];
    return out;
}

} // namespace

TEST_F(L10nTest, ChineseRowsWithFixedWordingReadAsGiven) {
    for (const QString locale : kLocales) {
        SCOPED_TRACE(locale.toStdString());
        load(locale);
        for (const std::span<const Row> rows :
             {std::span<const Row>(kFixedRows), std::span<const Row>(kDifferenceRows)})
            for (const Row &row : rows)
                EXPECT_EQ(appLocalizations().text(row.key), textOf(row, locale)) << row.key;
        // Accessors give the same rows.
        const AppLocalizations &t = appLocalizations();
        EXPECT_EQ(t.thinkAgain(), locale == "zh_CN" ? utf8("取消支付") : utf8("取消訂單"));
        EXPECT_EQ(t.defaultText(), locale == "zh_CN" ? utf8("默认") : utf8("預設"));
        EXPECT_EQ(t.register_(), locale == "zh_CN" ? utf8("注册") : utf8("註冊"));
    }
}

TEST_F(L10nTest, ChineseTablesHoldExactlyTheFurtherKeysAndAnswerFromThemselves) {
    const QStringList keys = furtherKeys();
    ASSERT_EQ(keys.size(), 738);
    for (const QString locale : kLocales) {
        SCOPED_TRACE(locale.toStdString());
        const l10n::MessageTable &own = table(locale);
        EXPECT_EQ(own.localeName(), locale);
        EXPECT_EQ(own.keys(), keys);
        EXPECT_FALSE(own.contains("twoInputPasswordNotMatch"));

        load(locale);
        ASSERT_EQ(l10n::MessageLookup::instance().currentTable(), &own);
        for (const QString &key : keys) {
            const l10n::Message *message = own.find(key);
            ASSERT_NE(message, nullptr) << key.toStdString();
            if (message->takesArguments())
                continue; // the counted texts, the link question, settingsSaveFailed
            const QString text = appLocalizations().text(key);
            EXPECT_EQ(text, message->apply()) << key.toStdString();
            EXPECT_FALSE(text.isEmpty()) << key.toStdString();
            EXPECT_FALSE(text.contains('%') || text.contains('$') || text.contains('{'))
                << key.toStdString();
        }
        // Every accessor reaches the table, except the one key it lacks.
        for (const l10n::TextAccessor &accessor : l10n::textAccessors()) {
            const QString key = QStringView(accessor.key).toString();
            const QString text = (appLocalizations().*accessor.get)();
            if (key == "twoInputPasswordNotMatch")
                continue;
            EXPECT_EQ(text, own.find(key)->apply()) << key.toStdString();
        }
    }
}

TEST_F(L10nTest, ChineseTextsJoinedAsTheScreensJoinThem) {
    struct Case {
        const char *locale;
        int days;
        const char *resetDate; // trafficResetDate(days)
        const char *renewal;   // remainingDays(days)
    };
    const Case cases[] = {
        {"zh_CN", 0, "已用流量将在0日后重置", "剩余0天，立即续费"},
        {"zh_CN", 7, "已用流量将在7日后重置", "剩余7天，立即续费"},
        {"zh_CN", 12, "已用流量将在12日后重置", "剩余12天，立即续费"},
        {"zh_TW", 7, "已用流量將在7日後重置", "剩餘7天，立即續費"},
        {"zh_TW", 15, "已用流量將在15日後重置", "剩餘15天，立即續費"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.days));
        load(c.locale);
        const AppLocalizations &t = appLocalizations();
        EXPECT_EQ(t.trafficResetDate(c.days), utf8(c.resetDate));
        EXPECT_EQ(t.remainingDays(c.days), utf8(c.renewal));
        EXPECT_EQ(t.addProfileFromLink("a"), c.locale == std::string("zh_CN")
                                                 ? utf8("是否从 a 添加配置文件？")
                                                 : utf8("是否從 a 添加配置文件？"));
        // The order list puts the date right after the label.
        EXPECT_FALSE(t.createTime().endsWith(' '));
        EXPECT_FALSE(t.paidTime().endsWith(' '));
    }

    // Texts that quote a button name it by its label. Two texts name a button in
    // other words (the zh_CN cancel quote, the zh_TW paid quote); those rows are
    // pinned as they are above.
    load("zh_CN");
    EXPECT_EQ(quoted(appLocalizations().scancodetopay(), '\''),
              QStringList{appLocalizations().iHavePaid()});
    EXPECT_EQ(quoted(appLocalizations().paymentConfirmDescription(), '"').value(0),
              appLocalizations().iHavePaid());
    load("zh_TW");
    EXPECT_EQ(quoted(appLocalizations().paymentConfirmDescription(), '"'),
              (QStringList{appLocalizations().iHavePaid(), appLocalizations().thinkAgain()}));
}

TEST_F(L10nTest, ChineseLocalesShowTheEnglishPasswordMismatch) {
    for (const QString locale : kLocales) {
        SCOPED_TRACE(locale.toStdString());
        load(locale);
        EXPECT_EQ(appLocalizations().twoInputPasswordNotMatch(),
                  "Two input passwords do not match");
        EXPECT_EQ(appLocalizations().text("twoInputPasswordNotMatch"),
                  "Two input passwords do not match");
    }
}

// ICU's simplified-to-traditional transliterator leaves traditional characters
// alone, so any character it changes in a zh_TW row is one the simplified script
// alone uses. The language names and the rows worded separately are exempt.
TEST_F(L10nTest, TraditionalRowsHoldNoSimplifiedCharacters) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> toTraditional(
        icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    // Characters Taiwan writes as they are, which ICU still maps to a variant
    // (佣金, commission).
    const QString sharedByBoth = utf8("佣");

    QSet<QString> exempt;
    for (const Row &row : kDifferenceRows)
        exempt << row.key;
    for (const QString &name : l10n::deferredLibraries())
        exempt << name;

    const l10n::MessageTable &traditional = table("zh_TW");
    for (const QString &key : traditional.keys()) {
        if (exempt.contains(key))
            continue;
        const QString text = traditional.find(key)->apply({"0"});
        for (const QChar c : text) {
            if (c.unicode() < 0x3400 || sharedByBoth.contains(c))
                continue;
            icu::UnicodeString converted(static_cast<UChar>(c.unicode()));
            toTraditional->transliterate(converted);
            std::string original, traditionalForm;
            icu::UnicodeString(static_cast<UChar>(c.unicode())).toUTF8String(original);
            converted.toUTF8String(traditionalForm);
            EXPECT_EQ(traditionalForm, original) << key.toStdString();
        }
    }
}
