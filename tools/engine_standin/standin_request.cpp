#include "standin_request.h"

#include "clash/json_line.h"

#include <optional>

namespace standin {
namespace {

using Json = nlohmann::ordered_json;

// Moves `at` past `part` when the line goes on with it there.
bool skip(std::string_view line, std::size_t &at, std::string_view part) {
    if (line.substr(at, part.size()) != part)
        return false;
    at += part.size();
    return true;
}

// A text or a literal at `at`, with `at` moved past it.
bool compactValueAt(std::string_view line, std::size_t &at, Json &value) {
    if (auto text = tw::jsonline::textAt(line, at)) {
        value = std::move(*text);
        return true;
    }
    const std::string_view rest = line.substr(at);
    if (rest.starts_with("null")) {
        value = nullptr;
        at += 4;
    } else if (rest.starts_with("true")) {
        value = true;
        at += 4;
    } else if (rest.starts_with("false")) {
        value = false;
        at += 5;
    } else {
        return false;
    }
    return true;
}

// The form the app writes its requests in: no blanks, the members in this
// order, the data and the default a text or a literal, the id a plain text
// or null. It is matched by its fixed parts, as the app matches the replies;
// a line of any other form goes through the member reader.
std::optional<Request> readCompactRequest(std::string_view line) {
    constexpr std::string_view kHead = "{\"method\":\"";
    if (!line.starts_with(kHead))
        return std::nullopt;
    const std::size_t nameEnd = line.find('"', kHead.size());
    if (nameEnd == std::string_view::npos)
        return std::nullopt;
    const std::string_view methodText = line.substr(kHead.size() - 1, nameEnd + 2 - kHead.size());
    const auto name = tw::jsonline::plainText(methodText);
    if (!name)
        return std::nullopt;
    Request request;
    Json defaultValue;
    std::size_t at = nameEnd + 1;
    if (!skip(line, at, ",\"data\":") || !compactValueAt(line, at, request.data) ||
        !skip(line, at, ",\"default-value\":") || !compactValueAt(line, at, defaultValue) ||
        !skip(line, at, ",\"id\":"))
        return std::nullopt;
    const std::string_view id = line.substr(at);
    if (id == "null}") {
        request.idText = "null";
    } else if (id.ends_with("\"}") && tw::jsonline::plainText(id.substr(0, id.size() - 1))) {
        request.idText = id.substr(0, id.size() - 1);
    } else {
        return std::nullopt;
    }
    request.method = *name;
    request.methodText = methodText;
    return request;
}

std::optional<Request> readPlainRequest(std::string_view line) {
    if (auto compact = readCompactRequest(line))
        return compact;
    tw::jsonline::ObjectReader reader(line);
    Request request;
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
    if (const auto method = json.find("method"); method != json.end() && method->is_string())
        request.method = method->get<std::string>();
    if (json.contains("data"))
        request.data = json["data"];
    request.methodText = tw::jsonline::text(request.method);
    request.idText = tw::jsonline::text(json.contains("id") ? json["id"] : Json());
    return request;
}

std::string replyLine(const Request &request, const Json &result) {
    const std::string data = tw::jsonline::text(result);
    std::string line;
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
