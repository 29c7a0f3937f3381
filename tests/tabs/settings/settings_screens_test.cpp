// The settings pages as a person sees them: every page and its dialogs in
// light, dark and Persian, 1280 and 400 px wide. Each is drawn and checked
// (every focusable control named); with TIDEWELL_SETTINGS_SCREENSHOTS=<folder>
// they are saved there as PNG. Under Xvfb:
//   tests/support/with-xvfb.sh env QT_QPA_PLATFORM=xcb
//     TIDEWELL_SETTINGS_SCREENSHOTS=build/screenshots build/bin/tw_settings_screens_test

#include "accessible_walk.h"
#include "controller_fixture.h"
#include "harness_screens.h"
#include "process_wide_environment.h"
#include "screen_look_fixture.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "providers/app_store.h"
#include "tabs/settings/about_tab.h"
#include "tabs/settings/access_code_dialog.h"
#include "tabs/settings/application_setting_tab.h"
#include "tabs/settings/config_tab.h"
#include "tabs/settings/dns_list_view.h"
#include "tabs/settings/general_items.h"
#include "tabs/settings/hot_key_recorder.h"
#include "tabs/settings/hot_key_tab.h"
#include "tabs/settings/network_items.h"
#include "tabs/settings/theme_tab.h"
#include "widgets/list_item.h"
#include "widgets/modal_route.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>

