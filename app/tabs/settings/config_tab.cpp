#include "tabs/settings/config_tab.h"

#include "l10n/app_localizations.h"
#include "tabs/settings/dns_list_view.h"
#include "tabs/settings/general_items.h"
#include "tabs/settings/network_items.h"
#include "tabs/settings/setting_rows.h"
#include "widgets/list_section.h"

#include <QVBoxLayout>

namespace tw {

ConfigTab::ConfigTab(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context) {
    const AppLocalizations &l = appLocalizations();
    m_network = openRow(
        {QStringLiteral("vpn_key"), l.network(), l.networkDesc()},
        [] { return appLocalizations().network(); },
        [context]() -> QWidget * { return new NetworkListView(context); });
    m_general = openRow(
        {QStringLiteral("build"), l.general(), l.generalDesc()},
        [] { return appLocalizations().general(); },
        [context]() -> QWidget * { return makeGeneralPage(context); });
    m_dns =
        openRow({QStringLiteral("dns"), QStringLiteral("DNS"), l.dnsDesc()}, QStringLiteral("DNS"),
                [context]() -> QWidget * { return new DnsListView(context); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(generateListView(generateSection({m_network, m_general, m_dns})));
}

} // namespace tw
