#pragma once

// The tray's context menu as data, built from scratch from the tray state on
// every update; texts come from the message catalogue in effect.

#include "models/view_state.h"

#include <QList>
#include <QString>

namespace tw {

enum class TrayAction {
    none, // separators
    show,
    toggleStart,
    modeRule,
    modeGlobal,
    toggleTun,
    toggleSystemProxy,
    copyEnvVar,
    exit,
};

struct TrayMenuEntry {
    enum class Kind { normal, checkbox, separator };
    Kind kind = Kind::normal;
    QString label;
    bool checked = false;
    bool enabled = true;
    TrayAction action = TrayAction::none;
    bool operator==(const TrayMenuEntry &) const = default;
};

inline constexpr const char *kTrayToolTip = "潮井加速器";

// The rows in order: show; start/stop; separator; rule; global; TUN and
// system proxy and a separator only while started; copy the proxy command;
// separator; exit. Signed out, the switches are disabled and, like the copy
// row, only show the window.
QList<TrayMenuEntry> buildTrayMenu(const TrayState &state, bool signedIn);

// "set $env:all_proxy=http://127.0.0.1:<port>", for a command shell.
QString trayEnvText(int port);

} // namespace tw
