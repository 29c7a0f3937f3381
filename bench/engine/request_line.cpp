#include "request_line.h"

#include "clash/action_wire.h"

namespace tw::bench {

// The very line the engine link writes for the same request.
QByteArray requestLine(ActionMethod method, const Json &data, const Json &defaultValue) {
    return actionLine(method, data, defaultValue, makeRequestId(method).text()) + '\n';
}

} // namespace tw::bench