namespace tw::test {
namespace {

// Walks the settings pages and their dialogs through a parameterised fixture, once per look and
// width. A test builds a page on the harness and hands it to open(), which puts it in a fresh
// window with a navigator; it then taps rows and calls shoot(), which checks names before saving a
// picture. Pointers to pages, routes and the navigator belong to the current window, so a later
// open() ends their use. Taps are followed by event-loop turns before the outcome is read, since
// dialogs and deletions settle there.
const auto *const kSettingsScreensTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme>);

// The name goes into both the test name and the picture's file name, where it repeats for the two
// widths, so name and width together must stay unique.
struct Variant {
    const char *name;
    Brightness brightness;
    const char *locale;
    int width;
};

// processEvents() leaves deferred deletions alone, so they are sent by hand; several rounds let
// events posted by one round be handled in the next.
void pump() {
    for (int i = 0; i < 6; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class SettingsScreens : public test::ScreenLookFixture<::testing::Test, Variant> {
protected:
    // The window goes first, and pump() finishes its deferred deletions, so that no page is left
    // alive when the base fixture undoes the look and the harness is destroyed.
    void TearDown() override {
        window.reset();
        pump();
        ScreenLookFixture::TearDown();
    }

    // The page in a frame on a navigator filling a window of the variant's width.
    void open(QWidget *page, const QString &title) {
        // The new window exists before the assignment destroys the old one, taking the earlier
        // page and its routes with it. The navigator pointer is stale until it is set again below.
        window = std::make_unique<QWidget>();
        window->resize(GetParam().width, 800);
        navigator = new Navigator(window.get());
        // No layout manages the navigator, so it gets its size by hand.
        navigator->setGeometry(window->rect());
        CommonScaffold::Options options;
        options.body = page;
        options.title = title;
        navigator->setInitialPage(new CommonScaffold(options));
        window->show();
        pump();
    }
    // The object name may sit on the list item itself or on a wrapper around one. An unknown name
    // gives null, which the callers tap without a check, so a renamed row crashes the test here.
    ListItem *row(const char *name) {
        QWidget *found = window->findChild<QWidget *>(QString::fromLatin1(name));
        if (auto *item = qobject_cast<ListItem *>(found))
            return item;
        return found ? found->findChild<ListItem *>() : nullptr;
    }
    // Checks what is on screen and saves it when asked.
    void shoot(const QString &what) {
        pump();
        for (QWidget *w : window->findChildren<QWidget *>()) {
            // Hidden controls and those the Tab key cannot reach are skipped; StrongFocus contains
            // the TabFocus bit and so counts.
            const bool focusable =
                w->isVisible() && (w->focusPolicy() & Qt::TabFocus) &&
                (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w));
            if (focusable) {
                const auto *button = qobject_cast<QAbstractButton *>(w);
                // A tool tip or a button's own text is enough of a name. A line edit has no such
                // text to fall back on, so without an accessible name or tool tip it fails.
                EXPECT_FALSE(w->accessibleName().isEmpty() && w->toolTip().isEmpty() &&
                             (!button || button->text().isEmpty()))
                    << what.toStdString() << ": " << w->metaObject()->className();
            }
        }
        // What a screen reader can act on has a name.
        EXPECT_EQ(unnamedActionableControls(window.get()), QStringList()) << what.toStdString();
        // The two-argument arg() fills %1 and %2 in one pass and the width then takes %3, as in
        // settings-dns-fa-400.png.
        saveScreenshot(*window, screenshotFolder("TIDEWELL_SETTINGS_SCREENSHOTS"),
                       QStringLiteral("settings-%1-%2-%3.png")
                           .arg(what, QString::fromLatin1(GetParam().name))
                           .arg(GetParam().width));
    }

    // Declared before the window, so it is destroyed after it, and pages can still reach the store
    // while they go.
    ControllerHarness harness{HarnessOptions::withoutEngine()};
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
};

TEST_P(SettingsScreens, EnginePages) {
    const AppLocalizations &l = appLocalizations();
    auto *config = new ConfigTab(screensOf(harness));
    open(config, l.override());
    shoot("config");
    config->networkEntry()->tap();
    pump();
    shoot("network");
    // Back to the config page, so that its general entry is tapped on the page it belongs to;
    // config stays valid because the window is the same.
    navigator->pop();
    pump();
    config->generalEntry()->tap();
    pump();
    shoot("general");
    navigator->pop();
    pump();

    open(makeGeneralPage(screensOf(harness)), l.general());
    row("ExternalControllerItem")->tap();
    row("MixedPortItem")->tap();
    pump();
    shoot("general-port-dialog");
    auto *route = qobject_cast<ModalRoute *>(navigator->topRoute());
    ASSERT_NE(route, nullptr);
    route->content()->findChild<QLineEdit *>()->setText("80");
    // Sent straight to the field, the key press is handled at once and does not depend on which
    // window the platform has made active.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(route->content()->findChild<QLineEdit *>(), &enter);
    pump();
    shoot("general-invalid-port");

    open(new DnsListView(screensOf(harness)), QStringLiteral("DNS"));
    shoot("dns");
    row("NameserverPolicyItem")->tap();
    pump();
    shoot("dns-policy");
    // Opened afresh, so the mode dialog stands over a plain DNS page and not over what the policy
    // row opened.
    open(new DnsListView(screensOf(harness)), QStringLiteral("DNS"));
    row("DnsModeItem")->tap();
    pump();
    shoot("dns-mode-dialog");

    // The route mode is stored before the page is built, so the first drawing already shows the
    // page in that mode.
    harness.store().networkSetting().updateState([](NetworkProps n) {
        n.routeMode = RouteMode::config;
        return n;
    });
    auto *network = new NetworkListView(screensOf(harness));
    open(network, l.network());
    network->resetButton()->click();
    pump();
    shoot("network-reset");
}

TEST_P(SettingsScreens, AppPages) {
    const AppLocalizations &l = appLocalizations();
    open(new ApplicationSettingTab(screensOf(harness)), l.application());
    shoot("application");
    row("OpenLogsItem")->tap();
    pump();
    auto *route = qobject_cast<ModalRoute *>(navigator->topRoute());
    ASSERT_NE(route, nullptr);
    // The cast gives null for any other dialog, and the assertion below then stops the test before
    // the pointer is used.
    auto *code = qobject_cast<AccessCodeDialog *>(route->content());
    ASSERT_NE(code, nullptr);
    shoot("access-code");
    code->field()->setText("wrong");
    code->submit();
    pump();
    shoot("access-code-error");

    open(new ThemeTab(screensOf(harness)), l.theme());
    shoot("theme");

    HotKeyAction bound;
    bound.action = HotAction::start;
    bound.key = (std::int64_t(7) << 16) | 0x0E;
    bound.modifiers =
        OrderedSet<KeyboardModifier>{KeyboardModifier::control, KeyboardModifier::shift};
    // Stored before the tab is built: the start row opens its recorder with this binding, while
    // the view row, given none here, opens the empty one.
    harness.controller().updateOrAddHotKeyAction(bound);
    auto *hotKeys = new HotKeyTab(screensOf(harness));
    open(hotKeys, l.hotkeyManagement());
    shoot("hotkeys");
    hotKeys->row(HotAction::start)->tap();
    pump();
    shoot("hotkey-recorder");
    navigator->pop();
    pump();
    hotKeys->row(HotAction::view)->tap();
    pump();
    shoot("hotkey-recorder-empty");

    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    open(new AboutTab(screensOf(harness)), l.about());
    shoot("about");
}

// Three looks at two widths make six runs; the Persian look uses the light colours.
INSTANTIATE_TEST_SUITE_P(Variants, SettingsScreens,
                         ::testing::Values(Variant{"light", Brightness::light, "en", 1280},
                                           Variant{"dark", Brightness::dark, "en", 1280},
                                           Variant{"fa", Brightness::light, "fa", 1280},
                                           Variant{"light", Brightness::light, "en", 400},
                                           Variant{"dark", Brightness::dark, "en", 400},
                                           Variant{"fa", Brightness::light, "fa", 400}),
                         [](const ::testing::TestParamInfo<Variant> &info) {
                             // Test names must be unique, so the width is added: light_1280 and
                             // light_400.
                             return std::string(info.param.name) + "_" +
                                    std::to_string(info.param.width);
                         });

} // namespace
} // namespace tw::test
