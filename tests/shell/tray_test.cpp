// The tray's menu as data and the tray over a stand-in for the system tray.
#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "shell/tray.h"
#include "shell/tray_menu.h"

#include "shell_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tw;
using EntryKind = TrayMenuEntry::Kind;

namespace {

// These tests check the tray in two layers. buildTrayMenu turns a state and the signed-in flag
// into plain entries, compared as text through shape(); Tray then shows such a menu through a
// TrayIconHost and reports clicks and chosen rows as signals. Tray owns the host, so the tests'
// raw pointer to it is good only while the tray lives. Labels come from translations shared by the
// whole process, so tests that compare them load English first, and the one that switches language
// loads it again at the end.
TrayState trayState(bool isStart, Mode mode = Mode::rule, bool tun = false,
                    bool systemProxy = false, int port = 7890) {
    TrayState state;
    state.isStart = isStart;
    state.mode = mode;
    state.tunEnable = tun;
    state.systemProxy = systemProxy;
    state.port = port;
    return state;
}

// Writes each entry as one line of text. "[x] Stop (off) >show", for example, is a ticked checkbox
// labelled Stop that is disabled and whose action has been replaced by show.
QStringList shape(const QList<TrayMenuEntry> &menu) {
    QStringList out;
    for (const TrayMenuEntry &entry : menu) {
        if (entry.kind == EntryKind::separator) {
            out << QStringLiteral("--");
            // A separator has no label or tick worth comparing, so its line ends here.
            continue;
        }
        // The real Show row is told apart by its label and gets no >show mark, so this works only
        // while English is loaded.
        out << QStringLiteral("%1%2%3%4")
                   .arg(entry.kind == EntryKind::checkbox ? (entry.checked ? "[x] " : "[ ] ") : "")
                   .arg(entry.label)
                   .arg(entry.enabled ? "" : " (off)")
                   .arg(entry.action == TrayAction::show && entry.label != "Show" ? " >show" : "");
    }
    return out;
}

// Keeps the last value it was given for each property, and click() stands for a person clicking
// the icon.
class FakeTrayHost : public TrayIconHost {
public:
    bool isSystemTrayAvailable() const override { return available; }
    void setIcon(const QIcon &icon) override { iconSet = !icon.isNull(); }
    void setToolTip(const QString &text) override { toolTip = text; }
    // The menu is only pointed to, not owned, so tests read contextMenu again after an update.
    void setContextMenu(QMenu *menu) override { contextMenu = menu; }
    void setVisible(bool value) override { visible = value; }
    void click() { emit clicked(); }

    bool available = true;
    bool iconSet = false;
    bool visible = false;
    QString toolTip;
    QMenu *contextMenu = nullptr;
};

// Compares the whole label in the language now loaded and gives nullptr if no row has it.
QAction *actionLabelled(QMenu *menu, const QString &label) {
    for (QAction *action : menu->actions())
        if (action->text() == label)
            return action;
    return nullptr;
}

} // namespace

