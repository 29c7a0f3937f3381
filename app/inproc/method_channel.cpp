/*
 * Answers each call with JSON null, whatever method is named.
 */
#include "inproc/method_channel.h"

namespace tw {

QCoro::Task<Json> NoNativeMethodChannel::invokeMethod(const QString &, const Json &) {
    co_return Json(nullptr);
}

} // namespace tw
