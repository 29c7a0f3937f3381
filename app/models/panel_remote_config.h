#pragma once

// The remote configuration record: candidate panel hosts, links, the chat
// setting, feature switches, banners and campus-network host lines. Its
// reader is strict: a missing or mistyped key makes the whole record
// unreadable, and the source that sent it counts as failed.

#include "models/record.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tw {

struct Carousel {
    QString carouselImages;
    QString carouselAddress;
    TW_RECORD(Carousel)
    static auto fields() {
        return std::tuple{
            fieldKey("carouselImages", "Carouselimages", &Carousel::carouselImages, Required),
            fieldKey("carouselAddress", "Carouseladdress", &Carousel::carouselAddress, Required),
        };
    }
};

struct RemoteConfig {
    QString hostSource;
    QString customer;
    QString crisp;
    QString inviteLink;
    QString updateUrl;
    qint64 notice = 0;
    qint64 exchange = 0;
    qint64 trafficDetails = 0;
    qint64 onlineTicket = 0;
    QList<QString> hosts;
    QList<Carousel> carousel;
    QList<QString> campusHosts;
    TW_RECORD(RemoteConfig)
    static auto fields() {
        return std::tuple{
            fieldKey("hostSource", "host_source", &RemoteConfig::hostSource, Required),
            fieldKey("customer", "Customer", &RemoteConfig::customer, Required),
            field("crisp", &RemoteConfig::crisp, Required),
            fieldKey("inviteLink", "InviteLink", &RemoteConfig::inviteLink, Required),
            fieldKey("updateUrl", "UpdateUrl", &RemoteConfig::updateUrl, Required),
            field<StrictInt>("notice", &RemoteConfig::notice, Required),
            field<StrictInt>("exchange", &RemoteConfig::exchange, Required),
            fieldKey<StrictInt>("trafficDetails", "TrafficDetails", &RemoteConfig::trafficDetails,
                                Required),
            fieldKey<StrictInt>("onlineTicket", "OnlineTicket", &RemoteConfig::onlineTicket,
                                Required),
            field("hosts", &RemoteConfig::hosts, Required),
            fieldKey("carousel", "Carousel", &RemoteConfig::carousel, Required),
            field("campusHosts", &RemoteConfig::campusHosts),
        };
    }
    // Strict; "Authentication" must also be a text (its value is not kept).
    static RemoteConfig readJson(const Json &j);
};

} // namespace tw
