/*
 * Turns one request line into a Request and builds the line that answers it. Reading goes from the
 * narrowest reader to the widest: the compact form, then an object's members in any order, then
 * the full JSON parser, which alone gives a reason for a failure. The two quick readers answer
 * nullopt for whatever they do not take, and the next one starts again from the whole line. Each
 * way leaves the method and the id as JSON texts, which the reply copies in unchanged.
 */
#include "standin_request.h"

#include "clash/json_line.h"

#include <optional>

namespace standin {
namespace {

using Json = nlohmann::ordered_json;

// The form the app writes its requests in: no blanks, the members in this
// order, the data and the default a text or a literal, the id a plain text
// or null. It is matched by its fixed parts, as the app matches the replies;
// a line of any other form goes through the member reader.
std::optional<Request> readCompactRequest(std::string_view line) {
    tw::jsonline::CompactReader reader(line);
    if (!reader.skip("{\"method\":"))
        return std::nullopt;
    const auto methodText = reader.plainTextToken();
    if (!methodText || !reader.skip(",\"data\":"))
        return std::nullopt;
    auto data = reader.textOrLiteral();
    if (!data || !reader.skip(",\"default-value\":") || !reader.textOrLiteral() ||
        !reader.skip(",\"id\":"))
        return std::nullopt;
    const auto idText = reader.lastPlainTextOrNull();
    if (!idText)
        return std::nullopt;
    Request request;
    // The token still has its quotes: "ping" is 6 characters long with them, and the 4 from
    // position 1 are kept.
    request.method = methodText->substr(1, methodText->size() - 2);
    request.methodText = *methodText;
    request.data = std::move(*data);
    request.idText = *idText;
    return request;
}

std::optional<Request> readPlainRequest(std::string_view line) {
    if (auto compact = readCompactRequest(line))
        return compact;
    tw::jsonline::ObjectReader reader(line);
    Request request;
    // Stays when the line has no id, so the reply carries null.
    request.idText = "null";
    bool hasMethod = false;
    bool hasData = false;
    bool hasDefault = false;
    bool hasId = false;
    while (const auto member = reader.next()) {
        if (member->name == "method" && !hasMethod) {
            const auto name = tw::jsonline::plainText(member->value);
            if (!name)
                return std::nullopt;
            request.method = *name;
            request.methodText = member->value;
            hasMethod = true;
        } else if (member->name == "data" && !hasData) {
            auto data = tw::jsonline::value(member->value);
            if (!data)
                return std::nullopt;
            request.data = std::move(*data);
            hasData = true;
        } else if (member->name == "default-value" && !hasDefault) {
            if (!tw::jsonline::value(member->value))
                return std::nullopt;
            hasDefault = true;
        } else if (member->name == "id" && !hasId) {
            if (member->value != "null" && !tw::jsonline::plainText(member->value))
                return std::nullopt;
            request.idText = member->value;
            hasId = true;
        } else {
            // An unknown member or a repeated one lands here, since each branch takes its name
            // once; the JSON parser then decides.
            return std::nullopt;
        }
    }
    if (!hasMethod || !reader.complete())
        return std::nullopt;
    return request;
}

} // namespace

tw::platform::Result<Request> readRequest(std::string_view line) {
    if (auto request = readPlainRequest(line))
        return std::move(*request);
    Json json;
    try {
        json = Json::parse(line);
    } catch (const std::exception &e) {
        return tw::platform::Failure{e.what()};
    }
    if (!json.is_object())
        return tw::platform::Failure{"not a JSON object"};
    Request request;
    // A method that is missing or not a string leaves the name empty; the request is still
    // returned, not refused.
    if (const auto method = json.find("method"); method != json.end() && method->is_string())
        request.method = method->get<std::string>();
    if (json.contains("data"))
        request.data = json["data"];
    request.methodText = tw::jsonline::text(request.method);
    // Unlike the quick readers, this takes an id of any kind, such as a number; a missing one
    // becomes null.
    request.idText = tw::jsonline::text(json.contains("id") ? json["id"] : Json());
    return request;
}

std::string replyLine(const Request &request, const Json &result) {
    const std::string data = tw::jsonline::text(result);
    std::string line;
    // The fixed parts take 10 + 8 + 6 + 1 = 25 characters, so 32 covers them and the line is not
    // moved while it grows.
    line.reserve(32 + request.methodText.size() + data.size() + request.idText.size());
    line += "{\"method\":";
    line += request.methodText;
    line += ",\"data\":";
    line += data;
    line += ",\"id\":";
    line += request.idText;
    line += '}';
    return line;
}

} // namespace standin
