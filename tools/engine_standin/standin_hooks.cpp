/*
 * Builds one Hooks value from the environment, one variable after another, with an unset variable
 * reading as empty text and leaving the default. List variables are cut at commas and their parts
 * trimmed, and a number that cannot be read falls back to a set value. The load settings are
 * stricter: readLoadHooks refuses a bad one, and its reason travels to the caller in the error
 * field.
 */
#include "standin_hooks.h"

#include "standin_load.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace standin {
namespace {

std::string env(const char *name) {
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string trim(const std::string &s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

int toInt(const std::string &s, int fallback) {
    try {
        // Stops at the first character that is not a digit, so "250ms" gives 250; text without a
        // leading number, or one too big for int, throws and gives the fallback.
        return std::stoi(s);
    } catch (...) {
        return fallback;
    }
}

} // namespace

Hooks Hooks::fromEnvironment() {
    Hooks h;
    std::stringstream late(env("TIDEWELL_STANDIN_LATE"));
    for (std::string item; std::getline(late, item, ',');) {
        const auto colon = item.find(':');
        if (colon == std::string::npos)
            continue;
        h.late[trim(item.substr(0, colon))] =
            std::chrono::milliseconds(toInt(trim(item.substr(colon + 1)), 0));
    }
    std::stringstream silent(env("TIDEWELL_STANDIN_SILENT"));
    for (std::string item; std::getline(silent, item, ',');)
        if (!trim(item).empty())
            h.silent.insert(trim(item));
    std::stringstream fail(env("TIDEWELL_STANDIN_FAIL"));
    for (std::string item; std::getline(fail, item, ',');) {
        // Only the first colon splits, so "a:b:c" fails method a with the text "b:c". A comma
        // cannot be part of the text, as it has already ended the item.
        const auto colon = item.find(':');
        const std::string method = trim(item.substr(0, colon));
        if (method.empty())
            continue;
        h.fail[method] = colon == std::string::npos ? method + " failed by the test hook"
                                                    : trim(item.substr(colon + 1));
    }
    h.malformed = env("TIDEWELL_STANDIN_MALFORMED") == "1";
    if (!env("TIDEWELL_STANDIN_EXIT_AT_ONCE").empty())
        h.exitAtOnce = toInt(env("TIDEWELL_STANDIN_EXIT_AT_ONCE"), 1);
    h.noConnect = env("TIDEWELL_STANDIN_NO_CONNECT") == "1";
    const auto ending = env("TIDEWELL_STANDIN_LINE_ENDING");
    if (ending == "crlf")
        h.lineEnding = LineEnding::crlf;
    else if (ending == "cr")
        h.lineEnding = LineEnding::cr;
    h.pad = env("TIDEWELL_STANDIN_PAD") == "1";
    h.recordFile = env("TIDEWELL_STANDIN_RECORD");
    if (!env("TIDEWELL_STANDIN_EVENT_INTERVAL_MS").empty())
        h.eventInterval = std::chrono::milliseconds(
            std::max(10, toInt(env("TIDEWELL_STANDIN_EVENT_INTERVAL_MS"), 200)));
    h.error = readLoadHooks(env, h);
    return h;
}

} // namespace standin
