/*
 * Builds three rows with openRow, each given a function that makes its page from the shared store,
 * and stacks them in one section that fills the tab.
 */
#include "tabs/config_tab.h"

#include "l10n/app_localizations.h"
#include "tabs/settings/dns_list_view.h"
#include "tabs/settings/general_items.h"
#include "tabs/settings/network_items.h"
#include "tabs/settings/setting_rows.h"
#include "widgets/list_section.h"

#include <QVBoxLayout>

namespace tw {

ConfigTab::ConfigTab(AppStore &store, QWidget *parent)
    : QWidget(parent) {
    const AppLocalizations &l = appLocalizations();
    // The page makers copy this pointer, not the store, so the store must outlive every row that
    // can still call them.
    AppStore *shared = &store;
    // The row's own texts are read once, here; the page title is a function, which looks up the
    // current localizations each time it is called.
    m_network = openRow(
        {QStringLiteral("vpn_key"), l.network(), l.networkDesc()},
        [] { return appLocalizations().network(); },
        [shared]() -> QWidget * { return new NetworkListView(*shared); });
    m_general = openRow(
        {QStringLiteral("build"), l.general(), l.generalDesc()},
        [] { return appLocalizations().general(); },
        [shared]() -> QWidget * { return makeGeneralPage(*shared); });
    // The title is a plain string because "DNS" is not translated; only the description is.
    m_dns =
        openRow({QStringLiteral("dns"), QStringLiteral("DNS"), l.dnsDesc()}, QStringLiteral("DNS"),
                [shared]() -> QWidget * { return new DnsListView(*shared); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(generateListView(generateSection({m_network, m_general, m_dns})));
}

} // namespace tw
