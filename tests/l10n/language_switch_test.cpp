// An open window moved through every language the way the app switches: the
// toolkit locale is applied, then one QEvent::LanguageChange goes to the
// application. Its texts must read as the tables say, Qt's buttons must speak the
// same language, Persian must mirror the window and any other language restore
// left-to-right.
//
// With TIDEWELL_L10N_SCREENSHOTS naming a folder, the window is saved there as
// window_<locale>.png at each step (run under Xvfb to see real font rendering).
#include "catalogue_window.h"
#include "l10n_test_support.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_registry.h"
#include "l10n/message_table.h"
#include "l10n/toolkit_locale.h"
#include "l10n/ui_font_families.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace tw;

namespace {

// What the catalogue says a key reads in a table, English where the table lacks it.
QString tableText(const QString &locale, const QString &key, const QStringList &args = {}) {
    const l10n::Message *message = l10n::findExact(locale)->find(key);
    if (!message)
        message = l10n::findExact(QStringLiteral("en"))->find(key);
    return message ? message->apply(args) : key;
}

void switchLanguage(const LocaleId &locale) {
    applyToolkitLocale(locale);
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
    // The application hands the event on to its windows as posted events.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

void saveScreenshot(QWidget &window, const QString &locale) {
    const QString folder = qEnvironmentVariable("TIDEWELL_L10N_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(QDir(folder).filePath("window_" + locale + ".png"));
}

class LanguageSwitch : public L10nTest {
protected:
    void SetUp() override {
        L10nTest::SetUp();
        applyToolkitLocale(LocaleId{"en", {}, std::nullopt});
    }
    void TearDown() override {
        applyToolkitLocale(LocaleId{"en", {}, std::nullopt});
        L10nTest::TearDown();
    }
};

} // namespace

TEST_F(LanguageSwitch, AnOpenWindowFollowsEverySwitch) {
    test::CatalogueWindow window;
    window.resize(560, 560);
    window.show();
    const QString englishCancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    const QString days = QString::number(test::CatalogueWindow::kDays);

    QList<LocaleId> steps = supportedLocales();
    // Back from the last language, and to one without a table.
    steps << LocaleId{"fa", {}, std::nullopt} << LocaleId{"de", {}, "DE"};
    for (const LocaleId &chosen : steps) {
        const QString shown = resolveSupportedLocale(chosen).textForm();
        SCOPED_TRACE(chosen.textForm().toStdString());
        switchLanguage(chosen);
        window.layout()->activate();
        saveScreenshot(window, chosen.textForm());

        for (const char *key : {"dashboard", "profiles", "scancodetopay",
                                "webView2NotInstalledDesc", "twoInputPasswordNotMatch"})
            EXPECT_EQ(window.label(key)->text(), tableText(shown, key)) << key;
        EXPECT_EQ(window.label("twoInputPasswordNotMatch")->text(),
                  "Two input passwords do not match");
        EXPECT_EQ(window.label("trafficResetDate")->text(),
                  tableText(shown, "trafficResetDate", {days}));
        // Twelve takes the general form in every language.
        EXPECT_EQ(window.label("remainingDays")->text(), tableText(shown, "remainingDays", {days}));
        // The language names read the same whatever the language.
        QStringList names;
        for (const QString &name : l10n::deferredLibraries())
            names << tableText(QStringLiteral("en"), name);
        EXPECT_EQ(window.label("languages")->text(), names.join(QStringLiteral(" · ")));

        EXPECT_EQ(window.findChild<QLineEdit *>("pleaseInputEmail")->placeholderText(),
                  tableText(shown, "pleaseInputEmail"));
        EXPECT_EQ(window.findChild<QCheckBox *>("minimizeOnExit")->text(),
                  tableText(shown, "minimizeOnExit"));
        EXPECT_EQ(window.button("login")->text(), tableText(shown, "login"));
        EXPECT_EQ(window.button("register")->text(), tableText(shown, "register"));
        for (QAction *action : window.trayMenu()->actions()) {
            if (!action->isSeparator()) {
                EXPECT_EQ(action->text(), tableText(shown, action->objectName()))
                    << action->objectName().toStdString();
            }
        }

        // Qt's own buttons: translated where Qt ships a translation, English for
        // English and Vietnamese.
        const QString cancel = window.buttonBox()->button(QDialogButtonBox::Cancel)->text();
        EXPECT_EQ(cancel, QCoreApplication::translate("QPlatformTheme", "Cancel"));
        EXPECT_EQ(cancel == englishCancel, shown == u"en" || shown == u"vi")
            << cancel.toStdString();

        // Persian mirrors the window; every other language lays it out left to right.
        const bool rightToLeft = shown == u"fa";
        EXPECT_EQ(window.layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(window.button("login")->x() > window.button("register")->x(), rightToLeft);
        EXPECT_EQ(window.label("dashboard")->layoutDirection(), window.layoutDirection());

        // The app font reaches the open window's controls.
        EXPECT_EQ(window.label("profiles")->font().families(),
                  uiFontFamiliesFor(LocaleId::fromString(shown).value()));
    }
}