TEST(TrayMenu, RowsFollowTheStateAndTheAccount) {
    AppLocalizations::load(*LocaleId::fromString(QStringLiteral("en")));
    struct Case {
        const char *name;
        TrayState state;
        bool signedIn;
        QStringList rows;
    };
    // Stopping takes away three rows: TUN, System proxy and the separator after them. Signing out
    // keeps the rows and their ticks but redirects their actions to show; the copy row is
    // redirected too although it stays enabled, and Exit keeps its own action.
    const Case cases[] = {
        {"started, signed in",
         trayState(true, Mode::global, true, false),
         true,
         {"Show", "[x] Stop", "--", "[ ] Rule", "[x] Global", "[x] TUN", "[ ] System proxy", "--",
          "Copying environment variables", "--", "Exit"}},
        {"stopped: no TUN, no system proxy, one separator fewer",
         trayState(false),
         true,
         {"Show", "[ ] Start", "--", "[x] Rule", "[ ] Global", "Copying environment variables",
          "--", "Exit"}},
        {"signed out: the switches are off and only show the window",
         trayState(true, Mode::rule, false, true),
         false,
         {"Show", "[x] Stop (off) >show", "--", "[x] Rule (off) >show", "[ ] Global (off) >show",
          "[ ] TUN (off) >show", "[x] System proxy (off) >show", "--",
          "Copying environment variables >show", "--", "Exit"}},
        {"direct mode ticks neither mode",
         trayState(false, Mode::direct),
         true,
         {"Show", "[ ] Start", "--", "[ ] Rule", "[ ] Global", "Copying environment variables",
          "--", "Exit"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shape(buildTrayMenu(c.state, c.signedIn)), c.rows);
    }
}

TEST(TrayMenu, ActionsOfASignedInMenu) {
    const QList<TrayMenuEntry> menu = buildTrayMenu(trayState(true), true);
    QList<TrayAction> actions;
    for (const TrayMenuEntry &entry : menu)
        actions << entry.action;
    // none stands for the three separators, so the list matches the menu row by row and also fixes
    // the order.
    EXPECT_EQ(actions,
              (QList<TrayAction>{
                  TrayAction::show, TrayAction::toggleStart, TrayAction::none, TrayAction::modeRule,
                  TrayAction::modeGlobal, TrayAction::toggleTun, TrayAction::toggleSystemProxy,
                  TrayAction::none, TrayAction::copyEnvVar, TrayAction::none, TrayAction::exit}));
    // The text is PowerShell syntax, and only the port in it changes.
    EXPECT_EQ(trayEnvText(7890), QStringLiteral("set $env:all_proxy=http://127.0.0.1:7890"));
    EXPECT_EQ(trayEnvText(53421), QStringLiteral("set $env:all_proxy=http://127.0.0.1:53421"));
}

TEST(Tray, UpdateInstallsIconToolTipAndAFreshMenu) {
    AppLocalizations::load(*LocaleId::fromString(QStringLiteral("en")));
    auto owned = std::make_unique<FakeTrayHost>();
    FakeTrayHost *host = owned.get();
    Tray tray(std::move(owned));
    tray.update(trayState(false), true);
    EXPECT_TRUE(host->iconSet);
    EXPECT_EQ(host->toolTip, QStringLiteral("潮井加速器"));
    EXPECT_TRUE(host->visible);
    ASSERT_NE(host->contextMenu, nullptr);
    QMenu *first = host->contextMenu;

    tray.update(trayState(true), true);
    // first is compared by address and never read through, as the old menu may be gone by now.
    EXPECT_NE(host->contextMenu, first);
    // The TUN row exists only in a started menu, so finding it shows that the new state was used.
    EXPECT_NE(actionLabelled(host->contextMenu, QStringLiteral("TUN")), nullptr);

    QSignalSpy shown(&tray, &Tray::showRequested);
    host->click();
    EXPECT_EQ(shown.count(), 1);
}

TEST(Tray, MenuRowsReportTheirActionAndTheCopyRowCopies) {
    AppLocalizations::load(*LocaleId::fromString(QStringLiteral("en")));
    auto owned = std::make_unique<FakeTrayHost>();
    FakeTrayHost *host = owned.get();
    Tray tray(std::move(owned));
    // The port differs from trayState's default of 7890, so the copied text must come from this
    // state.
    tray.update(trayState(true, Mode::rule, false, false, 7899), true);
    QSignalSpy triggered(&tray, &Tray::actionTriggered);

    // trigger() acts like a click on the row, without the menu having to open.
    actionLabelled(host->contextMenu, QStringLiteral("Global"))->trigger();
    // This row does two things: it fills the clipboard and still reports its action like the
    // others.
    actionLabelled(host->contextMenu, QStringLiteral("Copying environment variables"))->trigger();
    actionLabelled(host->contextMenu, QStringLiteral("Exit"))->trigger();
    ASSERT_EQ(triggered.count(), 3);
    EXPECT_EQ(triggered[0][0].value<TrayAction>(), TrayAction::modeGlobal);
    EXPECT_EQ(triggered[1][0].value<TrayAction>(), TrayAction::copyEnvVar);
    EXPECT_EQ(triggered[2][0].value<TrayAction>(), TrayAction::exit);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("set $env:all_proxy=http://127.0.0.1:7899"));
}

TEST(Tray, TextsFollowALanguageSwitch) {
    AppLocalizations::load(*LocaleId::fromString(QStringLiteral("en")));
    auto owned = std::make_unique<FakeTrayHost>();
    FakeTrayHost *host = owned.get();
    Tray tray(std::move(owned));
    tray.update(trayState(false), true);
    EXPECT_EQ(host->contextMenu->actions().first()->text(), QStringLiteral("Show"));

    AppLocalizations::load(*LocaleId::fromString(QStringLiteral("zh_CN")));
    // Loading the texts alone doesn't reach the tray; the LanguageChange event sent to the
    // application makes it renew its labels. The event is only posted, so drainEvents has to
    // deliver it.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
    tw::test::drainEvents();
    EXPECT_EQ(host->contextMenu->actions().first()->text(), appLocalizations().show());
    // Guards the line above: had the switch failed, both sides there would read Show and still be
    // equal.
    EXPECT_NE(appLocalizations().show(), QStringLiteral("Show"));
    // The translations are shared by the process, so later tests would otherwise see Chinese
    // labels.
    AppLocalizations::load(*LocaleId::fromString(QStringLiteral("en")));
}

TEST(Tray, WithoutASystemTrayTheIconStaysHidden) {
    auto owned = std::make_unique<FakeTrayHost>();
    // Set before the tray takes the host, so the answer is the same whenever the tray asks.
    owned->available = false;
    FakeTrayHost *host = owned.get();
    Tray tray(std::move(owned));
    // update() may be called with no system tray present; it just must not make the icon visible.
    tray.update(trayState(false), false);
    EXPECT_FALSE(tray.available());
    EXPECT_FALSE(host->visible);
    // Removing an icon that was never shown has to leave it hidden as well.
    tray.remove();
    EXPECT_FALSE(host->visible);
}
