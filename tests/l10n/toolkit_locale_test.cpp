// Qt's own translations, the layout direction and the app font: a language switch
// applies one resolved locale to all of them and to the catalogue.
#include "l10n_test_support.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_registry.h"
#include "l10n/message_table.h"
#include "l10n/toolkit_locale.h"
#include "l10n/ui_font_families.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace tw;

namespace {

// Looks in the translations directory of the Qt installation in use. Tests ask this first, because
// the installed files differ between machines and a missing one says nothing about the program.
bool qtShips(const QString &file) {
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).exists(file);
}

// The probe for the translation now in force. With no installed translator that knows the text,
// translate() returns its source, "Cancel", so a changed result shows that a Qt translation is
// active.
QString qtCancel() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// Takes the country before the script, whereas LocaleId is filled in the order language, script,
// country. localeOf("zh", "TW", "Hant") therefore sets the script to "Hant" and the country to
// "TW".
LocaleId localeOf(const char *language, std::optional<QString> country = std::nullopt,
                  const char *script = "") {
    return LocaleId{QString::fromLatin1(language), QString::fromLatin1(script), country};
}

// Counts the log lines that say Qt ships no translations.
class NoTranslationNotes {
public:
    // Starts from zero and keeps the handler it replaces, so that the destructor can put it back.
    // The count covers the lifetime of this object.
    NoTranslationNotes() {
        s_count = 0;
        m_previous = qInstallMessageHandler(&NoTranslationNotes::handle);
    }
    ~NoTranslationNotes() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    // Messages are counted or dropped, not passed on to the previous handler, so ordinary log
    // output is silent while an object of this class exists.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) {
        if (message.contains(QLatin1String("Qt ships no translations")))
            ++s_count;
    }
    // Static because Qt takes a plain function as handler, with no object to store a count in. Two
    // objects alive at once would share it, and creating the second would reset it.
    static inline int s_count = 0;
    QtMessageHandler m_previous = nullptr;
};

