#pragma once

// Records of the in-process engine path of mobile builds. Compiled on every
// platform, run on none of the desktop ones. JSON keys equal field names.

#include "models/clash_runtime.h"
#include "models/config.h"

namespace tw {

// A call from the in-process engine: "protect" carries an Fd, "process" a
// ProcessData. A missing or unknown type fails with BadEnum.
struct InvokeMessage {
    InvokeMessageType type = InvokeMessageType::protect;
    Json data;
    TW_RECORD(InvokeMessage)
    static auto fields() {
        return std::tuple{field("type", &InvokeMessage::type, Required),
                          field("data", &InvokeMessage::data)};
    }
    static InvokeMessage readJson(const Json &j);
};

struct Fd {
    QString id;
    std::int64_t value = 0; // the socket handle to protect
    TW_RECORD(Fd)
    static auto fields() {
        return std::tuple{field("id", &Fd::id, Required), field("value", &Fd::value, Required)};
    }
};

struct ProcessData {
    QString id;
    Metadata metadata;
    TW_RECORD(ProcessData)
    static auto fields() {
        return std::tuple{field("id", &ProcessData::id, Required),
                          field("metadata", &ProcessData::metadata, Required)};
    }
};

// The app's answer to a process lookup: the owning process, "" when unknown.
struct ProcessMapItem {
    QString id;
    QString value;
    TW_RECORD(ProcessMapItem)
    static auto fields() {
        return std::tuple{field("id", &ProcessMapItem::id), field("value", &ProcessMapItem::value)};
    }
};

struct AndroidVpnOptions {
    bool enable = false;
    std::int64_t port = 0;
    std::optional<AccessControl> accessControl;
    bool allowBypass = false;
    bool systemProxy = false;
    QList<QString> bypassDomain;
    QString ipv4Address;
    QString ipv6Address;
    QList<QString> routeAddress;
    QString dnsServerAddress;
    TW_RECORD(AndroidVpnOptions)
    static auto fields() {
        return std::tuple{
            field("enable", &AndroidVpnOptions::enable, Required),
            field("port", &AndroidVpnOptions::port, Required),
            field("accessControl", &AndroidVpnOptions::accessControl),
            field("allowBypass", &AndroidVpnOptions::allowBypass, Required),
            field("systemProxy", &AndroidVpnOptions::systemProxy, Required),
            field("bypassDomain", &AndroidVpnOptions::bypassDomain, Required),
            field("ipv4Address", &AndroidVpnOptions::ipv4Address, Required),
            field("ipv6Address", &AndroidVpnOptions::ipv6Address, Required),
            field("routeAddress", &AndroidVpnOptions::routeAddress),
            field("dnsServerAddress", &AndroidVpnOptions::dnsServerAddress, Required)};
    }
};

} // namespace tw
