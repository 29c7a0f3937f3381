/*
 * Builds the list of three rows and keeps pointers to them for the header's accessors; opening a
 * row runs a function that builds a new settings page.
 */
#include "tabs/settings/config_tab.h"

#include "l10n/app_localizations.h"
#include "tabs/settings/setting_rows.h"
#include "widgets/list_section.h"

#include <QVBoxLayout>

namespace tw {

ConfigTab::ConfigTab(const Parts &parts, QWidget *parent)
    : QWidget(parent) {
    const AppLocalizations &l = appLocalizations();
    // The title is passed as a function so that the text is looked up when it is called, not
    // frozen at construction. The page lambda copies its parts because `parts` is only a
    // reference.
    m_network = openRow(
        {QStringLiteral("vpn_key"), l.network(), l.networkDesc()},
        [] { return appLocalizations().network(); },
        [network = parts.network]() -> QWidget * { return new NetworkListView(network); });
    m_general = openRow(
        {QStringLiteral("build"), l.general(), l.generalDesc()},
        [] { return appLocalizations().general(); },
        [general = parts.general]() -> QWidget * { return makeGeneralPage(general); });
    m_dns =
        openRow({QStringLiteral("dns"), QStringLiteral("DNS"), l.dnsDesc()}, QStringLiteral("DNS"),
                [dns = parts.dns]() -> QWidget * { return new DnsListView(dns); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(generateListView(generateSection({m_network, m_general, m_dns})));
}

} // namespace tw
