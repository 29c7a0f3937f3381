/*
 * Connects single members of the network settings and of the engine configuration's tun part to
 * rows that show and edit them. Two helpers turn a member pointer into a field with a source, a
 * getter and a setter; the row builders need nothing else to read and write the store. Each item
 * passes its finished row to the common base, which wraps it in a widget, and the list view groups
 * the items into two sections with a reset.
 */
#include "tabs/settings/network_items.h"

#include "enum/enum_traits.h"
#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"
#include "models/config.h"
#include "providers/app_store.h"
#include "tabs/settings/setting_rows.h"
#include "widgets/list_section.h"

#include <QVBoxLayout>

namespace tw {

namespace {

// V follows from the member pointer, so a row whose value type doesn't match its member fails to
// compile.
template <class V>
SettingField<NetworkProps, V> networkField(AppStore &store, V NetworkProps::*member) {
    return {networkSettingSource(store), [member](const NetworkProps &n) { return n.*member; },
            [member](NetworkProps n, const V &v) {
                // The setter works on its own copy and returns the whole object with one member
                // replaced. Writing systemProxy therefore leaves bypassDomain and routeMode as
                // they were in the object passed in.
                n.*member = v;
                return n;
            }};
}

// Same scheme one level deeper: the member belongs to Tun, but the value read and written back is
// the whole ClashConfig, so settings outside tun pass through unchanged.
template <class V> SettingField<ClashConfig, V> tunField(AppStore &store, V Tun::*member) {
    return {clashConfigSource(store), [member](const ClashConfig &c) { return c.tun.*member; },
            [member](ClashConfig c, const V &v) {
                c.tun.*member = v;
                return c;
            }};
}

} // namespace

// The row is built before this widget exists and so starts without a parent; adding it to the
// layout makes it a child, which ties its lifetime to the item.
NetworkItem::NetworkItem(ListItem *row, const char *name, QWidget *parent)
    : QWidget(parent)
    , m_row(row) {
    setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
}

SystemProxyItem::SystemProxyItem(const Parts &parts, QWidget *parent)
    : NetworkItem(switchRow<NetworkProps>(
                      {{}, appLocalizations().systemProxy(), appLocalizations().systemProxyDesc()},
                      networkField(*parts.store, &NetworkProps::systemProxy)),
                  "SystemProxyItem", parent) {}

// The editor and the Reset share one field, so a reset goes through the same write path as an
// edit. The lambda keeps its own copy of the field, since it runs long after this function has
// returned.
SettingPage *makeBypassDomainPage(const NetworkItem::Parts &parts) {
    const SettingField<NetworkProps, QList<QString>> field =
        networkField(*parts.store, &NetworkProps::bypassDomain);
    auto *page = new SettingPage;
    page->setObjectName(QStringLiteral("bypassDomainPage"));
    page->setContent(textListPage(field, appLocalizations().bypassDomain()));
    page->setOnReset([field] { field.write(NetworkProps::defaultBypassDomain()); });
    return page;
}

// Title and page are passed as functions, so the list page is created by a call to the second one
// and not along with the row. That call can come after the constructor ends, which is why parts is
// captured by value.
BypassDomainItem::BypassDomainItem(const Parts &parts, QWidget *parent)
    : NetworkItem(
          openRow(
              {{}, appLocalizations().bypassDomain(), appLocalizations().bypassDomainDesc()},
              [] { return appLocalizations().bypassDomain(); },
              [parts]() -> QWidget * { return makeBypassDomainPage(parts); }),
          "BypassDomainItem", parent) {}

TUNItem::TUNItem(const Parts &parts, QWidget *parent)
    : NetworkItem(
          switchRow<ClashConfig>({{}, appLocalizations().tun(), appLocalizations().tunDesc()},
                                 tunField(*parts.store, &Tun::enable)),
          "TUNItem", parent) {}

// The choices are the enumerators themselves under their plain enum names, whereas the route mode
// below shows a label from routeModeLabel; a new enumerator appears in either list without a
// change here.
TunStackItem::TunStackItem(const Parts &parts, QWidget *parent)
    : NetworkItem(optionsRow<ClashConfig, TunStack>(
                      {{}, appLocalizations().stackMode(), {}}, tunField(*parts.store, &Tun::stack),
                      OptionsSpec<TunStack>{appLocalizations().stackMode(),
                                            enumValues<TunStack>(),
                                            [](const TunStack &s) { return enumName(s); },
                                            {},
                                            true}),
                  "TunStackItem", parent) {}

RouteModeItem::RouteModeItem(const Parts &parts, QWidget *parent)
    : NetworkItem(optionsRow<NetworkProps, RouteMode>(
                      {{}, appLocalizations().routeMode(), {}},
                      networkField(*parts.store, &NetworkProps::routeMode),
                      OptionsSpec<RouteMode>{appLocalizations().routeMode(),
                                             enumValues<RouteMode>(),
                                             [](const RouteMode &m) { return routeModeLabel(m); },
                                             {},
                                             true}),
                  "RouteModeItem", parent) {}

RouteAddressItem::RouteAddressItem(const Parts &parts, QWidget *parent)
    : NetworkItem(
          listRow<ClashConfig>(
              {{}, appLocalizations().routeAddress(), appLocalizations().routeAddressDesc()},
              tunField(*parts.store, &Tun::routeAddress),
              {appLocalizations().routeAddress(), appLocalizations().routeAddress()}),
          "RouteAddressItem", parent) {
    // Takes no space while the route mode is bypassPrivate; the list stays.
    QPointer<RouteAddressItem> self(this);
    // Only the visibility of this item depends on the mode. The field read here is in NetworkProps
    // while the row edits ClashConfig, so switching modes never touches the stored addresses.
    bindField<NetworkProps, RouteMode>(this, networkField(*parts.store, &NetworkProps::routeMode),
                                       [self](const RouteMode &mode) {
                                           if (!self)
                                               return;
                                           // Without a parent, show() would open a top-level
                                           // window. An item not yet placed in a page is left
                                           // alone instead, and appears together with its parent
                                           // unless it was hidden explicitly.
                                           if (mode != RouteMode::config)
                                               self->hide();
                                           else if (self->parentWidget())
                                               self->show(); // never as a window of its own
                                       });
}

NetworkListView::NetworkListView(const Parts &parts, QWidget *parent)
    : SettingPage(parent) {
    const AppLocalizations &l = appLocalizations();
    const NetworkItem::Parts &rows = parts.items;
    // The order in these lists is the order on the page. Each item gets the same parts, so the
    // rows and the reset below work on one store.
    QList<QWidget *> items =
        generateSection({new SystemProxyItem(rows), new BypassDomainItem(rows)}, l.system());
    items += generateSection({new TUNItem(rows), new TunStackItem(rows), new RouteModeItem(rows),
                              new RouteAddressItem(rows)},
                             l.options());
    auto *list = generateListView(items);
    list->setObjectName(QStringLiteral("networkList"));
    setContent(list);
    VpnSetting *vpn = &rows.store->vpnSetting();
    PatchClashConfig *config = &rows.store->patchClashConfig();
    // Captures the two settings objects rather than the page, so the callback doesn't depend on
    // any row. Both must outlive the page.
    setOnReset([vpn, config] {
        vpn->updateState([](const VpnProps &) { return VpnProps{}; });
        config->updateState([](const ClashConfig &c) {
            // Starts from the current configuration and replaces only tun, so enable, stack and
            // routeAddress return to their defaults together while the rest of the configuration
            // is kept.
            ClashConfig next = c;
            next.tun = Tun{};
            return std::optional<ClashConfig>(next);
        });
    });
}

} // namespace tw
