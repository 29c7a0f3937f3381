#pragma once

// The Network page's rows, each usable on its own (the dashboard's quick
// controls show the first four): the system proxy and its bypass list, TUN
// and its stack, the route mode and, only in config mode, the route
// addresses. Each is a widget holding one settings row (row()).

#include "pages/screen_context.h"
#include "tabs/settings/setting_page.h"

namespace tw {

class AppStore;
class ListItem;

class NetworkItem : public QWidget {
    Q_OBJECT
public:
    // Every row reads and writes the store's settings, and nothing else.
    struct Parts {
        AppStore *store = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : store(context.store) {}
    };

    ListItem *row() const { return m_row; }

protected:
    NetworkItem(ListItem *row, const char *name, QWidget *parent);

private:
    ListItem *m_row;
};

// NetworkProps.systemProxy.
class SystemProxyItem : public NetworkItem {
    Q_OBJECT
public:
    explicit SystemProxyItem(const Parts &parts, QWidget *parent = nullptr);
};

// NetworkProps.bypassDomain in a list page with a Reset of its own (the 17
// default patterns in order).
class BypassDomainItem : public NetworkItem {
    Q_OBJECT
public:
    explicit BypassDomainItem(const Parts &parts, QWidget *parent = nullptr);
};

// The engine configuration's tun.enable.
class TUNItem : public NetworkItem {
    Q_OBJECT
public:
    explicit TUNItem(const Parts &parts, QWidget *parent = nullptr);
};

// The engine configuration's tun.stack.
class TunStackItem : public NetworkItem {
    Q_OBJECT
public:
    explicit TunStackItem(const Parts &parts, QWidget *parent = nullptr);
};

// NetworkProps.routeMode.
class RouteModeItem : public NetworkItem {
    Q_OBJECT
public:
    explicit RouteModeItem(const Parts &parts, QWidget *parent = nullptr);
};

// The engine configuration's tun.routeAddress; shown only in config mode.
class RouteAddressItem : public NetworkItem {
    Q_OBJECT
public:
    explicit RouteAddressItem(const Parts &parts, QWidget *parent = nullptr);
};

// The bypass list page: the list editor and its Reset.
SettingPage *makeBypassDomainPage(const NetworkItem::Parts &parts);

// The Network page: the System and Options sections; its Reset writes the
// default VpnProps, then the default Tun part (nothing else changes).
class NetworkListView : public SettingPage {
    Q_OBJECT
public:
    // The rows' parts; the Reset writes to the same store.
    struct Parts {
        NetworkItem::Parts items;

        Parts() = default;
        Parts(const ScreenContext &context)
            : items(context) {}
    };

    explicit NetworkListView(const Parts &parts, QWidget *parent = nullptr);
};

} // namespace tw
