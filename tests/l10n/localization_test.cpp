// Loading a locale: which table is registered, the current locale name, and
// what accessors and run-time keys give.
#include "l10n_test_support.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_registry.h"
#include "l10n/message_lookup.h"
#include "l10n/message_table.h"

#include <QDate>
#include <QLocale>

#include <iterator>

using namespace tw;
using tw::l10n::MessageLookup;

namespace {

// A small Japanese table standing in for the real one, which comes later.
constexpr l10n::MessageRow kJapaneseRows[] = {
    {u"about", u"\u6982\u8981", nullptr},
    {u"action_start", u"\u8D77\u52D5/\u505C\u6B62", nullptr},
    {u"ja", u"\u65E5\u672C\u8A9E", nullptr},
    {u"trafficResetDate",
     u"\u30C8\u30E9\u30D5\u30A3\u30C3\u30AF\u306F{days}\u65E5\u5F8C\u306B\u30EA\u30BB\u30C3\u30C8"
     u"\u3055\u308C\u307E\u3059",
     u"days"},
};

const l10n::MessageTable &japaneseTable() {
    static const l10n::MessageTable table(u"ja", kJapaneseRows);
    return table;
}

void registerJapanese() {
    MessageLookup::instance().addLocale(
        "ja", [](const QString &name) { return name == u"ja" ? &japaneseTable() : nullptr; });
}

QStringList registered() {
    return MessageLookup::instance().registeredNames();
}

} // namespace

TEST_F(L10nTest, BeforeAnyLoadAccessorsGiveEnglishAndKeysTheirEnglishText) {
    EXPECT_FALSE(MessageLookup::instance().hasRegistry());
    EXPECT_EQ(appLocalizations().unknownPlan(), "Unknown plan");
    EXPECT_EQ(appLocalizations().trafficResetDate(5), "Traffic will reset in 5 days");
    EXPECT_EQ(appLocalizations().text("action_start"), "Start/Stop");
    EXPECT_EQ(appLocalizations().text("noSuchKey"), "noSuchKey");
    EXPECT_EQ(currentLocaleName(), "");
}

TEST_F(L10nTest, ResolutionOfLoadedLocales) {
    struct Case {
        LocaleId locale;
        QString currentName;    // the current locale name after the load
        QStringList registered; // the names the table was registered under
        QString tableName;      // the table lookups reach; empty: none
    };
    const Case cases[] = {
        // The system in English (United States): the short form finds "en".
        {{"en", {}, "US"}, "en_US", {"en"}, "en"},
        {{"en", {}, std::nullopt}, "en", {"en"}, "en"},
        // A country present but empty: the language alone.
        {{"en", {}, ""}, "en", {"en"}, "en"},
        // The C locale is English under the name en_ISO.
        {{"C", {}, std::nullopt}, "en_ISO", {"en"}, "en"},
        // A table of its own, found by the exact name.
        {{"zh", {}, "CN"}, "zh_CN", {"zh_CN"}, "zh_CN"},
        {{"fa", {}, std::nullopt}, "fa", {"fa"}, "fa"},
        // A script code: no candidate is a table name.
        {{"zh", "Hant", "TW"}, "zh_Hant_TW", {}, ""},
        // Supported language, unknown country; and an unsupported language.
        {{"zh", {}, "HK"}, "zh_HK", {}, ""},
        {{"de", {}, "DE"}, "de_DE", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.textForm().toStdString());
        MessageLookup::instance().resetForTesting();
        AppLocalizations::load(c.locale);
        EXPECT_EQ(currentLocaleName(), c.currentName);
        EXPECT_EQ(registered(), c.registered);
        const l10n::MessageTable *table = MessageLookup::instance().currentTable();
        EXPECT_EQ(table ? table->localeName() : QString(), c.tableName);
        // The table's own texts show, and English where no table is found.
        EXPECT_EQ(appLocalizations().unknownPlan(),
                  table ? table->find("unknownPlan")->apply() : QString("Unknown plan"));
        EXPECT_EQ(appLocalizations().trafficResetDate(5),
                  table ? table->find("trafficResetDate")->apply({"5"})
                        : QString("Traffic will reset in 5 days"));
    }
}

TEST_F(L10nTest, InitializeMessagesAnswersWhetherTheNameIsKnown) {
    EXPECT_TRUE(l10n::initializeMessages("en_US"));
    EXPECT_TRUE(l10n::initializeMessages("zh_CN"));
    EXPECT_FALSE(l10n::initializeMessages("zh_HK"));
    EXPECT_FALSE(l10n::initializeMessages("de"));
    EXPECT_EQ(registered(), (QStringList{"en", "zh_CN"}));
    EXPECT_EQ(l10n::deferredLibraries(),
              (QStringList{"en", "fa", "ja", "ko", "ru", "vi", "zh_CN", "zh_TW"}));
    EXPECT_NE(l10n::findExact("en"), nullptr);
    EXPECT_EQ(l10n::findExact("en_US"), nullptr); // exact names only
    EXPECT_EQ(l10n::findGeneratedMessagesFor("en_US"), l10n::findExact("en"));
    EXPECT_EQ(l10n::findExact("en"), l10n::findExact("en")); // one instance
}

TEST_F(L10nTest, LoadingTheSameLocaleTwiceChangesNothing) {
    AppLocalizations::load(LocaleId{"en", {}, "US"});
    const QStringList before = registered();
    AppLocalizations::load(LocaleId{"en", {}, "US"});
    EXPECT_EQ(registered(), before);
    EXPECT_EQ(currentLocaleName(), "en_US");
}

