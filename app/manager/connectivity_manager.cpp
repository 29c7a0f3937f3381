#include "manager/connectivity_manager.h"

#include "shell/connectivity.h"

namespace tw {

ConnectivityManager::ConnectivityManager(Connectivity &connectivity, std::function<void()> onChange,
                                         QObject *parent)
    : QObject(parent)
    , m_connectivity(connectivity)
    , m_onChange(std::move(onChange)) {
    connect(&connectivity, &Connectivity::changed, this, [this] {
        if (m_onChange)
            m_onChange();
    });
}

void ConnectivityManager::start() {
    if (m_connectivity.running())
        return;
    m_connectivity.start();
    // The watch reports changes only; the state found at the start counts as
    // the first one, so the local address is looked up without waiting for
    // the network to change.
    if (m_onChange)
        m_onChange();
}

ConnectivityManager::~ConnectivityManager() {
    m_connectivity.stop();
}

} // namespace tw
