#pragma once

// A change of the machine's network connectivity runs the callback (the
// application root passes one that refreshes the local address and asks for
// the outside address again); starting the watch runs it once for the state
// found then. Making it starts nothing: the app starts the watch after its
// first frame (start()), and it stops when the manager goes.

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

    // Starts watching (the system's back end loads here). Once.
    void start();

private:
    Connectivity &m_connectivity;
    std::function<void()> m_onChange;
};

} // namespace tw
