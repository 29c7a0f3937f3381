// Qt's own translations of its standard controls and the layout direction.
#include "l10n_test_support.h"

#include "l10n/app_localizations.h"
#include "l10n/toolkit_locale.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>

using namespace tw;

namespace {

bool qtShips(const QString &file) {
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).exists(file);
}

} // namespace

TEST_F(L10nTest, QtTranslationsAreInstalledWhereQtShipsThem) {
    if (!qtShips("qtbase_ja.qm"))
        GTEST_SKIP() << "Qt's translations are not installed";
    const QString english = QCoreApplication::translate("QPlatformTheme", "Cancel");
    ASSERT_TRUE(installQtTranslations(LocaleId{"ja", {}, std::nullopt}));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), english);
    // zh_TW has its own file.
    ASSERT_TRUE(installQtTranslations(LocaleId{"zh", {}, "TW"}));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), english);
    // A language Qt ships nothing for removes the previous translation.
    EXPECT_EQ(installQtTranslations(LocaleId{"vi", {}, std::nullopt}), qtShips("qtbase_vi.qm"));
    if (!qtShips("qtbase_vi.qm")) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), english);
    }
}

TEST_F(L10nTest, ApplyingPersianTurnsTheLayoutRightToLeft) {
    applyToolkitLocale(LocaleId{"fa", {}, std::nullopt});
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(currentLocaleName(), "fa");
    applyToolkitLocale(LocaleId{"en", {}, std::nullopt});
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(currentLocaleName(), "en");
    EXPECT_EQ(appLocalizations().cancel(), "Cancel");
}
