// The Persian message table as the build generated it from app/l10n/intl:
// the rows whose wording is fixed, the script rules over every text, and the
// sentences that screens join from pieces.
#include "l10n_test_support.h"

#include "l10n/app_localizations.h"
#include "l10n/catalogue_index.h"
#include "l10n/locale_registry.h"
#include "l10n/message_table.h"

#include <QSet>

#include <algorithm>

using namespace tw;

namespace {

constexpr QChar kZwnj(0x200C);

QString utf8(const char *text) {
    return QString::fromUtf8(text);
}

const l10n::MessageTable &persian() {
    return *l10n::findExact("fa");
}
const l10n::MessageTable &english() {
    return *l10n::findExact("en");
}

// The text of a row; a message with an argument gets "7".
QString rowText(const l10n::MessageTable &table, const QString &key) {
    const l10n::Message *message = table.find(key);
    return message == nullptr ? QString() : message->apply({"7"});
}

void loadPersian() {
    AppLocalizations::load(LocaleId{"fa", {}, std::nullopt});
}

const QStringList kLanguageNames{"en", "fa", "ja", "ko", "ru", "vi", "zh_CN", "zh_TW"};

// Rows that may hold Latin letters: technical terms kept in Latin script.
const QSet<QString> kLatinRows{
    "action_tun", "allowLan", "allowLanDesc", "cannotConnectApiHost", "confirmLogout",
    "defaultNameserverDesc", "dnsDesc", "dnsMode", "downloadWebView2", "externalControllerDesc",
    "fakeipFilter", "fakeipRange", "fallbackDesc", "geodataLoader", "geodataLoaderDesc",
    "geoipCode", "hostsDesc", "importFromURL", "intranetIP", "ipcidr", "ipv6Desc",
    "keepAliveIntervalDesc", "loopbackDesc", "overrideDns", "overrideDnsDesc", "preferH3Desc",
    "profileUrlInvalidValidationDesc", "profileUrlNullValidationDesc", "respectRulesDesc",
    "statusDesc", "tcpConcurrent", "tcpConcurrentDesc", "testUrl", "tun", "urlDesc", "useHosts",
    "useSystemHosts", "webView2NotInstalled", "webView2NotInstalledDesc", "scancodetopay",
    // and the rows that are not translations
    "en", "fa", "ja", "ko", "ru", "vi", "zh_CN", "zh_TW", "url", "desc"};

bool isDirectionControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Any letter of the Latin script, accented ones included.
bool isLatinLetter(QChar c) {
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

} // namespace

TEST_F(L10nTest, PersianTableHoldsTheEnglishKeysLessThePasswordMismatch) {
    QStringList expected = english().keys();
    expected.removeOne("twoInputPasswordNotMatch");
    EXPECT_EQ(persian().localeName(), "fa");
    EXPECT_EQ(persian().keys().size(), 578);
    EXPECT_EQ(persian().keys(), expected);
    EXPECT_FALSE(persian().contains("twoInputPasswordNotMatch"));
    EXPECT_EQ(&persian(), l10n::findExact("fa"));
}

TEST_F(L10nTest, PersianLoadsUnderItsOwnNameAndFromTheSystemLocale) {
    // fa_IR is what Windows reports for Persian; its short form finds the table.
    const std::pair<LocaleId, QString> cases[] = {
        {LocaleId{"fa", {}, std::nullopt}, "fa"},
        {LocaleId{"fa", {}, "IR"}, "fa_IR"},
    };
    for (const auto &[locale, currentName] : cases) {
        SCOPED_TRACE(currentName.toStdString());
        l10n::MessageLookup::instance().resetForTesting();
        AppLocalizations::load(locale);
        EXPECT_EQ(currentLocaleName(), currentName);
        EXPECT_EQ(l10n::MessageLookup::instance().registeredNames(), QStringList{"fa"});
        EXPECT_EQ(l10n::MessageLookup::instance().currentTable(), &persian());
        EXPECT_EQ(appLocalizations().unknownPlan(), utf8("طرح نامعلوم"));
    }
}

TEST_F(L10nTest, PersianFixedRowsReadExactly) {
    struct Row {
        const char *key;
        const char *text;
    };
    const Row rows[] = {
        // Language names and url: the same in every table.
        {"en", "English"},
        {"fa", "فارسی"},
        {"ja", "日本語"},
        {"ko", "한국인"},
        {"ru", "Русский"},
        {"vi", "Tiếng Việt"},
        {"zh_CN", "中文简体"},
        {"zh_TW", "中文繁體"},
        {"url", "URL"},
        // The two pieces around the number of remaining days.
        {"remainingDaysPrefix", "باقی\u200Cمانده"},
        {"remainingDaysSuffix", "روز، تمدید کنید"},
        // Rows with Latin terms.
        {"action_tun", "کارت مجازی"},
        {"allowLan", "پراکسی محلی"},
        {"allowLanDesc", "دسترسی از شبکه محلی"},
        {"cannotConnectApiHost", "اتصال به API ناموفق"},
        {"confirmLogout", "تأیید"},
        {"defaultNameserverDesc", "رفع DNS"},
        {"dnsDesc", "به\u200Cروزرسانی DNS"},
        {"dnsMode", "حالت DNS"},
        {"downloadWebView2", "دانلود WebView2"},
        {"externalControllerDesc", "کنترل Clash از پورت 9090"},
        {"fakeipFilter", "فیلتر FakeIP"},
        {"fakeipRange", "محدوده FakeIP"},
        {"fallbackDesc", "استفاده از DNS خارجی"},
        {"geodataLoader", "حالت کم\u200Cحافظه Geo"},
        {"geodataLoaderDesc", "لودر کم\u200Cحافظه Geo"},
        {"geoipCode", "کد GeoIP"},
        {"hostsDesc", "افزودن Hosts"},
        {"importFromURL", "وارد کردن از URL"},
        {"intranetIP", "آی\u200Cپی شبکه"},
        {"ipcidr", "IP/ماسک"},
        {"ipv6Desc", "دریافت ترافیک IPv6"},
        {"keepAliveIntervalDesc", "فاصله فعالیت TCP"},
        {"loopbackDesc", "باز کردن قفل UWP"},
        {"overrideDns", "بازنویسی DNS"},
        {"overrideDnsDesc", "پوشش DNS پروفایل"},
        {"preferH3Desc", "اولویت HTTP/3 برای DOH"},
        {"profileUrlInvalidValidationDesc", "URL معتبر وارد کنید"},
        {"profileUrlNullValidationDesc", "URL پروفایل وارد کنید"},
        {"respectRulesDesc", "DNS با قوانین، نیاز به تنظیمات"},
        {"statusDesc", "غیرفعال=استفاده از DNS سیستم"},
        {"tcpConcurrent", "TCP همزمان"},
        {"tcpConcurrentDesc", "اجازه TCP همزمان"},
        {"testUrl", "لینک تست"},
        {"tun", "کارت مجازی"},
        {"urlDesc", "دریافت پروفایل از URL"},
        {"useHosts", "استفاده از Hosts"},
        {"useSystemHosts", "Hosts سیستم"},
        {"webView2NotInstalled", "WebView2 نصب نشده است"},
        {"webView2NotInstalledDesc",
         "سیستم شما فاقد Microsoft WebView2 Runtime است که برای اجرای ویژگی چت پشتیبانی ضروری "
         "است."},
        {"scancodetopay", "پس از اسکن کد QR، \"من پرداخت کردم\" را کلیک کنید"},
        // Rows whose form differs from the English one.
        {"paymentInstructions1", "پرداخت در 30 دقیقه"},
        {"paymentInstructions2", "پرداخت موفق=سرویس فعال"},
        {"paymentInstructions3", "مشکل پرداخت؟ تماس با پشتیبانی"},
        {"forgotPassword", "رمز فراموش شد؟"},
        {"resetTip", "بازنشانی شود؟"},
        {"cancelOrderConfirm", "تأیید لغو سفارش؟"},
        {"doYouWantToPass", "عبور کنید؟"},
        {"redirectingToPayment", "هدایت به پرداخت..."},
        {"paymentConfirmDescription", "منتظر پرداخت، دوباره کلیک کنید"},
        // Arabic yeh and kaf, unlike every other row.
        {"ticketTitle", "عنوان ت\u064A\u0643ت"},
    };
    for (const Row &row : rows) {
        const l10n::Message *message = persian().find(row.key);
        ASSERT_NE(message, nullptr) << row.key;
        EXPECT_FALSE(message->takesArguments()) << row.key;
        EXPECT_EQ(message->apply(), utf8(row.text)) << row.key;
    }
}

TEST_F(L10nTest, PersianTextsFollowTheScriptRules) {
    for (const QString &key : persian().keys()) {
        SCOPED_TRACE(key.toStdString());
        const l10n::Message *message = persian().find(key);
        ASSERT_NE(message, nullptr);
        // The keys that take a count or an address, as in English.
        EXPECT_EQ(message->takesArguments(), english().find(key)->takesArguments());
        const QString text = rowText(persian(), key);

        ASSERT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.front().isSpace()) << "starts with a blank";
        EXPECT_FALSE(text.back().isSpace()) << "ends with a blank";
        EXPECT_FALSE(text.contains('{') || text.contains('}')) << "a placeholder is left";
        EXPECT_FALSE(text.contains('%') || text.contains('$'));
        if (!kLanguageNames.contains(key) && key != u"url") {
            EXPECT_NE(text, rowText(english(), key)) << "reads as the English text";
        }
        if (!kLatinRows.contains(key)) {
            EXPECT_FALSE(std::any_of(text.begin(), text.end(), isLatinLetter)) << "Latin letters";
        }
        if (kLanguageNames.contains(key))
            continue;

        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            EXPECT_FALSE(isDirectionControl(c)) << "direction control at " << i;
            EXPECT_FALSE((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9))
                << "Arabic-Indic digit at " << i;
            // Persian punctuation, not the ASCII comma and question mark.
            EXPECT_FALSE(c == u',' || c == u'?') << "ASCII punctuation at " << i;
            if (key != u"ticketTitle") {
                EXPECT_FALSE(c == 0x064A || c == 0x0643) << "Arabic yeh or kaf at " << i;
            }
            if (c == kZwnj) {
                // Between two letters of a word: never at an end, never beside a blank.
                const bool inWord = i > 0 && i + 1 < text.size() && text[i - 1].isLetter() &&
                                    text[i + 1].isLetter();
                EXPECT_TRUE(inWord) << "zero-width non-joiner out of a word at " << i;
            }
        }
    }
    EXPECT_EQ(rowText(persian(), "ticketTitle").count(QChar(0x064A)), 1);
    EXPECT_EQ(rowText(persian(), "ticketTitle").count(QChar(0x0643)), 1);
}

