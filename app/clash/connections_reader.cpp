#include "clash/connections_reader.h"

#include "clash/json_line.h"
#include "models/json_error.h"
#include "models/record.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace tw {

namespace {

void appendPart(std::string &key, std::string_view part) {
    const auto size = static_cast<std::uint32_t>(part.size());
    key.append(reinterpret_cast<const char *>(&size), sizeof size);
    key.append(part);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A counter's value as the parser reads it: whole numbers of up to 18 digits
// directly (the parser keeps a plain one unsigned), anything else through
// it. None when it is no number and no null: the record reader names that.
std::optional<Json> counterOf(std::string_view text) {
    if (text == "null")
        return Json();
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    const bool plain = !digits.empty() && digits.size() <= 18 &&
                       (digits.front() != '0' || (digits.size() == 1 && !negative)) &&
                       std::all_of(digits.begin(), digits.end(), isDigit);
    if (plain) {
        std::uint64_t value = 0;
        for (const char c : digits)
            value = value * 10 + std::uint64_t(c - '0');
        return negative ? Json(-static_cast<std::int64_t>(value)) : Json(value);
    }
    auto parsed = jsonline::value(text);
    if (!parsed || !parsed->is_number())
        return std::nullopt;
    return parsed;
}

} // namespace

QList<Connection> ConnectionsReader::readWhole(std::string_view reply) {
    const Json object = Json::parse(reply.begin(), reply.end());
    QList<Connection> connections;
    if (!object.is_object())
        throw JsonReadError(JsonReadError::Kind::WrongType,
                            "connections: the reply is not an object");
    const auto list = object.find("connections");
    if (list == object.end() || list->is_null())
        return connections;
    if (!list->is_array())
        throw JsonReadError(JsonReadError::Kind::WrongType, "connections: not a list");
    connections.reserve(qsizetype(list->size()));
    for (const Json &item : *list)
        connections.append(fromJson<Connection>(item));
    return connections;
}

QList<Connection> ConnectionsReader::read(std::string_view reply) {
    const std::lock_guard<std::mutex> turn(m_reading);
    if (auto connections = readUsual(reply))
        return std::move(*connections);
    m_last.clear();
    return readWhole(reply);
}

std::optional<QList<Connection>> ConnectionsReader::readUsual(std::string_view reply) {
    jsonline::ObjectReader members(reply);
    std::optional<std::string_view> listText;
    while (const auto member = members.next()) {
        if (member->name == "connections") {
            if (listText)
                return std::nullopt;
            listText = member->value;
        } else if (!jsonline::value(member->value)) {
            return std::nullopt; // not valid JSON
        }
    }
    if (!members.complete())
        return std::nullopt;
    QList<Connection> connections;
    if (!listText || *listText == "null") {
        m_last.clear();
        return connections;
    }

    std::unordered_map<std::string, Connection> next;
    next.reserve(m_last.size());
    std::string key;
    // Each element is read as an object where it stands: one pass over it.
    const std::string_view list = *listText;
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < list.size() && jsonline::isBlank(list[at]))
            ++at;
    };
    const auto take = [&](char c) {
        skipBlanks();
        if (at == list.size() || list[at] != c)
            return false;
        ++at;
        return true;
    };
    if (!take('['))
        return std::nullopt;
    bool more = !take(']');
    try {
        while (more) {
            skipBlanks();
            // The members other than the counters make the key, in order.
            key.clear();
            std::optional<std::string_view> upload;
            std::optional<std::string_view> download;
            bool twice = false;
            jsonline::ObjectReader fields(list.substr(at));
            while (const auto field = fields.next()) {
                const bool isUpload = field->name == "upload";
                if (isUpload || field->name == "download") {
                    auto &counter = isUpload ? upload : download;
                    twice = twice || counter.has_value();
                    counter = field->value;
                    continue;
                }
                appendPart(key, field->name);
                appendPart(key, field->value);
            }
            if (!fields.closed())
                return std::nullopt;
            const std::string_view item = list.substr(at, fields.position());
            at += fields.position();
            if (!take(',')) {
                if (!take(']'))
                    return std::nullopt;
                more = false;
            }
            // Counters given twice: the record reader decides which counts.
            const bool usual = !twice;
            std::optional<Json> up = usual && upload ? counterOf(*upload) : Json();
            std::optional<Json> down = usual && download ? counterOf(*download) : Json();
            if (!up || !down)
                return std::nullopt;
            if (usual) {
                auto known = m_last.extract(key);
                if (!known.empty()) {
                    known.mapped().upload = std::move(*up);
                    known.mapped().download = std::move(*down);
                    connections.append(known.mapped());
                    next.insert(std::move(known));
                    continue;
                }
                if (const auto again = next.find(key); again != next.end()) {
                    Connection connection = again->second;
                    connection.upload = std::move(*up);
                    connection.download = std::move(*down);
                    connections.append(std::move(connection));
                    continue;
                }
            }
            const Connection connection =
                fromJson<Connection>(Json::parse(item.begin(), item.end()));
            connections.append(connection);
            if (usual)
                next.emplace(key, connection);
        }
    } catch (const std::exception &) {
        return std::nullopt; // the general reader names the fault
    }
    skipBlanks();
    if (at != list.size())
        return std::nullopt;
    m_last = std::move(next);
    return connections;
}

} // namespace tw
