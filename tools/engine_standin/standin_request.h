#pragma once

// One request line of the app, as the stand-in answers it.

#include "platform/result.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace standin {

struct Request {
    std::string method;
    nlohmann::ordered_json data; // null when the request has none
    // The JSON texts of the method and the id as they go back in the reply.
    std::string methodText;
    std::string idText;
};

// The request a line holds; fails with the reason when the line is not JSON.
// The usual line, an object of plain members, is read in one pass; any other
// goes through the JSON parser.
tw::platform::Result<Request> readRequest(std::string_view line);

// The reply line (without its line ending) to a request.
std::string replyLine(const Request &request, const nlohmann::ordered_json &result);

} // namespace standin
