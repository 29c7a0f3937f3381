#pragma once

// The exact line the app's request layer writes for a request, so that the
// baseline sends lines of the same size.

#include "models/core.h"

#include <QByteArray>

namespace tw::bench {

QByteArray requestLine(ActionMethod method, const Json &data, const Json &defaultValue);

} // namespace tw::bench
