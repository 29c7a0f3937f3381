/*
 * Picks one address of this machine and gives it as text. getLocalIpAddress reads the interfaces
 * into plain name-and-address entries and hands them to chooseLocalIpAddress, which sorts them and
 * takes one address. The choice works only on the list it is given, so it can be tried with
 * made-up interfaces.
 */
#include "system/network_ext.h"

#include <QNetworkInterface>

#include <algorithm>

namespace tw {

bool isWifi(const QString &interfaceName) {
    const QString name = interfaceName.toLower();
    return name.contains(QLatin1String("wlan")) || name.contains(QLatin1String("wi-fi")) ||
           name == QLatin1String("en0") || name == QLatin1String("eth0");
}

bool includesIPv4(const QList<QHostAddress> &addresses) {
    return std::any_of(addresses.cbegin(), addresses.cend(), [](const QHostAddress &a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
}

QList<LocalInterface> localInterfaces() {
    QList<LocalInterface> out;
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        LocalInterface entry;
        // The user-visible name on Windows ("Wi-Fi", "Ethernet"); the system
        // name elsewhere.
        entry.name = iface.humanReadableName().isEmpty() ? iface.name() : iface.humanReadableName();
        const auto addressEntries = iface.addressEntries();
        for (const QNetworkAddressEntry &e : addressEntries) {
            const QHostAddress ip = e.ip();
            // An interface holding only such addresses ends with an empty list; it is still
            // appended, and chooseLocalIpAddress passes over it.
            if (ip.isNull() || ip.isLoopback() || ip.isLinkLocal())
                continue;
            entry.addresses.append(ip);
        }
        out.append(entry);
    }
    return out;
}

QString chooseLocalIpAddress(QList<LocalInterface> interfaces) {
    std::stable_sort(interfaces.begin(), interfaces.end(),
                     [](const LocalInterface &a, const LocalInterface &b) {
                         const bool wa = isWifi(a.name), wb = isWifi(b.name);
                         if (wa != wb)
                             return wa;
                         // Two interfaces that both have IPv4, or both lack it, compare false each
                         // way, so the stable sort keeps their order.
                         return includesIPv4(a.addresses) && !includesIPv4(b.addresses);
                     });
    for (const LocalInterface &iface : interfaces) {
        // Names count before addresses in the sort: "wlan0" without an address comes ahead of
        // "eth1" with one and is skipped here.
        if (iface.addresses.isEmpty())
            continue;
        QList<QHostAddress> addresses = iface.addresses;
        std::stable_partition(addresses.begin(), addresses.end(), [](const QHostAddress &a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol;
        });
        return addresses.first().toString();
    }
    return QString();
}

namespace other {

QString getLocalIpAddress() {
    return chooseLocalIpAddress(localInterfaces());
}

} // namespace other

} // namespace tw
