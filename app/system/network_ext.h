#pragma once

// How the local address to show is chosen among the machine's interfaces.

#include <QHostAddress>
#include <QList>
#include <QString>

namespace tw {

// One interface as the choice sees it: its name and its usable addresses.
struct LocalInterface {
    QString name;
    QList<QHostAddress> addresses;
};

// Wireless-like: the lower-cased name contains "wlan" or "wi-fi", or is "en0" or "eth0".
bool isWifi(const QString &interfaceName);
bool includesIPv4(const QList<QHostAddress> &addresses);

// The machine's interfaces in the system's order, each with its addresses
// other than loopback and link-local ones (IPv4 and IPv6).
QList<LocalInterface> localInterfaces();

// Wireless-like interfaces first, then those with an IPv4 address (the given
// order otherwise); of the first interface that has an address, its first
// address with IPv4 ones first. "" when no interface has an address.
QString chooseLocalIpAddress(QList<LocalInterface> interfaces);

namespace other {
// The local address to show: chooseLocalIpAddress of the machine's interfaces.
QString getLocalIpAddress();
} // namespace other

} // namespace tw
