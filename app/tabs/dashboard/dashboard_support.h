#pragma once

// Small pieces the dashboard's cards share: what the page is handed, icon
// and text labels, the dialogs that show work under way, and the way out to
// pages built elsewhere.

#include "models/clash_runtime.h"
#include "models/panel_records.h"
#include "models/panel_shop.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QWidget;

namespace tw {

struct ColorScheme;

class AppController;
class AppStore;
class ApiService;
class ConfigService;
class PageClock;
class ProxySelection;
class Preferences;
struct TextStyle;

struct DashboardDeps {
    AppStore &store;
    AppController &controller;
    ProxySelection &proxies;
    ApiService &api;
    ConfigService &config;
    // Where campus-network mode keeps what it changed (none: not kept).
    Preferences *preferences = nullptr;
    // The page's clock (none: the page makes its own).
    PageClock *clock = nullptr;
    // Pages and views built by other areas. Until they exist the openers
    // push the route's placeholder and the builders give a placeholder view.
    std::function<void(QWidget *from)> openNotices = {};
    std::function<void(QWidget *from, const PlanDetail &plan)> openPlanDetail = {};
    // The proxies view of the server sheet (the group to open at, the
    // scroll offsets per group the sheet keeps for the process).
    std::function<QWidget *(const QString &group, QHash<QString, double> &offsets, QWidget *parent)>
        buildProxiesView = {};
    // The rows of the quick controls' sheets: "tun" or "systemProxy".
    std::function<QWidget *(const QString &which, QWidget *parent)> buildNetworkRows = {};
    // Runs the group delay test of the proxies view (none: the sheet's
    // latency button only logs).
    std::function<QCoro::Task<void>(const Group &group)> delayTest = {};
};

// The openers' defaults.
void openNoticePlaceholder(QWidget *from);
void openPlanDetailPlaceholder(QWidget *from, const PlanDetail &plan);
QWidget *placeholderView(const QString &what, QWidget *parent);

namespace dashboard {

QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent);
// An icon in a colour of the current scheme, drawn again when the theme
// changes (a colour taken once would stay the old theme's).
using SchemeColour = QColor (*)(const ColorScheme &scheme);
QLabel *iconLabel(const QString &icon, SchemeColour colour, int size, QWidget *parent);
QColor onSurfaceColour(const ColorScheme &scheme);
QColor primaryColour(const ColorScheme &scheme);
QLabel *textLabel(const QString &text, const TextStyle &style, QWidget *parent);
void setLabelColor(QLabel *label, const QColor &color);

// A dialog the customer can't dismiss: a spinner and the text. Shown from
// `from` (nothing when it has no navigator); close it with closeDialog.
QWidget *showProgressDialog(const QWidget *from, const QString &text);
// A dialog without buttons that closes itself after `ms` on `clock`.
void showResultDialog(const QWidget *from, const QString &text, bool error, PageClock &clock,
                      int ms = 2000);
void closeDialog(QWidget *dialog);

// The index of the plans page among the home frame's items, or -1.
int plansPageIndex(AppStore &store);

} // namespace dashboard
} // namespace tw
