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

template <class V>
SettingField<NetworkProps, V> networkField(AppStore &store, V NetworkProps::*member) {
    return {networkSettingSource(store), [member](const NetworkProps &n) { return n.*member; },
            [member](NetworkProps n, const V &v) {
                n.*member = v;
                return n;
            }};
}

template <class V> SettingField<ClashConfig, V> tunField(AppStore &store, V Tun::*member) {
    return {clashConfigSource(store), [member](const ClashConfig &c) { return c.tun.*member; },
            [member](ClashConfig c, const V &v) {
                c.tun.*member = v;
                return c;
            }};
}

} // namespace

NetworkItem::NetworkItem(ListItem *row, const char *name, QWidget *parent)
    : QWidget(parent)
    , m_row(row) {
    setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
}

SystemProxyItem::SystemProxyItem(const ScreenContext &context, QWidget *parent)
    : NetworkItem(switchRow<NetworkProps>(
                      {{}, appLocalizations().systemProxy(), appLocalizations().systemProxyDesc()},
                      networkField(*context.store, &NetworkProps::systemProxy)),
                  "SystemProxyItem", parent) {}

SettingPage *makeBypassDomainPage(const ScreenContext &context) {
    const SettingField<NetworkProps, QList<QString>> field =
        networkField(*context.store, &NetworkProps::bypassDomain);
    auto *page = new SettingPage;
    page->setObjectName(QStringLiteral("bypassDomainPage"));
    page->setContent(textListPage(field, appLocalizations().bypassDomain()));
    page->setOnReset([field] { field.write(NetworkProps::defaultBypassDomain()); });
    return page;
}

BypassDomainItem::BypassDomainItem(const ScreenContext &context, QWidget *parent)
    : NetworkItem(
          openRow(
              {{}, appLocalizations().bypassDomain(), appLocalizations().bypassDomainDesc()},
              [] { return appLocalizations().bypassDomain(); },
              [context]() -> QWidget * { return makeBypassDomainPage(context); }),
          "BypassDomainItem", parent) {}

TUNItem::TUNItem(const ScreenContext &context, QWidget *parent)
    : NetworkItem(
          switchRow<ClashConfig>({{}, appLocalizations().tun(), appLocalizations().tunDesc()},
                                 tunField(*context.store, &Tun::enable)),
          "TUNItem", parent) {}

TunStackItem::TunStackItem(const ScreenContext &context, QWidget *parent)
    : NetworkItem(optionsRow<ClashConfig, TunStack>(
                      {{}, appLocalizations().stackMode(), {}},
                      tunField(*context.store, &Tun::stack),
                      OptionsSpec<TunStack>{appLocalizations().stackMode(),
                                            enumValues<TunStack>(),
                                            [](const TunStack &s) { return enumName(s); },
                                            {},
                                            true}),
                  "TunStackItem", parent) {}

RouteModeItem::RouteModeItem(const ScreenContext &context, QWidget *parent)
    : NetworkItem(optionsRow<NetworkProps, RouteMode>(
                      {{}, appLocalizations().routeMode(), {}},
                      networkField(*context.store, &NetworkProps::routeMode),
                      OptionsSpec<RouteMode>{appLocalizations().routeMode(),
                                             enumValues<RouteMode>(),
                                             [](const RouteMode &m) { return routeModeLabel(m); },
                                             {},
                                             true}),
                  "RouteModeItem", parent) {}

RouteAddressItem::RouteAddressItem(const ScreenContext &context, QWidget *parent)
    : NetworkItem(
          listRow<ClashConfig>(
              {{}, appLocalizations().routeAddress(), appLocalizations().routeAddressDesc()},
              tunField(*context.store, &Tun::routeAddress),
              {appLocalizations().routeAddress(), appLocalizations().routeAddress()}),
          "RouteAddressItem", parent) {
    // Takes no space while the route mode is bypassPrivate; the list stays.
    QPointer<RouteAddressItem> self(this);
    bindField<NetworkProps, RouteMode>(this, networkField(*context.store, &NetworkProps::routeMode),
                                       [self](const RouteMode &mode) {
                                           if (!self)
                                               return;
                                           if (mode != RouteMode::config)
                                               self->hide();
                                           else if (self->parentWidget())
                                               self->show(); // never as a window of its own
                                       });
}

NetworkListView::NetworkListView(const ScreenContext &context, QWidget *parent)
    : SettingPage(parent)
    , m_context(context) {
    const AppLocalizations &l = appLocalizations();
    QList<QWidget *> items =
        generateSection({new SystemProxyItem(context), new BypassDomainItem(context)}, l.system());
    items += generateSection({new TUNItem(context), new TunStackItem(context),
                              new RouteModeItem(context), new RouteAddressItem(context)},
                             l.options());
    auto *list = generateListView(items);
    list->setObjectName(QStringLiteral("networkList"));
    setContent(list);
    VpnSetting *vpn = &m_context.store->vpnSetting();
    PatchClashConfig *config = &m_context.store->patchClashConfig();
    setOnReset([vpn, config] {
        vpn->updateState([](const VpnProps &) { return VpnProps{}; });
        config->updateState([](const ClashConfig &c) {
            ClashConfig next = c;
            next.tun = Tun{};
            return std::optional<ClashConfig>(next);
        });
    });
}

} // namespace tw
