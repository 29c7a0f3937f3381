/*
 * Turns the tray state into a list of menu rows, which holds no widgets and can be compared with
 * ==. Order, labels, check marks and actions are settled here; the caller builds the real menu and
 * carries out the chosen action.
 */
#include "shell/tray_menu.h"

#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"

namespace tw {

QString trayEnvText(int port) {
    return QStringLiteral("set $env:all_proxy=http://127.0.0.1:") + QString::number(port);
}

QList<TrayMenuEntry> buildTrayMenu(const TrayState &state, bool signedIn) {
    using Kind = TrayMenuEntry::Kind;
    const AppLocalizations &texts = appLocalizations();
    // Signed out, a row wrapped in this asks for the window instead of its own action. The copy
    // row stays enabled then, so choosing it shows the window and copies nothing.
    const auto orShow = [signedIn](TrayAction action) {
        return signedIn ? action : TrayAction::show;
    };
    const TrayMenuEntry separator{Kind::separator, {}, false, false, TrayAction::none};

    QList<TrayMenuEntry> menu;
    menu << TrayMenuEntry{Kind::normal, texts.show(), false, true, TrayAction::show};
    // The label names what a click will do, the mark what is now: while started it reads "stop"
    // and is checked.
    menu << TrayMenuEntry{Kind::checkbox, state.isStart ? texts.stop() : texts.start(),
                          state.isStart, signedIn, orShow(TrayAction::toggleStart)};
    menu << separator;
    menu << TrayMenuEntry{Kind::checkbox, modeLabel(Mode::rule), state.mode == Mode::rule, signedIn,
                          orShow(TrayAction::modeRule)};
    menu << TrayMenuEntry{Kind::checkbox, modeLabel(Mode::global), state.mode == Mode::global,
                          signedIn, orShow(TrayAction::modeGlobal)};
    // Started, the menu has 11 rows, otherwise 8; this block adds two switches and their
    // separator.
    if (state.isStart) {
        menu << TrayMenuEntry{Kind::checkbox, texts.tun(), state.tunEnable, signedIn,
                              orShow(TrayAction::toggleTun)};
        menu << TrayMenuEntry{Kind::checkbox, texts.systemProxy(), state.systemProxy, signedIn,
                              orShow(TrayAction::toggleSystemProxy)};
        menu << separator;
    }
    menu << TrayMenuEntry{Kind::normal, texts.copyEnvVar(), false, true,
                          orShow(TrayAction::copyEnvVar)};
    menu << separator;
    menu << TrayMenuEntry{Kind::normal, texts.exit(), false, true, TrayAction::exit};
    return menu;
}

} // namespace tw
