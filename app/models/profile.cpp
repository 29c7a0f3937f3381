/*
 * Builds profile values and reads the quota header of a subscription. The header is cut into
 * key=value items, parseHeaderInt turns each value into a number or none, and the four known keys
 * are then copied into a SubscriptionInfo. Nothing here touches the disk or the network.
 */
#include "models/profile.h"

#include <QStringList>

#include <limits>

namespace tw {

namespace {

// A whole number as a header may carry it: blanks around it, an optional sign,
// decimal digits or hexadecimal after "0x"; it must fit in 64 signed bits.
std::optional<std::int64_t> parseHeaderInt(const QString &raw) {
    const QString text = raw.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    // A lone "0" has no second character and stays decimal, while "0x" without digits leaves
    // nothing to read and gives none at the next check. A leading zero does not mean octal: "010"
    // is 10.
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;
    // Magnitude limit: 2^63 - 1, or 2^63 for a negative number.
    const std::uint64_t limit =
        negative ? std::uint64_t(1) << 63 : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        // Tested before multiplying, because the product could wrap around. At 922337203685477580
        // a positive decimal still accepts the digit 7, but 8 lowers the quotient to
        // 922337203685477579 and is refused.
        if (value > (limit - std::uint64_t(digit)) / std::uint64_t(base))
            return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
    }
    // A magnitude of 2^63 has no positive 64-bit counterpart to negate, so the minimum is returned
    // directly.
    if (negative)
        return value == (std::uint64_t(1) << 63) ? std::numeric_limits<std::int64_t>::min()
                                                 : -std::int64_t(value);
    return std::int64_t(value);
}

} // namespace

SubscriptionInfo SubscriptionInfo::formHString(const std::optional<QString> &header) {
    SubscriptionInfo info;
    if (!header)
        return info;
    // Later items replace earlier ones with the same key; an unreadable value
    // replaces too, and then counts as 0.
    OrderedMap<QString, std::optional<std::int64_t>> values;
    for (const QString &part : header->split(u';')) {
        // For "total=1=2" the value is "1", as pieces after the second are ignored. "total=" still
        // has two pieces, so it is stored as unreadable.
        const QStringList pieces = part.trimmed().split(u'=');
        if (pieces.size() < 2)
            continue;
        values.insert(pieces[0], parseHeaderInt(pieces[1]));
    }
    const auto get = [&](const char *key) {
        // A null pointer means the key was absent, an empty optional that its value was
        // unreadable.
        const auto *v = values.find(QString::fromLatin1(key));
        return v && *v ? **v : 0;
    };
    info.upload = get("upload");
    info.download = get("download");
    info.total = get("total");
    info.expire = get("expire");
    return info;
}

Profile Profile::normal(const std::optional<QString> &label, const QString &url) {
    Profile p;
    p.id = kDefaultId;
    p.label = label;
    p.url = url;
    p.autoUpdateDuration = kDefaultAutoUpdateDuration;
    p.autoUpdate = true;
    return p;
}

QString Profile::downloadLabel(const std::optional<QString> &dispositionFileName) const {
    // A label that is set but empty still wins over the file name.
    if (label)
        return *label;
    if (dispositionFileName)
        return *dispositionFileName;
    return id;
}

std::optional<Profile> getProfile(const QList<Profile> &profiles, const QString &id) {
    for (const auto &p : profiles)
        if (p.id == id)
            return p;
    return std::nullopt;
}

} // namespace tw