// Qt's translation and the layout direction belong to the whole application and outlast a test, so
// they are set back to English and left-to-right before the base fixture cleans up.
class ToolkitLocale : public L10nTest {
protected:
    void TearDown() override {
        installQtTranslations(localeOf("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        L10nTest::TearDown();
    }
};

} // namespace

TEST_F(ToolkitLocale, TheTranslationGoesWithItsOwner) {
    if (!qtShips("qtbase_ja.qm"))
        GTEST_SKIP() << "Qt's translations are not installed";
    // Taken before anything is installed, as the text to which the button must return.
    const QString english = qtCancel();
    {
        // The inner block sets the lifetime: the destructor runs at its closing brace, and the
        // check after it sees the application without this object.
        ToolkitTranslations own;
        ASSERT_TRUE(own.install(localeOf("ja")));
        EXPECT_NE(qtCancel(), english);
    }
    // Gone with the object that installed it: nothing is left in the application.
    EXPECT_EQ(qtCancel(), english);
}

// Installs three languages in a row with no reset between them, so each call also has to deal with
// the translation left by the one before.
TEST_F(ToolkitLocale, QtTranslationsAreInstalledWhereQtShipsThem) {
    if (!qtShips("qtbase_ja.qm"))
        GTEST_SKIP() << "Qt's translations are not installed";
    const QString english = qtCancel();
    ASSERT_TRUE(installQtTranslations(localeOf("ja")));
    EXPECT_NE(qtCancel(), english);
    // zh_TW has its own file.
    ASSERT_TRUE(installQtTranslations(localeOf("zh", "TW")));
    EXPECT_NE(qtCancel(), english);
    // A language Qt ships nothing for removes the previous translation.
    EXPECT_EQ(installQtTranslations(localeOf("vi")), qtShips("qtbase_vi.qm"));
    // An installation that does ship Vietnamese may translate the button, so the return to English
    // is expected only where the file is absent.
    if (!qtShips("qtbase_vi.qm")) {
        EXPECT_EQ(qtCancel(), english);
    }
}

TEST_F(ToolkitLocale, ALanguageWithoutQtTranslationsIsNotedOnce) {
    NoTranslationNotes notes;
    // A language no Qt release ships, so that no earlier test has noted it.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(installQtTranslations(localeOf("tlh")));
    // Three requests, one note: 0 would mean that the gap went unreported, and 3 that it was
    // logged again on each call.
    EXPECT_EQ(notes.count(), 1);
}

TEST_F(ToolkitLocale, EachSupportedLocaleGetsItsQtTranslationsExceptVietnamese) {
    if (!qtShips("qtbase_ja.qm"))
        GTEST_SKIP() << "Qt's translations are not installed";
    const QString english = qtCancel();
    // The locales follow one another without a reset, so English or Vietnamese coming after a
    // translated language must also remove that language's button text.
    for (const LocaleId &locale : supportedLocales()) {
        SCOPED_TRACE(locale.textForm().toStdString());
        applyToolkitLocale(locale);
        if (locale.language == u"en" || locale.language == u"vi")
            EXPECT_EQ(qtCancel(), english);
        else
            EXPECT_NE(qtCancel(), english);
    }
}

// One resolved locale for the catalogue, Qt's buttons, the direction and the font.
TEST_F(ToolkitLocale, ASwitchAppliesOneResolvedLocaleEverywhere) {
    // What was asked for, the name of the locale that must result, and the direction that goes
    // with it. For de_DE the result is "en", read left to right.
    struct Case {
        LocaleId chosen;
        const char *shown;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {localeOf("ja"), "ja", Qt::LeftToRight},
        // German has no table: English texts, English buttons, not Japanese ones.
        {localeOf("de", "DE"), "en", Qt::LeftToRight},
        {localeOf("fa"), "fa", Qt::RightToLeft},
        {localeOf("fa", "IR"), "fa", Qt::RightToLeft},
        {localeOf("ru"), "ru", Qt::LeftToRight},
        // Chinese locales without a table show the nearest Chinese one.
        {localeOf("zh", "HK"), "zh_CN", Qt::LeftToRight},
        {localeOf("zh", "TW", "Hant"), "zh_TW", Qt::LeftToRight},
        {localeOf("en", "US"), "en", Qt::LeftToRight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen.textForm().toStdString());
        // The returned locale is the resolved one, not the chosen one, and the font and Qt file
        // checks below build on it. With de_DE they therefore expect the English fonts and
        // buttons.
        const LocaleId applied = applyToolkitLocale(c.chosen);
        EXPECT_EQ(applied.textForm(), c.shown);
        EXPECT_EQ(currentLocaleName(), c.shown);
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.direction);
        EXPECT_EQ(QGuiApplication::font().families(), uiFontFamiliesFor(applied));
        EXPECT_EQ(appLocalizations().cancel(), l10n::findExact(c.shown)->find("cancel")->apply());
        // Qt's buttons speak the same language as the catalogue.
        QTranslator expected;
        // Loads the Qt file into a separate translator that is not installed, which gives a
        // reference independent of the application's state. Where no file can be loaded, the
        // button check is skipped.
        if (expected.load("qtbase_" + applied.textForm(),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            const QString translated = expected.translate("QPlatformTheme", "Cancel");
            // A translator asked directly returns an empty string for a text it lacks, whereas the
            // application returns the source text. The empty answer is therefore replaced by
            // "Cancel" before comparing.
            EXPECT_EQ(qtCancel(), translated.isEmpty() ? QStringLiteral("Cancel") : translated);
        }
    }
}

// Needs no fixture, since it passes the platform explicitly and examines the returned lists. Both
// platforms' lists can thus be checked on any machine.
TEST(UiFontFamilies, CjkLocalesPutTheirRegionalFaceFirst) {
    struct Case {
        LocaleId locale;
        FontPlatform platform;
        QStringList first;
    };
    // Hong Kong expects the simplified face, in line with its texts, which come from zh_CN.
    // Languages outside Chinese, Japanese and Korean start with the platform's general face.
    const Case cases[] = {
        {localeOf("ja"), FontPlatform::freeDesktop, {"Noto Sans CJK JP", "Noto Sans"}},
        {localeOf("ko"), FontPlatform::freeDesktop, {"Noto Sans CJK KR", "Noto Sans"}},
        {localeOf("zh", "CN"), FontPlatform::freeDesktop, {"Noto Sans CJK SC", "Noto Sans"}},
        {localeOf("zh", "TW"), FontPlatform::freeDesktop, {"Noto Sans CJK TC", "Noto Sans"}},
        {localeOf("zh", "HK"), FontPlatform::freeDesktop, {"Noto Sans CJK SC", "Noto Sans"}},
        {localeOf("ja", "JP"), FontPlatform::windows, {"Yu Gothic UI", "Segoe UI"}},
        {localeOf("ko"), FontPlatform::windows, {"Malgun Gothic", "Segoe UI"}},
        {localeOf("zh", "CN"), FontPlatform::windows, {"Microsoft YaHei UI", "Segoe UI"}},
        {localeOf("zh", "TW"), FontPlatform::windows, {"Microsoft JhengHei UI", "Segoe UI"}},
        {localeOf("en"), FontPlatform::freeDesktop, {"Noto Sans", "Noto Sans Arabic UI"}},
        {localeOf("fa"), FontPlatform::freeDesktop, {"Noto Sans", "Noto Sans Arabic UI"}},
        {localeOf("ru"), FontPlatform::windows, {"Segoe UI", "Yu Gothic UI"}},
        {localeOf("de"), FontPlatform::windows, {"Segoe UI", "Yu Gothic UI"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.textForm().toStdString());
        const QStringList families = uiFontFamiliesFor(c.locale, c.platform);
        // Compares just the leading entries: with two faces in the row, the first two of the list
        // must match in that order, and the rest is left to the checks below.
        EXPECT_EQ(families.mid(0, c.first.size()), c.first);
        // Every face once, every CJK face and the emoji face present.
        EXPECT_EQ(QStringList(families).removeDuplicates(), 0);
        const QStringList cjk = c.platform == FontPlatform::windows
                                    ? QStringList{"Yu Gothic UI", "Malgun Gothic",
                                                  "Microsoft YaHei UI", "Microsoft JhengHei UI"}
                                    : QStringList{"Noto Sans CJK JP", "Noto Sans CJK KR",
                                                  "Noto Sans CJK SC", "Noto Sans CJK TC"};
        for (const QString &face : cjk)
            EXPECT_TRUE(families.contains(face)) << face.toStdString();
        // Qt tries the families in order, so with the emoji face last the text faces are asked for
        // a character first.
        EXPECT_EQ(families.last(),
                  c.platform == FontPlatform::windows ? "Segoe UI Emoji" : "Noto Color Emoji");
    }
}
