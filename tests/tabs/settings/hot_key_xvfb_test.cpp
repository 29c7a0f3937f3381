// A binding recorded from real key presses fires through the X11 grab: on an
// X display of its own (xcb), the hot-key page's recorder receives
// "ctrl+shift+k" typed by xdotool, Confirm stores it, the stored list is
// registered (as the hot-key manager does), and the same keys typed again
// reach HotKeys::triggered. Offscreen it skips.

#include "settings_fixture.h"

#include "event_loop.h"

#include "l10n/app_localizations.h"
#include "platform/hot_keys.h"
#include "providers/app_store.h"
#include "shell/hot_keys.h"
#include "tabs/settings/hot_key_recorder.h"
#include "tabs/settings/hot_key_tab.h"

#include <QGuiApplication>
#include <QProcess>

namespace tw {
namespace {

bool xdotool(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

class HotKeyOnX11 : public test::SettingsFixture {};

TEST_F(HotKeyOnX11, ARecordedBindingFiresThroughTheGrab) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (run under tests/support/with-xvfb.sh)";
    HotKeys hotKeys(platform::makeSystemHotKeyBackend());
    ASSERT_EQ(hotKeys.unsupportedReason(), "");
    QList<HotAction> fired;
    QObject::connect(&hotKeys, &HotKeys::triggered, [&](HotAction a) { fired << a; });
    harness.store().hotKeyActions().subscribe(
        &hotKeys, [&](const QList<HotKeyAction> &list) { hotKeys.setActions(list); });

    auto *tab = new HotKeyTab(context(&hotKeys));
    show(tab, "Hot keys");
    window->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));
    tap(tab->row(HotAction::view));
    ASSERT_NE(dialog<HotKeyRecorder>(), nullptr);

    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+shift+k"}));
    ASSERT_TRUE(test::waitUntil([&] {
        return dialog<HotKeyRecorder>()->shownKeys() == QStringList({"CTRL", "SHIFT", "K"});
    })) << dialog<HotKeyRecorder>()->shownKeys().join(' ').toStdString();
    press(appLocalizations().confirm());
    ASSERT_EQ(harness.store().config().hotKeyActions.size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !hotKeys.busy(); }));
    EXPECT_TRUE(hotKeys.problems().isEmpty());

    ASSERT_TRUE(xdotool({"key", "ctrl+shift+k"}));
    ASSERT_TRUE(test::waitUntil([&] { return !fired.isEmpty(); }));
    EXPECT_EQ(fired, QList<HotAction>{HotAction::view});
}

} // namespace
} // namespace tw
