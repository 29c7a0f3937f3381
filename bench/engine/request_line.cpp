#include "request_line.h"

#include "clash/clash_handler_interface.h"

namespace tw::bench {

QByteArray requestLine(ActionMethod method, const Json &data, const Json &defaultValue) {
    Action action;
    action.method = method;
    action.data = data;
    action.defaultValue = defaultValue;
    action.id = makeRequestId(method);
    return jsonText(action).toUtf8() + '\n';
}

} // namespace tw::bench
