// What the system layer asks of the machine's libraries: the pinyin of a
// name's first character and the local address to show.
#include "common/other.h"
#include "system/network_ext.h"
#include "system/pinyin.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

using namespace tw::other;

TEST(OtherTest, PinyinOfTheFirstCharacter) {
    EXPECT_EQ(getPinyin(QString()), QString());
    EXPECT_EQ(getPinyin(QStringLiteral("中文节点")), QStringLiteral("zhong"));
    EXPECT_EQ(getPinyin(QStringLiteral("香港 01")), QStringLiteral("xiang"));
    EXPECT_EQ(getPinyin(QStringLiteral("Japan")), QStringLiteral("J"));
    EXPECT_EQ(getPinyin(QStringLiteral("🇯🇵 Tokyo")).size(), 2); // a surrogate pair stays whole
    EXPECT_LT(sortByChar(getPinyin(QStringLiteral("北京")), getPinyin(QStringLiteral("上海"))), 0);
}

TEST(NetworkExtTest, WifiNames) {
    EXPECT_TRUE(isWifi(QStringLiteral("WLAN 2")));
    EXPECT_TRUE(isWifi(QStringLiteral("Wi-Fi")));
    EXPECT_TRUE(isWifi(QStringLiteral("eth0")));
    EXPECT_TRUE(isWifi(QStringLiteral("en0")));
    EXPECT_FALSE(isWifi(QStringLiteral("Ethernet")));
    EXPECT_FALSE(isWifi(QStringLiteral("en01")));
}

TEST(NetworkExtTest, LocalAddressChoice) {
    const QHostAddress v4a(QStringLiteral("192.168.1.5")), v4b(QStringLiteral("10.0.0.2"));
    const QHostAddress v6(QStringLiteral("2001:db8::1"));
    EXPECT_EQ(chooseLocalIpAddress({}), QString());
    EXPECT_EQ(chooseLocalIpAddress({{QStringLiteral("Ethernet"), {}}}), QString());
    // Wireless first, even with only IPv6; its IPv4 address before IPv6.
    EXPECT_EQ(chooseLocalIpAddress(
                  {{QStringLiteral("Ethernet"), {v4b}}, {QStringLiteral("Wi-Fi"), {v6, v4a}}}),
              v4a.toString());
    EXPECT_EQ(chooseLocalIpAddress(
                  {{QStringLiteral("Ethernet"), {v4b}}, {QStringLiteral("Wi-Fi"), {v6}}}),
              v6.toString());
    // Among equals, IPv4 first; otherwise the system's order.
    EXPECT_EQ(
        chooseLocalIpAddress({{QStringLiteral("vpn"), {v6}}, {QStringLiteral("Ethernet"), {v4b}}}),
        v4b.toString());
    EXPECT_EQ(chooseLocalIpAddress({{QStringLiteral("A"), {v4a}}, {QStringLiteral("B"), {v4b}}}),
              v4a.toString());
    // The real machine: whatever it has, never a loopback address.
    EXPECT_NE(getLocalIpAddress(), QStringLiteral("127.0.0.1"));
}

} // namespace
} // namespace tw
