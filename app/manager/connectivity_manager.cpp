#include "manager/connectivity_manager.h"

#include "shell/connectivity.h"

namespace tw {

ConnectivityManager::ConnectivityManager(Connectivity &connectivity, std::function<void()> onChange,
                                         QObject *parent)
    : QObject(parent)
    , m_connectivity(connectivity) {
    connect(&connectivity, &Connectivity::changed, this, [onChange = std::move(onChange)] {
        if (onChange)
            onChange();
    });
}

void ConnectivityManager::start() {
    if (!m_connectivity.running())
        m_connectivity.start();
}

ConnectivityManager::~ConnectivityManager() {
    m_connectivity.stop();
}

} // namespace tw
