#pragma once

// A change of the machine's network connectivity runs the callback (the
// application root passes one that refreshes the local address and asks for
// the outside address again). Starts watching when made, stops when gone.

#include <QObject>

#include <functional>

namespace tw {

class Connectivity;

class ConnectivityManager : public QObject {
    Q_OBJECT
public:
    ConnectivityManager(Connectivity &connectivity, std::function<void()> onChange,
                        QObject *parent = nullptr);
    ~ConnectivityManager() override;

private:
    Connectivity &m_connectivity;
};

} // namespace tw
