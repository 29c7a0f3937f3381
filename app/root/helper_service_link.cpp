/*
 * Forwards each helper call unchanged to the system layer's Request and hands its task straight
 * back to the caller.
 */
#include "root/helper_service_link.h"

#include "system/request.h"

namespace tw {

QCoro::Task<bool> HelperServiceLink::ping() {
    return m_request.ping();
}

QCoro::Task<bool> HelperServiceLink::start(const QString &enginePath, const QString &arg) {
    return m_request.start(enginePath, arg);
}

QCoro::Task<bool> HelperServiceLink::stop() {
    return m_request.stop();
}

} // namespace tw