TEST_F(L10nTest, LoadSetsTheDefaultLocaleForDates) {
    AppLocalizations::load(LocaleId{"zh", {}, "CN"});
    EXPECT_EQ(QLocale().name(), "zh_CN");
    AppLocalizations::load(LocaleId{"en", {}, "US"});
    EXPECT_EQ(QLocale().name(), "en_US");
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 1), "MMMM"), "March");
}

TEST_F(L10nTest, ATableLacksAKeyAccessorGivesEnglishRunTimeKeyGivesEnglishToo) {
    AppLocalizations::load(LocaleId{"en", {}, std::nullopt});
    registerJapanese();
    MessageLookup::instance().setCurrentLocale("ja");

    EXPECT_EQ(appLocalizations().about(), QString::fromUtf16(u"\u6982\u8981"));
    EXPECT_EQ(appLocalizations().text("action_start"),
              QString::fromUtf16(u"\u8D77\u52D5/\u505C\u6B62"));
    EXPECT_EQ(appLocalizations().trafficResetDate(5),
              QString::fromUtf16(u"\u30C8\u30E9\u30D5\u30A3\u30C3\u30AF\u306F5\u65E5\u5F8C\u306B"
                                 u"\u30EA\u30BB\u30C3\u30C8\u3055\u308C\u307E\u3059"));
    // Keys the Japanese table lacks.
    EXPECT_EQ(appLocalizations().twoInputPasswordNotMatch(), "Two input passwords do not match");
    EXPECT_EQ(appLocalizations().text("rule"), "Rule");
    EXPECT_EQ(appLocalizations().text("Default"), "Default");

    // Back to English.
    AppLocalizations::load(LocaleId{"en", {}, std::nullopt});
    EXPECT_EQ(appLocalizations().about(), "About");
}

TEST_F(L10nTest, ARegistrationAfterAFailedResolutionIsSeen) {
    // The current name resolves to nothing while no Japanese table exists ...
    AppLocalizations::load(LocaleId{"en", {}, std::nullopt});
    MessageLookup::instance().setCurrentLocale("ja_JP");
    EXPECT_EQ(MessageLookup::instance().currentTable(), nullptr);
    // ... and to the Japanese table as soon as one is registered.
    registerJapanese();
    ASSERT_NE(MessageLookup::instance().currentTable(), nullptr);
    EXPECT_EQ(MessageLookup::instance().currentTable()->localeName(), "ja");
}

TEST_F(L10nTest, SupportedLocalesAndDelegate) {
    QStringList names;
    for (const LocaleId &locale : supportedLocales())
        names << locale.textForm();
    EXPECT_EQ(names, (QStringList{"en", "fa", "ja", "ko", "ru", "vi", "zh_CN", "zh_TW"}));

    const AppLocalizationDelegate delegate;
    const std::pair<LocaleId, bool> cases[] = {
        {{"en", {}, "US"}, true},  {{"fa", {}, std::nullopt}, true},
        {{"zh", {}, "HK"}, true},  {{"zh", "Hant", "TW"}, true},
        {{"de", {}, "DE"}, false}, {{"", {}, std::nullopt}, false},
    };
    for (const auto &[locale, supported] : cases)
        EXPECT_EQ(delegate.isSupported(locale), supported) << locale.textForm().toStdString();
    EXPECT_FALSE(delegate.shouldReload(delegate));
    EXPECT_EQ(&delegate.load(LocaleId{"en", {}, std::nullopt}), &appLocalizations());
}

TEST_F(L10nTest, TheToolkitShowsTheNearestSupportedLocale) {
    const std::pair<LocaleId, QString> cases[] = {
        {{"zh", {}, "TW"}, "zh_TW"}, {{"zh", {}, "HK"}, "zh_CN"}, {{"zh", "Hant", "TW"}, "zh_TW"},
        {{"en", {}, "US"}, "en"},    {{"fa", {}, "IR"}, "fa"},    {{"de", {}, "DE"}, "en"},
    };
    for (const auto &[locale, expected] : cases)
        EXPECT_EQ(resolveSupportedLocale(locale).textForm(), expected)
            << locale.textForm().toStdString();
}

TEST_F(L10nTest, PersianIsLaidOutRightToLeft) {
    EXPECT_EQ(layoutDirectionFor(LocaleId{"fa", {}, std::nullopt}), Qt::RightToLeft);
    EXPECT_EQ(layoutDirectionFor(LocaleId{"en", {}, std::nullopt}), Qt::LeftToRight);
    EXPECT_EQ(layoutDirectionFor(LocaleId{"zh", {}, "TW"}), Qt::LeftToRight);
}

TEST(L10nMessage, ArgumentsArePutInWhereTheTextNamesThem) {
    const l10n::Message fixed("Plain {text}", {});
    EXPECT_FALSE(fixed.takesArguments());
    EXPECT_EQ(fixed.apply({"x"}), "Plain {text}");

    const l10n::Message two("{b} of {a}, {b}!", {"a", "b"});
    EXPECT_TRUE(two.takesArguments());
    EXPECT_EQ(two.apply({"1", "2"}), "2 of 1, 2!");
    EXPECT_EQ(two.apply({"1"}), " of 1, !"); // a missing argument is empty
}
