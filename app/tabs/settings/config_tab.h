#pragma once

// The engine settings: three entries, Network, General and DNS, each opening
// its page beside the list (a full page on narrow windows).

#include "pages/screen_context.h"
#include "tabs/settings/dns_list_view.h"
#include "tabs/settings/general_items.h"
#include "tabs/settings/network_items.h"

#include <QWidget>

namespace tw {

class ListItem;

class ConfigTab : public QWidget {
    Q_OBJECT
public:
    // The parts of the three pages it opens.
    struct Parts {
        NetworkListView::Parts network;
        GeneralPageParts general;
        DnsListView::Parts dns;

        Parts() = default;
        Parts(const ScreenContext &context)
            : network(context)
            , general(context)
            , dns(context) {}
    };

    explicit ConfigTab(const Parts &parts, QWidget *parent = nullptr);

    ListItem *networkEntry() const { return m_network; }
    ListItem *generalEntry() const { return m_general; }
    ListItem *dnsEntry() const { return m_dns; }

private:
    ListItem *m_network;
    ListItem *m_general;
    ListItem *m_dns;
};

} // namespace tw
