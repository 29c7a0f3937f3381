#pragma once

// The engine settings: three entries, Network, General and DNS, each opening
// its page beside the list (a full page on narrow windows).

#include <QWidget>

namespace tw {

class AppStore;
class ListItem;

class ConfigTab : public QWidget {
    Q_OBJECT
public:
    explicit ConfigTab(AppStore &store, QWidget *parent = nullptr);

    ListItem *networkEntry() const { return m_network; }
    ListItem *generalEntry() const { return m_general; }
    ListItem *dnsEntry() const { return m_dns; }

private:
    ListItem *m_network;
    ListItem *m_general;
    ListItem *m_dns;
};

} // namespace tw
