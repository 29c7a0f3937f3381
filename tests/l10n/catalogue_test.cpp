// The English catalogue as the build generated it from app/l10n/intl.
#include "l10n_test_support.h"

#include "l10n/app_localizations.h"
#include "l10n/catalogue_index.h"
#include "l10n/locale_registry.h"
#include "l10n/message_table.h"

using namespace tw;

namespace {

// The result is dereferenced directly, so these tests rely on the build having generated a table
// named exactly "en".
const l10n::MessageTable &english() {
    return *l10n::findExact("en");
}

// Keys looked up by name while the program runs. They must be in the table but have no accessor of
// their own, which the accessor test checks; a key that gains an accessor has to leave this list.
const QStringList kRunTimeKeys{"action_mode",      "action_proxy",  "action_start",
                               "action_tun",       "action_view",   "connections",
                               "connectionsDesc",  "dashboard",     "direct",
                               "global",           "logs",          "logsDesc",
                               "profiles",         "requests",      "requestsDesc",
                               "resources",        "resourcesDesc", "routeMode_bypassPrivate",
                               "routeMode_config", "rule"};

} // namespace

TEST_F(L10nTest, EnglishTableHoldsEveryKeyInCharacterOrder) {
    const QStringList keys = english().keys();
    // An exact count, so adding or removing a message means changing it, along with the 530 below
    // if the message has a plain accessor.
    EXPECT_EQ(keys.size(), 579);
    EXPECT_EQ(keys.first(), "PleasebuyPlan");
    EXPECT_EQ(keys.last(), "zh_TW");
    // Strictly less, so duplicates fail as well. The order is by character code, which puts
    // capitals first: 'P' is 80 and 'a' is 97, so "PleasebuyPlan" leads.
    for (qsizetype i = 1; i < keys.size(); ++i)
        EXPECT_LT(keys[i - 1], keys[i]);
    for (const QString &key : kRunTimeKeys)
        EXPECT_TRUE(english().contains(key)) << key.toStdString();
    EXPECT_TRUE(english().contains("twoInputPasswordNotMatch"));
}

TEST_F(L10nTest, EveryAccessorGivesTheEnglishTableTextWithAndWithoutTheTable) {
    const auto accessors = l10n::textAccessors();
    // Fewer than the keys in the table: the run-time keys have no accessor, and texts that take a
    // value, such as trafficResetDate, do not fit this signature without arguments.
    EXPECT_EQ(accessors.size(), 530u);
    // The first pass reads before this test has loaded any locale, the second after loading en_US.
    // Both must give the table's text, so an accessor's own English cannot drift from the
    // catalogue.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            AppLocalizations::load(LocaleId{"en", {}, "US"});
        for (const l10n::TextAccessor &accessor : accessors) {
            const QString key = QStringView(accessor.key).toString();
            const l10n::Message *message = english().find(key);
            ASSERT_NE(message, nullptr) << key.toStdString();
            // The accessor is a pointer to a member function, called on whichever localizations
            // are current in this pass.
            const QString text = (appLocalizations().*accessor.get)();
            EXPECT_EQ(text, message->apply()) << key.toStdString();
            EXPECT_FALSE(text.isEmpty()) << key.toStdString();
            EXPECT_FALSE(kRunTimeKeys.contains(key)) << key.toStdString();
        }
    }
}

