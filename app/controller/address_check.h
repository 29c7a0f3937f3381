#pragma once

// The dashboard checks the outward address again whenever the check-IP
// counter goes up. Connecting and disconnecting, an apply, a proxy choice and
// a mode change ask for that; a burst of requests raises the counter once,
// one debounce after the last.

#include <QObject>

namespace tw {

class ControllerRuntime;

class AddressCheck : public QObject {
    Q_OBJECT
public:
    AddressCheck(const ControllerRuntime &runtime, QObject *parent);

    void addCheckIpNumDebounce();

private:
    const ControllerRuntime &m_runtime;
};

} // namespace tw
