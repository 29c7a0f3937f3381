// The fuzz target of the helper service's start-body reader: whatever the
// bytes, the reader must neither crash nor accept text that is not JSON, an
// accepted body must mean what a general JSON reader makes of it, and every
// refusal must say where the problem is.
#include "fuzz_target.h"

#include "hub/start_params.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fault(std::string_view body, const char *what, const std::string &detail) {
    std::fprintf(stderr, "start body reader fault: %s (%s)\nbody bytes:", what, detail.c_str());
    for (unsigned char c : body)
        std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

bool endsWithPosition(const std::string &message) {
    const auto at = message.rfind(" at line ");
    if (at == std::string::npos)
        return false;
    const auto column = message.find(" column ", at);
    return column != std::string::npos && column + 8 < message.size() &&
           message.find_first_not_of("0123456789", column + 8) == std::string::npos;
}

} // namespace

void checkStartBody(std::string_view body) {
    const auto read = tw::service::readStartParams(body);
    if (!read.params) {
        if (read.error.empty() || !endsWithPosition(read.error))
            fault(body, "a refusal without its position", read.error);
        return;
    }
    nlohmann::json general;
    try {
        general = nlohmann::json::parse(body.begin(), body.end());
    } catch (const std::exception &e) {
        fault(body, "accepted text that is not JSON", e.what());
    }
    std::string path;
    std::string arg;
    if (general.is_array() && general.size() == 2 && general[0].is_string() &&
        general[1].is_string()) {
        path = general[0].get<std::string>();
        arg = general[1].get<std::string>();
    } else if (general.is_object() && general.contains("path") && general["path"].is_string() &&
               general.contains("arg") && general["arg"].is_string()) {
        path = general["path"].get<std::string>();
        arg = general["arg"].get<std::string>();
    } else {
        fault(body, "accepted a body without a path and an argument", general.dump());
    }
    if (path != read.params->path || arg != read.params->arg)
        fault(body, "read other values than a general JSON reader", general.dump());
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size) {
    checkStartBody(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
