#pragma once

#include <stdexcept>
#include <string>

namespace tw {

// Raised by every JSON reader of a record. A reader fails as a whole: the
// caller either passes the error on or falls back to a default, never to a
// half-read record.
class JsonReadError : public std::runtime_error {
public:
    enum class Kind {
        WrongType,  // a value of the wrong JSON kind
        MissingKey, // a required key is missing or null
        BadEnum,    // a name outside an enumeration's JSON names
        BadFormat,  // a text that does not parse (dates, numbers in text)
    };

    JsonReadError(Kind kind, const std::string &message)
        : std::runtime_error(message)
        , m_kind(kind) {}

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace tw
