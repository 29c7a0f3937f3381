#include "clash/action_wire.h"

#include <chrono>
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

std::string dump(const Json &value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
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

std::string makeRequestId(ActionMethod method) {
    // Only unique, never secret: a fast generator of this thread will do.
    thread_local std::minstd_rand random{std::random_device{}()};
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const std::string &name = actionWireName(method);
    std::string id;
    id.reserve(name.size() + 1 + 20 + 8);
    id += name;
    id += '#';
    id += std::to_string(micros);
    for (int i = 0; i < 8; ++i)
        id += char('a' + random() % 26);
    return id;
}

QByteArray actionLine(ActionMethod method, const Json &data, const Json &defaultValue,
                      const std::string &id) {
    // Method names and ids hold letters, digits and "#" only: nothing to escape.
    const std::string dataText = data.is_null() ? std::string("null") : dump(data);
    const std::string defaultText = dump(defaultValue);
    const std::string &name = actionWireName(method);
    QByteArray line;
    line.reserve(qsizetype(48 + name.size() + dataText.size() + defaultText.size() + id.size()));
    line += "{\"method\":\"";
    line.append(name.data(), qsizetype(name.size()));
    line += "\",\"data\":";
    line.append(dataText.data(), qsizetype(dataText.size()));
    line += ",\"default-value\":";
    line.append(defaultText.data(), qsizetype(defaultText.size()));
    line += ",\"id\":\"";
    line.append(id.data(), qsizetype(id.size()));
    line += "\"}";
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

} // namespace tw
