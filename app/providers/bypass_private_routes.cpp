/*
 * Supplies one fixed list of CIDR blocks, IPv4 first and then IPv6, for use as tunnel routes that
 * leave private ranges outside. The excluded ranges appear nowhere in the list: they are the gaps
 * between neighbouring blocks, so an exclusion changes by splitting or merging the blocks around
 * it. The list is built on the first call and then shared by all callers.
 */
#include "providers/bypass_private_routes.h"

namespace tw {

// The reference stays valid until static objects are destroyed at program exit, so a caller may
// keep it. Copying the list is cheap, because QList shares its data until one copy is modified.
const QList<QString> &bypassPrivateRouteAddress() {
    static const QList<QString> routes = {
        QStringLiteral("1.0.0.0/8"),          QStringLiteral("2.0.0.0/7"),
        QStringLiteral("4.0.0.0/6"),          QStringLiteral("8.0.0.0/7"),
        QStringLiteral("11.0.0.0/8"),         QStringLiteral("12.0.0.0/6"),
        QStringLiteral("16.0.0.0/4"),         QStringLiteral("32.0.0.0/3"),
        QStringLiteral("64.0.0.0/3"),         QStringLiteral("96.0.0.0/4"),
        QStringLiteral("112.0.0.0/5"),        QStringLiteral("120.0.0.0/6"),
        QStringLiteral("124.0.0.0/7"),        QStringLiteral("126.0.0.0/8"),
        QStringLiteral("128.0.0.0/3"),        QStringLiteral("160.0.0.0/5"),
        QStringLiteral("168.0.0.0/8"),        QStringLiteral("169.0.0.0/9"),
        QStringLiteral("169.128.0.0/10"),     QStringLiteral("169.192.0.0/11"),
        QStringLiteral("169.224.0.0/12"),     QStringLiteral("169.240.0.0/13"),
        QStringLiteral("169.248.0.0/14"),     QStringLiteral("169.252.0.0/15"),
        QStringLiteral("169.255.0.0/16"),     QStringLiteral("170.0.0.0/7"),
        QStringLiteral("172.0.0.0/12"),       QStringLiteral("172.32.0.0/11"),
        QStringLiteral("172.64.0.0/10"),      QStringLiteral("172.128.0.0/9"),
        QStringLiteral("173.0.0.0/8"),        QStringLiteral("174.0.0.0/7"),
        QStringLiteral("176.0.0.0/4"),        QStringLiteral("192.0.0.0/9"),
        QStringLiteral("192.128.0.0/11"),     QStringLiteral("192.160.0.0/13"),
        QStringLiteral("192.169.0.0/16"),     QStringLiteral("192.170.0.0/15"),
        QStringLiteral("192.172.0.0/14"),     QStringLiteral("192.176.0.0/12"),
        QStringLiteral("192.192.0.0/10"),     QStringLiteral("193.0.0.0/8"),
        QStringLiteral("194.0.0.0/7"),        QStringLiteral("196.0.0.0/6"),
        QStringLiteral("200.0.0.0/5"),        QStringLiteral("208.0.0.0/4"),
        QStringLiteral("240.0.0.0/5"),        QStringLiteral("248.0.0.0/6"),
        QStringLiteral("252.0.0.0/7"),        QStringLiteral("254.0.0.0/8"),
        QStringLiteral("255.0.0.0/9"),        QStringLiteral("255.128.0.0/10"),
        QStringLiteral("255.192.0.0/11"),     QStringLiteral("255.224.0.0/12"),
        QStringLiteral("255.240.0.0/13"),     QStringLiteral("255.248.0.0/14"),
        QStringLiteral("255.252.0.0/15"),     QStringLiteral("255.254.0.0/16"),
        QStringLiteral("255.255.0.0/17"),     QStringLiteral("255.255.128.0/18"),
        QStringLiteral("255.255.192.0/19"),   QStringLiteral("255.255.224.0/20"),
        QStringLiteral("255.255.240.0/21"),   QStringLiteral("255.255.248.0/22"),
        QStringLiteral("255.255.252.0/23"),   QStringLiteral("255.255.254.0/24"),
        QStringLiteral("255.255.255.0/25"),   QStringLiteral("255.255.255.128/26"),
        QStringLiteral("255.255.255.192/27"), QStringLiteral("255.255.255.224/28"),
        QStringLiteral("255.255.255.240/29"), QStringLiteral("255.255.255.248/30"),
        QStringLiteral("255.255.255.252/31"), QStringLiteral("255.255.255.254/32"),
        QStringLiteral("::/1"),               QStringLiteral("8000::/2"),
        QStringLiteral("c000::/3"),           QStringLiteral("e000::/4"),
        QStringLiteral("f000::/5"),           QStringLiteral("f800::/6"),
        QStringLiteral("fe00::/9"),           QStringLiteral("fec0::/10"),
    };
    // Initialisation of a local static runs once even when several threads make the first call
    // together, and nothing changes the const list later.
    return routes;
}

} // namespace tw
