#pragma once

// The head of an HTTP/1.x request (request line and header fields), read
// strictly: what the helper service cannot read with certainty it refuses.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw::service {

struct HttpHead {
    std::string method;
    std::string path;                     // as sent, without the query
    std::optional<std::string> authority; // host[:port] of an absolute-form target
    int minorVersion = 1;                 // HTTP/1.<minorVersion>
    std::vector<std::pair<std::string, std::string>> fields; // names in lower case

    // The value of a field sent exactly once; none when absent or repeated.
    std::optional<std::string> single(std::string_view lowerName) const;
    std::size_t count(std::string_view lowerName) const;
};

struct HttpHeadRead {
    std::optional<HttpHead> head;
    int status = 0; // the refusal's status otherwise (400, 431, 505)
    std::string error;
};

// The length of the head at the start of `bytes`, its blank line included
// ("\r\n\r\n", or bare line feeds); none while it is incomplete.
std::optional<std::size_t> httpHeadLength(std::string_view bytes);

// Reads a complete head (as httpHeadLength() delimits it).
HttpHeadRead readHttpHead(std::string_view head);

} // namespace tw::service