TEST_F(L10nTest, TextsStandAsTheyAre) {
    AppLocalizations::load(LocaleId{"en", {}, std::nullopt});
    const AppLocalizations &t = appLocalizations();
    // Blanks at either end belong to the text.
    EXPECT_EQ(t.ago(), " Ago");
    // Joined without adding blanks: the prefix has to end in one and the suffix begin with one, or
    // the number would stick to the words.
    EXPECT_EQ(t.remainingDaysPrefix() + "3" + t.remainingDaysSuffix(),
              "Remaining 3 days, renew now");
    // This text ends in a blank after the colon and the next one does not; the difference is part
    // of the catalogue, so a caller that appends a reason has to know which it has.
    EXPECT_EQ(t.checkOrderStatusFailed(), "Failed to check order status: ");
    EXPECT_EQ(t.openPaymentPageFailed(), "Failed to open payment page:");
    // Quotes inside a text.
    EXPECT_EQ(t.scancodetopay(), "After scanning the QR code, click \"I have paid\"");
    EXPECT_EQ(t.paymentConfirmDescription(),
              "Order to be paid, please complete the payment and click 'I have paid' again");
    // The odd keys, spelled as they are.
    EXPECT_EQ(t.tip(), "tip");
    EXPECT_EQ(t.lodingFailed(), "Loading failed");
    EXPECT_EQ(t.PleasebuyPlan(), "Please buy a plan");
    // Keys that are C++ keywords.
    EXPECT_EQ(t.auto_(), "Auto");
    EXPECT_EQ(t.delete_(), "Delete");
    EXPECT_EQ(t.register_(), "Register");
    // Language names in their own script.
    EXPECT_EQ(t.en(), "English");
    EXPECT_EQ(t.fa(), QString::fromUtf8("فارسی"));
    EXPECT_EQ(t.ja(), QString::fromUtf8("日本語"));
    EXPECT_EQ(t.ko(), QString::fromUtf8("한국인"));
    EXPECT_EQ(t.ru(), QString::fromUtf8("Русский"));
    EXPECT_EQ(t.vi(), QString::fromUtf8("Tiếng Việt"));
    EXPECT_EQ(t.zh_CN(), QString::fromUtf8("中文简体"));
    EXPECT_EQ(t.zh_TW(), QString::fromUtf8("中文繁體"));
    EXPECT_EQ(t.infiniteTime(), "Long term effective");
    EXPECT_EQ(t.twoInputPasswordNotMatch(), "Two input passwords do not match");
}

TEST_F(L10nTest, ARefusedSettingsSaveSaysWhyInEveryLanguage) {
    // The reason is the system's own text, placed as each language orders it.
    const std::pair<const char *, const char *> cases[] = {
        {"en", "Settings could not be saved: No space left on device"},
        {"fa", "تنظیمات ذخیره نشد: No space left on device"},
        {"ja", "設定を保存できませんでした: No space left on device"},
        {"ko", "설정을 저장하지 못했습니다: No space left on device"},
        {"ru", "Не удалось сохранить настройки: No space left on device"},
        {"vi", "Không thể lưu cài đặt: No space left on device"},
        {"zh_CN", "设置保存失败：No space left on device"},
        {"zh_TW", "設置保存失敗：No space left on device"},
    };
    for (const auto &[locale, expected] : cases) {
        // fromString gives an optional that is dereferenced here, so each name in the list must be
        // one it can parse, including those with a region such as zh_CN.
        AppLocalizations::load(*LocaleId::fromString(QString::fromLatin1(locale)));
        EXPECT_EQ(appLocalizations().settingsSaveFailed(QStringLiteral("No space left on device")),
                  QString::fromUtf8(expected))
            << locale;
    }
}

TEST_F(L10nTest, TrafficResetDate) {
    // As above, once before this test loads a locale and once after, so the plural choice must
    // also work without a loaded table.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            AppLocalizations::load(LocaleId{"en", {}, std::nullopt});
        EXPECT_EQ(appLocalizations().trafficResetDate(5), "Traffic will reset in 5 days");
        EXPECT_EQ(appLocalizations().trafficResetDate(1), "Traffic will reset in 1 day");
        // English uses the singular for 1 only, so zero takes "days" just as 5 does.
        EXPECT_EQ(appLocalizations().trafficResetDate(0), "Traffic will reset in 0 days");
        // The overload for text must read "15" as a count and give the same sentence as the number
        // would.
        EXPECT_EQ(appLocalizations().trafficResetDate(QString("15")),
                  "Traffic will reset in 15 days");
    }
}
