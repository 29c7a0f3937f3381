#pragma once

// The engine settings: three entries, Network, General and DNS, each opening
// its page beside the list (a full page on narrow windows).

#include "pages/screen_context.h"

#include <QWidget>

namespace tw {

class ListItem;

class ConfigTab : public QWidget {
    Q_OBJECT
public:
    explicit ConfigTab(const ScreenContext &context, QWidget *parent = nullptr);

    ListItem *networkEntry() const { return m_network; }
    ListItem *generalEntry() const { return m_general; }
    ListItem *dnsEntry() const { return m_dns; }

private:
    ScreenContext m_context;
    ListItem *m_network;
    ListItem *m_general;
    ListItem *m_dns;
};

} // namespace tw
