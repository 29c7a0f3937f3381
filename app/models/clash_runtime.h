#pragma once

// What the engine reports while it runs: proxy groups and their members,
// delay results and open connections, read exactly in the engine's JSON form.

#include "enum/enums.h"
#include "models/record.h"

#include <optional>

namespace tw {

// One member of a group (a proxy, or a nested group reporting its group kind).
struct Proxy {
    QString name;
    QString type;               // the engine's type name, as sent
    std::optional<QString> now; // a nested group's current member
    TW_RECORD(Proxy)
    static auto fields() {
        return std::tuple{
            field("name", &Proxy::name, Required),
            field("type", &Proxy::type, Required),
            field("now", &Proxy::now),
        };
    }
};

struct Group {
    GroupType type = GroupType::Selector;
    QList<Proxy> all;
    std::optional<QString> now;
    std::optional<bool> hidden;
    std::optional<QString> testUrl;
    QString icon;
    QString name;
    TW_RECORD(Group)
    static auto fields() {
        return std::tuple{
            field("type", &Group::type, Required),
            field("all", &Group::all),
            field("now", &Group::now),
            field("hidden", &Group::hidden),
            field("testUrl", &Group::testUrl),
            field("icon", &Group::icon),
            field("name", &Group::name, Required),
        };
    }
    // A missing or null "type" is reported like an unknown kind (BadEnum,
    // listing the accepted names).
    static Group readJson(const Json &j);

    // The member shown as chosen. `proxyName` is the current profile's choice
    // for this group ("" when none). For groups whose member the engine picks
    // (URLTest, Fallback) the engine's `now` wins; otherwise the profile's.
    QString getCurrentSelectedName(const QString &proxyName) const;
};

// The first group named exactly `groupName`, or none.
std::optional<Group> getGroup(const QList<Group> &groups, const QString &groupName);

// One delay test: value 0 while testing, -1 without an answer in time, none
// when the engine gave no value.
struct Delay {
    QString name;
    QString url;
    std::optional<int> value;
    TW_RECORD(Delay)
    static auto fields() {
        return std::tuple{
            field("name", &Delay::name, Required),
            field("url", &Delay::url, Required),
            field("value", &Delay::value),
        };
    }
};

struct Metadata {
    std::int64_t uid = 0;
    QString network;
    QString sourceIP;
    QString sourcePort;
    QString destinationIP;
    QString destinationPort;
    QString host;
    QString process;
    QString remoteDestination;
    TW_RECORD(Metadata)
    static auto fields() {
        return std::tuple{
            field("uid", &Metadata::uid, Required),
            field("network", &Metadata::network, Required),
            field("sourceIP", &Metadata::sourceIP, Required),
            field("sourcePort", &Metadata::sourcePort, Required),
            field("destinationIP", &Metadata::destinationIP, Required),
            field("destinationPort", &Metadata::destinationPort, Required),
            field("host", &Metadata::host, Required),
            field("process", &Metadata::process, Required),
            field("remoteDestination", &Metadata::remoteDestination, Required),
        };
    }
};

struct Connection {
    QString id;
    Json upload; // a JSON number (integer or real, as sent) or null
    Json download;
    DateTime start;
    Metadata metadata;
    QList<QString> chains;
    TW_RECORD(Connection)
    static auto fields() {
        return std::tuple{
            field("id", &Connection::id, Required),
            field("upload", &Connection::upload),
            field("download", &Connection::download),
            field("start", &Connection::start, Required),
            field("metadata", &Connection::metadata, Required),
            field("chains", &Connection::chains, Required),
        };
    }
    static Connection readJson(const Json &j);

    // "network://host/destinationIP:port", an empty host or address left out
    // together with its "/".
    QString desc() const;
};

} // namespace tw
