#include "clash/connections_reader.h"

#include "clash/json_line.h"
#include "models/json_error.h"
#include "models/record.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <unordered_map>
#include <utility>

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
    auto read = readUsual(reply);
    if (!read) {
        m_last = {};
        m_lastKeys.clear();
        m_lastKeyEnds.clear();
        return readWhole(reply);
    }
    m_last = read->connections;
    m_spareKeys = std::exchange(m_lastKeys, std::move(read->keys));
    m_spareKeyEnds = std::exchange(m_lastKeyEnds, std::move(read->keyEnds));
    return std::move(read->connections);
}

std::string_view ConnectionsReader::lastKey(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : m_lastKeyEnds[i - 1];
    return std::string_view(m_lastKeys).substr(start, m_lastKeyEnds[i] - start);
}

std::optional<ConnectionsReader::Read> ConnectionsReader::readUsual(std::string_view reply) {
    jsonline::ObjectReader members(reply);
    std::optional<Read> read;
    while (const auto name = members.nextName()) {
        if (*name == "connections") {
            if (read)
                return std::nullopt;
            // Read where it stands: the list is most of the reply.
            std::size_t at = members.position();
            read = readList(reply, at);
            if (!read)
                return std::nullopt;
            members.valueEndsAt(at);
        } else if (const auto text = members.valueText(); !text || !jsonline::value(*text)) {
            return std::nullopt; // not valid JSON
        }
    }
    if (!members.complete())
        return std::nullopt;
    if (!read)
        read.emplace();
    return read;
}

std::optional<ConnectionsReader::Read> ConnectionsReader::readList(std::string_view list,
                                                                   std::size_t &at) {
    Read read;
    if (list.substr(at, 4) == "null") {
        at += 4;
        return read;
    }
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

    // The last list's connection of a key: first where the last match left
    // off, else by a table of the last keys, made at the first miss.
    std::size_t cursor = 0;
    std::unordered_map<std::string_view, std::size_t> lastByKey;
    bool tabled = false;
    const auto known = [&](std::string_view key) -> const Connection * {
        if (key.empty())
            return nullptr; // never matched (see below)
        if (cursor < m_lastKeyEnds.size() && lastKey(cursor) == key)
            return &m_last.at(qsizetype(cursor++));
        if (!tabled) {
            lastByKey.reserve(m_lastKeyEnds.size());
            for (std::size_t i = 0; i < m_lastKeyEnds.size(); ++i)
                lastByKey.emplace(lastKey(i), i);
            tabled = true;
        }
        const auto found = lastByKey.find(key);
        if (found == lastByKey.end())
            return nullptr;
        cursor = found->second + 1;
        return &m_last.at(qsizetype(found->second));
    };

    read.connections.reserve(m_last.size());
    read.keys = std::move(m_spareKeys);
    read.keys.clear();
    read.keys.reserve(m_lastKeys.size());
    read.keyEnds = std::move(m_spareKeyEnds);
    read.keyEnds.clear();
    read.keyEnds.reserve(m_lastKeyEnds.size());
    bool more = !take(']');
    try {
        while (more) {
            skipBlanks();
            // The members other than the counters make the key, in order.
            const std::size_t keyStart = read.keys.size();
            std::optional<std::string_view> upload;
            std::optional<std::string_view> download;
            bool twice = false;
            // Each element is read as an object where it stands: one pass over it.
            jsonline::ObjectReader fields(list.substr(at));
            while (const auto field = fields.next()) {
                const bool isUpload = field->name == "upload";
                if (isUpload || field->name == "download") {
                    auto &counter = isUpload ? upload : download;
                    twice = twice || counter.has_value();
                    counter = field->value;
                    continue;
                }
                appendPart(read.keys, field->name);
                appendPart(read.keys, field->value);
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
            // Counters given twice: the record reader decides which counts,
            // and the connection is kept under an empty key, which no
            // connection of a list the record reader takes has (an id at least).
            const bool usual = !twice;
            if (!usual)
                read.keys.resize(keyStart);
            read.keyEnds.push_back(read.keys.size());
            std::optional<Json> up = usual && upload ? counterOf(*upload) : Json();
            std::optional<Json> down = usual && download ? counterOf(*download) : Json();
            if (!up || !down)
                return std::nullopt;
            if (const Connection *last = known(std::string_view(read.keys).substr(keyStart))) {
                Connection connection = *last;
                connection.upload = std::move(*up);
                connection.download = std::move(*down);
                read.connections.append(std::move(connection));
                continue;
            }
            read.connections.append(fromJson<Connection>(Json::parse(item.begin(), item.end())));
        }
    } catch (const std::exception &) {
        return std::nullopt; // the general reader names the fault
    }
    return read;
}

} // namespace tw
