#pragma once

#include <string>

namespace tw::service {

// The system's message for an error code (no trailing line break) followed by
// " (os error <code>)".
std::string systemErrorText(int code);

// The last socket error code of the calling thread.
int lastSocketError();

} // namespace tw::service
