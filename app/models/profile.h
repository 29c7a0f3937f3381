#pragma once

// Profiles: what the app knows about one engine configuration (a subscription
// downloaded from a URL or an imported file). The configuration text itself
// lives in "<profiles folder>/<id>.yaml" (see models/profile_files.h).
//
// Downloading a subscription (three tries) and validating a text through the
// engine live with the request and engine helpers; they use:
//   - SubscriptionInfo::formHString(header "subscription-userinfo"),
//   - Profile::downloadLabel(file name from "content-disposition"),
//   - ProfileFiles::write(id, bytes) after the engine accepted the text,
//   - tw::copyWith(profile, ...) with lastUpdateDate = DateTime::now().

#include "enum/enums.h"
#include "models/record.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tw {

// Quota of a subscription. All counts in bytes; expire in seconds since the
// epoch, 0 for none.
struct SubscriptionInfo {
    std::int64_t upload = 0;
    std::int64_t download = 0;
    std::int64_t total = 0;
    std::int64_t expire = 0;

    TW_RECORD(SubscriptionInfo)
    static auto fields() {
        return std::tuple{
            field("upload", &SubscriptionInfo::upload),
            field("download", &SubscriptionInfo::download),
            field("total", &SubscriptionInfo::total),
            field("expire", &SubscriptionInfo::expire),
        };
    }

    // The "subscription-userinfo" header: "upload=1; download=2; total=3; expire=4".
    // Never fails: a missing header, key or unreadable value counts as 0.
    static SubscriptionInfo formHString(const std::optional<QString> &header);
};

struct Profile {
    QString id;
    std::optional<QString> label;
    std::optional<QString> currentGroupName;
    QString url;
    std::optional<DateTime> lastUpdateDate;
    Micros autoUpdateDuration{0};
    std::optional<SubscriptionInfo> subscriptionInfo;
    bool autoUpdate = true;
    OrderedMap<QString, QString> selectedMap;
    OrderedSet<QString> unfoldSet;
    bool isUpdating = false; // set and cleared by callers only; never stored

    TW_RECORD(Profile)
    static auto fields() {
        return std::tuple{
            field("id", &Profile::id, Required),
            field("label", &Profile::label),
            field("currentGroupName", &Profile::currentGroupName),
            field("url", &Profile::url),
            field("lastUpdateDate", &Profile::lastUpdateDate),
            field("autoUpdateDuration", &Profile::autoUpdateDuration, Required),
            field("subscriptionInfo", &Profile::subscriptionInfo),
            field("autoUpdate", &Profile::autoUpdate),
            field("selectedMap", &Profile::selectedMap),
            field("unfoldSet", &Profile::unfoldSet),
            field("isUpdating", &Profile::isUpdating, NoJson),
        };
    }

    // Every profile the app creates has this id (and so the file "data.yaml").
    static inline const QString kDefaultId = QStringLiteral("data");
    static constexpr Micros kDefaultAutoUpdateDuration = Micros(86400LL * 1000000LL);

    // A new profile: id "data", daily automatic updates.
    static Profile normal(const std::optional<QString> &label = std::nullopt,
                          const QString &url = QString());

    // url when the profile came from an address, file otherwise.
    ProfileType type() const { return url.isEmpty() ? ProfileType::file : ProfileType::url; }

    // The label after a download: the profile's own label, else the file name
    // from "content-disposition", else the id. The file name is only ever a
    // label here; it never names a file.
    QString downloadLabel(const std::optional<QString> &dispositionFileName) const;

    // The label shown: the label, or the id when there is none.
    QString displayName() const { return label.value_or(id); }

    static Profile fromJson(const Json &j) { return tw::fromJson<Profile>(j); }
    Json toJson() const { return tw::toJson(*this); }
};

// The first profile with this exact id, else none.
std::optional<Profile> getProfile(const QList<Profile> &profiles, const QString &id);

} // namespace tw
