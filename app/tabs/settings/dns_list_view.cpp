/*
 * Builds rows that edit the DNS settings inside ClashConfig, one member per row. dnsField and
 * filterField pair a reader with a writer for a member pointer; the small item helpers wrap such a
 * field in a text or list row, and the constructor gathers the rows into two titled sections. The
 * store holds the state: a row's write takes a config, changes one member and hands back the whole
 * config. The override switch works on a source of its own, so neither the other rows nor Reset
 * touch it.
 */
#include "tabs/settings/dns_list_view.h"

#include "enum/enum_traits.h"
#include "l10n/app_localizations.h"
#include "models/config.h"
#include "providers/app_store.h"
#include "tabs/settings/setting_rows.h"
#include "widgets/list_section.h"

namespace tw {

namespace {

// Turns a pointer to a Dns member into a field: &Dns::ipv6, for example, reads c.dns.ipv6 and
// writes that flag alone. V is deduced from the member, so the field has the member's own type.
template <class V> SettingField<ClashConfig, V> dnsField(AppStore &store, V Dns::*member) {
    return {clashConfigSource(store), [member](const ClashConfig &c) { return c.dns.*member; },
            [member](ClashConfig c, const V &v) {
                // `c` is the lambda's own copy, so the config passed in stays untouched and the
                // members around this one keep their values.
                c.dns.*member = v;
                return c;
            }};
}

// The same pairing one level deeper, for members of c.dns.fallbackFilter; the rest of the DNS
// settings, such as the nameservers, pass through a write unchanged.
template <class V>
SettingField<ClashConfig, V> filterField(AppStore &store, V FallbackFilter::*member) {
    return {clashConfigSource(store),
            [member](const ClashConfig &c) { return c.dns.fallbackFilter.*member; },
            [member](ClashConfig c, const V &v) {
                c.dns.fallbackFilter.*member = v;
                return c;
            }};
}

// Used where an input row wants a conversion: the value is already text, so it is passed on
// without trimming or a check.
QString sameText(const QString &text) {
    return text;
}

// Text rows store what was typed, the empty text included; nothing is checked.
ListItem *textItem(AppStore &store, const QString &title, QString Dns::*member) {
    return inputRow<ClashConfig, QString>(
        {{}, title, {}}, dnsField(store, member),
        InputSpec<QString>{title, sameText, sameText, std::nullopt, std::nullopt, sameText});
}

// The dialog title is separate from the row's title because one caller, the nameserver row, needs
// the two to differ.
ListItem *listItem(AppStore &store, const RowText &text, QList<QString> Dns::*member,
                   const QString &dialogTitle) {
    return listRow<ClashConfig>(text, dnsField(store, member), {text.title, dialogTitle});
}

ListItem *filterListItem(AppStore &store, const RowText &text,
                         QList<QString> FallbackFilter::*member) {
    return listRow<ClashConfig>(text, filterField(store, member), {text.title, text.title});
}

// Gives the row back so that it can be named inside the list initialisers below; the name has to
// be Latin-1 text.
QWidget *withObjectName(QWidget *row, const char *name) {
    row->setObjectName(QString::fromLatin1(name));
    return row;
}

} // namespace

DnsListView::DnsListView(const Parts &parts, QWidget *parent)
    : SettingPage(parent) {
    // `parts.store` must be set, since it is dereferenced at once, and the store has to outlive
    // the page: the rows' fields and Reset keep going back to it.
    AppStore &store = *parts.store;
    const AppLocalizations &l = appLocalizations();
    // The source here is the bool itself, so the reader returns it as it is and the writer drops
    // the old value for the new one.
    auto *overrideItem = switchRow<bool>(
        {{}, l.overrideDns(), l.overrideDnsDesc()},
        SettingField<bool, bool>{overrideDnsSource(store), [](const bool &v) { return v; },
                                 [](bool, const bool &v) { return v; }});
    overrideItem->setObjectName(QStringLiteral("OverrideItem"));

    const QList<QWidget *> options{
        withObjectName(
            switchRow<ClashConfig>({{}, l.status(), l.statusDesc()}, dnsField(store, &Dns::enable)),
            "StatusItem"),
        withObjectName(textItem(store, l.listen(), &Dns::listen), "ListenItem"),
        withObjectName(
            switchRow<ClashConfig>({{}, l.useHosts(), {}}, dnsField(store, &Dns::useHosts)),
            "UseHostsItem"),
        withObjectName(switchRow<ClashConfig>({{}, l.useSystemHosts(), {}},
                                              dnsField(store, &Dns::useSystemHosts)),
                       "UseSystemHostsItem"),
        withObjectName(
            switchRow<ClashConfig>({{}, QStringLiteral("IPv6"), {}}, dnsField(store, &Dns::ipv6)),
            "IPv6Item"),
        withObjectName(switchRow<ClashConfig>({{}, l.respectRules(), l.respectRulesDesc()},
                                              dnsField(store, &Dns::respectRules)),
                       "RespectRulesItem"),
        withObjectName(switchRow<ClashConfig>({{}, QStringLiteral("PreferH3"), l.preferH3Desc()},
                                              dnsField(store, &Dns::preferH3)),
                       "PreferH3Item"),
        withObjectName(optionsRow<ClashConfig, DnsMode>(
                           {{}, l.dnsMode(), {}}, dnsField(store, &Dns::enhancedMode),
                           OptionsSpec<DnsMode>{l.dnsMode(),
                                                enumValues<DnsMode>(),
                                                [](const DnsMode &m) { return enumName(m); },
                                                {},
                                                true}),
                       "DnsModeItem"),
        withObjectName(textItem(store, l.fakeipRange(), &Dns::fakeIpRange), "FakeIpRangeItem"),
        withObjectName(
            listItem(store, {{}, l.fakeipFilter(), {}}, &Dns::fakeIpFilter, l.fakeipFilter()),
            "FakeIpFilterItem"),
        withObjectName(listItem(store, {{}, l.defaultNameserver(), l.defaultNameserverDesc()},
                                &Dns::defaultNameserver, l.defaultNameserver()),
                       "DefaultNameserverItem"),
        withObjectName(mapRow({{}, l.nameserverPolicy(), l.nameserverPolicyDesc()},
                              dnsField(store, &Dns::nameserverPolicy),
                              {l.nameserverPolicy(), l.nameserverPolicy()}),
                       "NameserverPolicyItem"),
        // The nameserver dialog keeps its Chinese title in every language.
        withObjectName(listItem(store, {{}, l.nameserver(), l.nameserverDesc()}, &Dns::nameserver,
                                QStringLiteral("域名服务器")),
                       "NameserverItem"),
        withObjectName(
            listItem(store, {{}, l.fallback(), l.fallbackDesc()}, &Dns::fallback, l.fallback()),
            "FallbackItem"),
        withObjectName(listItem(store, {{}, l.proxyNameserver(), l.proxyNameserverDesc()},
                                &Dns::proxyServerNameserver, l.proxyNameserver()),
                       "ProxyServerNameserverItem"),
    };

    const QString geoipCode = l.geoipCode();
    const QList<QWidget *> filter{
        withObjectName(switchRow<ClashConfig>({{}, QStringLiteral("Geoip"), {}},
                                              filterField(store, &FallbackFilter::geoip)),
                       "GeoipItem"),
        withObjectName(inputRow<ClashConfig, QString>(
                           {{}, geoipCode, {}}, filterField(store, &FallbackFilter::geoipCode),
                           InputSpec<QString>{geoipCode, sameText, sameText, std::nullopt,
                                              std::nullopt, sameText}),
                       "GeoipCodeItem"),
        withObjectName(
            filterListItem(store, {{}, QStringLiteral("Geosite"), {}}, &FallbackFilter::geosite),
            "GeositeItem"),
        withObjectName(filterListItem(store, {{}, l.ipcidr(), {}}, &FallbackFilter::ipcidr),
                       "IpcidrItem"),
        withObjectName(filterListItem(store, {{}, l.domain(), {}}, &FallbackFilter::domain),
                       "DomainItem"),
    };

    QList<QWidget *> items{overrideItem};
    items += generateSection(options, l.options());
    items += generateSection(filter, l.fallbackFilter());
    auto *list = generateListView(items);
    list->setObjectName(QStringLiteral("dnsList"));
    setContent(list);

    // A pointer to the store's object is captured, because the lambda outlives this constructor
    // and its local `store` reference.
    PatchClashConfig *config = &store.patchClashConfig();
    // The default DNS settings, the fallback filter included, in one change.
    setOnReset([config] {
        // updateState takes a function from the current config to the next one. Only `next.dns` is
        // replaced, so the port, the hosts and the other engine settings survive a reset.
        config->updateState([](const ClashConfig &c) {
            ClashConfig next = c;
            next.dns = Dns{};
            return std::optional<ClashConfig>(next);
        });
    });
}

} // namespace tw
