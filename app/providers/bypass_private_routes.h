#pragma once

// The TUN routes of the "bypass private" route mode: the shortest list of
// CIDR blocks that covers every address except the private, loopback,
// link-local, multicast and broadcast ranges (0.0.0.0/8, 10.0.0.0/8,
// 127.0.0.0/8, 169.254.0.0/16, 172.16.0.0/12, 192.168.0.0/16, 224.0.0.0/4,
// 255.255.255.255/32; fc00::/7, fe80::/10, ff00::/8). 74 IPv4 blocks, then
// 8 IPv6 blocks, in ascending address order.

#include <QList>
#include <QString>

namespace tw {

const QList<QString> &bypassPrivateRouteAddress();

} // namespace tw