TEST_F(L10nTest, PersianJoinedSentencesPutBlanksWhereThePiecesHaveThem) {
    loadPersian();
    const AppLocalizations &t = appLocalizations();
    const QString resetPrefix = utf8("ترافیک در ");
    const QString resetSuffix = utf8(" روز دیگر بازنشانی می\u200Cشود");
    for (int days : {0, 1, 7, 30, 365}) {
        const QString number = QString::number(days);
        const QString text = t.trafficResetDate(days);
        EXPECT_EQ(text, resetPrefix + number + resetSuffix) << days;
        // A blank on each side of the number.
        const qsizetype at = text.indexOf(number);
        EXPECT_EQ(text.mid(at - 1, number.size() + 2), ' ' + number + ' ') << days;
    }

    // The pieces stand without blanks; the dashboard card's whole sentence sets
    // the number apart from the words on both sides.
    EXPECT_EQ(t.remainingDaysPrefix() + "12" + t.remainingDaysSuffix(),
              utf8("باقی\u200Cمانده12روز، تمدید کنید"));
    EXPECT_EQ(t.remainingDays(12), utf8("باقی\u200Cمانده 12 روز، تمدید کنید"));

    // The QR hint quotes the button label in plain double quotes.
    EXPECT_EQ(t.iHavePaid(), utf8("من پرداخت کردم"));
    EXPECT_EQ(t.scancodetopay(),
              utf8("پس از اسکن کد QR، ") + '"' + t.iHavePaid() + '"' + utf8(" را کلیک کنید"));
    EXPECT_EQ(t.scancodetopay().count('"'), 2);
}

TEST_F(L10nTest, PersianChosenShowsPersianTextsAndTheEnglishPasswordMismatch) {
    loadPersian();
    const AppLocalizations &t = appLocalizations();
    EXPECT_EQ(t.twoInputPasswordNotMatch(), "Two input passwords do not match");
    EXPECT_EQ(t.text("twoInputPasswordNotMatch"), "Two input passwords do not match");
    for (const l10n::TextAccessor &accessor : l10n::textAccessors()) {
        const QString key = QStringView(accessor.key).toString();
        if (key == u"twoInputPasswordNotMatch")
            continue;
        EXPECT_EQ((t.*accessor.get)(), persian().find(key)->apply()) << key.toStdString();
    }
    // Keys formed at run time read the Persian table as well.
    EXPECT_EQ(t.text("action_tun"), utf8("کارت مجازی"));
    EXPECT_EQ(t.text("rule"), rowText(persian(), "rule"));
}
