#pragma once

// The text of a caught error, for the log line that reports it.

#include <QString>

#include <exception>

namespace tw {

// what() of a std::exception, in our own words for the JSON library's errors;
// for anything else a plain note that it was not one.
QString describeError(std::exception_ptr error);

} // namespace tw
