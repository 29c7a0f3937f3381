#include "clash/action_wire.h"

#include "clash/json_line.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace tw {
namespace {

struct WireNames {
    std::vector<std::string> byMethod;
    std::unordered_map<std::string_view, ActionMethod> byName;
};

const WireNames &wireNames() {
    static const WireNames names = [] {
        WireNames out;
        const auto methods = enumValues<ActionMethod>();
        for (ActionMethod m : methods) {
            out.byMethod.resize(std::max(out.byMethod.size(), std::size_t(m) + 1));
            out.byMethod[std::size_t(m)] = enumJsonName(m).toStdString();
        }
        for (ActionMethod m : methods)
            out.byName.emplace(out.byMethod[std::size_t(m)], m);
        return out;
    }();
    return names;
}

} // namespace

const std::string &actionWireName(ActionMethod method) {
    return wireNames().byMethod.at(std::size_t(method));
}

std::optional<ActionMethod> actionMethodFromWire(std::string_view name) {
    const auto &byName = wireNames().byName;
    const auto it = byName.find(name);
    return it == byName.end() ? std::nullopt : std::optional<ActionMethod>(it->second);
}

RequestId makeRequestId(ActionMethod method) {
    // Only unique, never secret: a fast generator of this thread will do
    // (splitmix64, seeded once; a state of plain bits needs no guard on each
    // use, as a generator object made on first use would).
    thread_local std::uint64_t state = 0;
    if (state == 0) {
        std::random_device device;
        state = (std::uint64_t(device()) << 32 | device()) | 1;
    }
    state += 0x9E3779B97F4A7C15u;
    std::uint64_t bits = state;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    bits ^= bits >> 31;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const std::string &name = actionWireName(method);
    RequestId id;
    char *const first = id.m_text.data();
    char *const last = first + id.m_text.size();
    // Every method name is far shorter; a longer one would lose its end.
    char *at = std::copy_n(name.data(), std::min<std::size_t>(name.size(), 24), first);
    *at++ = '#';
    at = std::to_chars(at, last, micros).ptr;
    // Eight letters from one draw: 26 to the 8th is far below 2 to the 64th.
    for (int i = 0; i < 8; ++i, bits /= 26)
        *at++ = char('a' + bits % 26);
    id.m_length = std::size_t(at - first);
    return id;
}

QByteArray actionLine(ActionMethod method, const Json &data, const Json &defaultValue,
                      std::string_view id) {
    // Method names and ids hold letters, digits and "#" only: nothing to escape.
    // Most data and defaults are literals, written as they are.
    const auto literal = [](const Json &value) -> std::string_view {
        if (value.is_null())
            return "null";
        if (value.is_boolean())
            return value.get<bool>() ? "true" : "false";
        return {};
    };
    std::string dataOwned;
    std::string_view dataText = literal(data);
    if (dataText.empty())
        dataText = dataOwned = jsonline::text(data);
    std::string defaultOwned;
    std::string_view defaultText = literal(defaultValue);
    if (defaultText.empty())
        defaultText = defaultOwned = jsonline::text(defaultValue);
    const std::string_view parts[] = {"{\"method\":\"",
                                      actionWireName(method),
                                      "\",\"data\":",
                                      dataText,
                                      ",\"default-value\":",
                                      defaultText,
                                      ",\"id\":\"",
                                      id,
                                      "\"}"};
    qsizetype size = 0;
    for (const std::string_view part : parts)
        size += qsizetype(part.size());
    // Written in place, with room for the line feed the transport adds.
    QByteArray line;
    line.reserve(size + 1);
    line.resize(size);
    char *at = line.data();
    for (const std::string_view part : parts)
        at = std::copy(part.begin(), part.end(), at);
    return line;
}

std::optional<ReplyFields> readReplyFields(const Json &reply) {
    if (!reply.is_object())
        return std::nullopt;
    ReplyFields fields;
    const auto method = reply.find("method");
    if (method == reply.end() || !method->is_string())
        return std::nullopt;
    const auto known = actionMethodFromWire(method->get_ref<const std::string &>());
    if (!known)
        return std::nullopt;
    fields.method = *known;
    if (const auto data = reply.find("data"); data != reply.end())
        fields.data = &*data;
    if (const auto id = reply.find("id"); id != reply.end() && !id->is_null()) {
        if (!id->is_string())
            return std::nullopt;
        fields.id = id->get_ref<const std::string &>();
    }
    return fields;
}

namespace {

// The form the engine writes its replies in: no blanks, the members in this
// order, the data a text or a literal, the id a plain text or null. It is
// matched by its fixed parts, a reply every few microseconds under load; a
// line of any other form goes through the member reader.
std::optional<ReplyLine> readCompactReplyLine(std::string_view line) {
    jsonline::CompactReader reader(line);
    if (!reader.skip("{\"method\":"))
        return std::nullopt;
    const auto name = reader.plainTextToken();
    const auto method =
        name ? actionMethodFromWire(name->substr(1, name->size() - 2)) : std::nullopt;
    if (!method || !reader.skip(",\"data\":"))
        return std::nullopt;
    ReplyLine reply;
    reply.method = *method;
    auto data = reader.textOrLiteral();
    if (!data || !reader.skip(",\"id\":"))
        return std::nullopt;
    reply.data = std::move(*data);
    const auto id = reader.lastPlainTextOrNull();
    if (!id)
        return std::nullopt;
    if (*id != "null")
        reply.id = id->substr(1, id->size() - 2);
    return reply;
}

} // namespace

std::optional<ReplyLine> readReplyLine(std::string_view line) {
    if (auto compact = readCompactReplyLine(line))
        return compact;
    jsonline::ObjectReader reader(line);
    ReplyLine reply;
    bool hasMethod = false;
    bool hasData = false;
    bool hasId = false;
    while (const auto name = reader.nextName()) {
        if (*name == "data" && !hasData) {
            // A text (megabytes of JSON, as a rule) found and decoded in one pass.
            std::size_t end = reader.position();
            if (auto text = jsonline::textAt(line, end)) {
                reply.data = Json(std::move(*text));
                hasData = true;
                reader.valueEndsAt(end);
                continue;
            }
        }
        const auto valueText = reader.valueText();
        if (!valueText)
            return std::nullopt;
        const jsonline::Member member{*name, *valueText};
        if (member.name == "method" && !hasMethod) {
            const auto wireName = jsonline::plainText(member.value);
            const auto method = wireName ? actionMethodFromWire(*wireName) : std::nullopt;
            if (!method)
                return std::nullopt;
            reply.method = *method;
            hasMethod = true;
        } else if (member.name == "data" && !hasData) {
            auto data = jsonline::value(member.value);
            if (!data)
                return std::nullopt;
            reply.data = std::move(*data);
            hasData = true;
        } else if (member.name == "id" && !hasId) {
            if (member.value != "null") {
                reply.id = jsonline::plainText(member.value);
                if (!reply.id)
                    return std::nullopt;
            }
            hasId = true;
        } else {
            return std::nullopt;
        }
    }
    if (!hasMethod || !reader.complete())
        return std::nullopt;
    return reply;
}

} // namespace tw
