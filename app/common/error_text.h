#pragma once

// The text of a caught error, for the log line that reports it, and the
// form in which a screen shows a failure text.

#include <QString>

#include <exception>

namespace tw {

// what() of a std::exception, in our own words for the JSON library's errors;
// for anything else a plain note that it was not one.
QString describeError(std::exception_ptr error);

// The text with every "Exception: " taken out. Failure texts pass through it
// before a screen shows them: errors carried over from the panel and the
// engine arrive wrapped in that prefix, which tells the customer nothing.
QString withoutExceptionText(QString text);

} // namespace tw
