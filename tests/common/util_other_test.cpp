#include "common/loggable_address.h"
#include "common/other.h"

#include "common/date_ext.h"
#include "common/string_ext.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace tw {
namespace {

using namespace tw::other;

TEST(OtherTest, IdIsMicrosThenEightLetters) {
    static const QRegularExpression shape(QStringLiteral("^[0-9]{16,}[a-z]{8}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString value = id();
        EXPECT_TRUE(shape.match(value).hasMatch()) << value.toStdString();
        seen.insert(value);
    }
    EXPECT_GT(seen.size(), 45);
}

TEST(OtherTest, UuidV4Shape) {
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (int i = 0; i < 200; ++i) {
        const QString value = uuidV4();
        ASSERT_EQ(value.size(), 36);
        EXPECT_TRUE(shape.match(value).hasMatch()) << value.toStdString();
    }
}

TEST(OtherTest, OverwriteLabel) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"Home", "Home(1)"},
        {"Home(1)", "Home(2)"},
        {"Home(9)", "Home(10)"},
        {"Home(99)", "Home(100)"},
        {"Home(100)", "Home(101)"},
        {"(3)", "(4)"},
        {"Home(x)", "Home(x)(1)"},
        {"", "(1)"},
        {"a(1) b", "a(1) b(1)"},
        {"a(99999999999999999999)", "a(100000000000000000000)"},
        // The counter is a number: leading zeros do not survive it.
        {"Home(007)", "Home(8)"},
        {"Home(0)", "Home(1)"},
        {"Home(000)", "Home(1)"},
        {"Home(0099)", "Home(100)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getOverwriteLabel(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // Unicode digits are not a counter.
    EXPECT_EQ(getOverwriteLabel(QStringLiteral("a(١)")), QStringLiteral("a(١)(1)"));
}

TEST(OtherTest, FileNameForDisposition) {
    const struct {
        std::optional<QString> header;
        std::optional<QString> name;
    } cases[] = {
        {QStringLiteral("attachment; filename=a.yaml"), QStringLiteral("a.yaml")},
        {QStringLiteral("attachment; filename*=UTF-8''b%C3%A9.yaml; filename=x"),
         QStringLiteral("bé.yaml")},
        {QStringLiteral("attachment; filename=x; filename*=UTF-8''My%20Profile"),
         QStringLiteral("My Profile")},
        {QStringLiteral("attachment; FileName=\"quoted; name.yaml\""),
         QStringLiteral("quoted; name.yaml")},
        {QStringLiteral("attachment; filename=\"a\\\"b\""), QStringLiteral("a\"b")},
        {QStringLiteral("attachment; filename*=plain; filename=y"), QStringLiteral("y")},
        {QStringLiteral("attachment"), std::nullopt},
        {QStringLiteral("attachment; size=3"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getFileNameForDisposition(c.header), c.name)
            << c.header.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(OtherTest, FileNameForDispositionRejectsBrokenValues) {
    for (const char *header :
         {"attachment; filename*=UTF-8''bad%zz", "attachment; filename*=UTF-8''bad%C3",
          "attachment; filename*=UTF-8''%FF", "attachment; filename=\"open"})
        EXPECT_THROW(getFileNameForDisposition(QString::fromLatin1(header)), FormatError) << header;
}

TEST(OtherTest, ReleaseBody) {
    const struct {
        QString body;
        QStringList items;
    } cases[] = {
        {QStringLiteral("- fix a\n- add b"), {QStringLiteral("fix a"), QStringLiteral("add b")}},
        {QStringLiteral("- fix a\r\n- add b\r\n"),
         {QStringLiteral("fix a"), QStringLiteral("add b")}},
        {QStringLiteral("  first  \nsecond\n\n"),
         {QStringLiteral("first"), QStringLiteral("second")}},
        {QStringLiteral("only line"), {QStringLiteral("only line")}},
        {QString(), {QStringLiteral("有新版本可用")}},
        {QStringLiteral("one\n\n   \n"), {QStringLiteral("one\n\n   \n")}},
        {QStringLiteral("a-b\nc"), {QStringLiteral("a-b"), QStringLiteral("c")}},
        // A dash and blank, then blanks over a line break: the next line is the item.
        {QStringLiteral("- \nnext"), {QStringLiteral("next")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseReleaseBody(c.body), c.items) << c.body.toStdString();
}

TEST(OtherTest, CompareVersions) {
    const struct {
        const char *a, *b;
        int result;
    } cases[] = {
        {"1.2", "1.2.0", 0},     {"1.10.0", "1.9.9", 1},  {"1.2.3+5", "1.2.3+12", -1},
        {"1.2.3+5", "1.2.3", 1}, {"2", "10", -1},         {"1.2.3.9", "1.2.3", 0},
        {"1.2.3", "1.2.4", -1},  {"3.0.0", "2.99.99", 1}, {"1.0.0+1+2", "1.0.0+1", 0},
        {"1.2.-0", "1.2", 0},    {"1.-2", "1.0", -1},     {"1.2.3\n", "1.2.3", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.result)
            << c.a << " vs " << c.b;
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.result)
            << c.b << " vs " << c.a;
    }
    for (const char *bad : {"1.2.3-beta", "v1.2.3", "", "1..2", "1.2.3+x",
                            "1.2.99999999999999999999", "1.+", "1. 2", "1.2\n\n", "1.\u0662"})
        EXPECT_THROW(compareVersions(QString::fromUtf8(bad), QStringLiteral("1.0.0")), FormatError)
            << bad;
}

TEST(OtherTest, LogFileNamesToday) {
    EXPECT_EQ(logFile(),
              QStringLiteral("Tidewell_") + show(DateTime::now()) + QStringLiteral(".log"));
}

TEST(OtherTest, SortByChar) {
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"", "", 0},    {"", "a", -1},   {"a", "", 1},   {"abc", "abd", -1},
        {"a", "B", -1}, {"Ab", "aC", 0}, {"ab", "a", 1}, {"same", "same", 0},
    };
    for (const auto &c : cases) {
        const int r = sortByChar(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(OtherTest, TimeText) {
    const struct {
        std::int64_t ms;
        const char *text;
    } cases[] = {
        {0, "00:00:00"},           {3'723'000, "01:02:03"}, {359'999'000, "99:59:59"},
        {360'000'000, "99:59:59"}, {999, "00:00:00"},       {59'999, "00:00:59"},
        {-5, "00:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getTimeText(c.ms), QString::fromLatin1(c.text)) << c.ms;
    EXPECT_EQ(getDateStringLast2(7), QStringLiteral("07"));
    EXPECT_EQ(getDateStringLast2(42), QStringLiteral("42"));
    EXPECT_EQ(getDateStringLast2(123), QStringLiteral("23"));
}

TEST(StringExtTest, IsUrlAndCompareToLower) {
    EXPECT_TRUE(isUrl(QStringLiteral("https://a")));
    EXPECT_TRUE(isUrl(QStringLiteral("ftp://a")));
    EXPECT_TRUE(isUrl(QStringLiteral("http://a")));
    EXPECT_FALSE(isUrl(QStringLiteral("HTTP://a")));
    EXPECT_FALSE(isUrl(QStringLiteral(" https://a")));
    EXPECT_EQ(compareToLower(QStringLiteral("A"), QStringLiteral("a")), 0);
    EXPECT_EQ(compareToLower(QStringLiteral("a"), QStringLiteral("B")), -1);
    EXPECT_EQ(compareToLower(QStringLiteral("b"), QStringLiteral("A")), 1);
}

} // namespace
} // namespace tw

namespace {

TEST(LoggableAddress, ShowsNeitherUserInfoNorQueryNorFragment) {
    const QList<std::pair<QString, QString>> cases = {
        {"https://user:secret@panel.example.com/api/v1?token=t#x",
         "https://panel.example.com/api/v1"},
        {"user:secret@panel.example.com", "panel.example.com"},
        {"user:secret@panel.example.com:8443/api", "panel.example.com:8443/api"},
        {"secret@panel.example.com", "panel.example.com"},
        {"panel.example.com/api/v1", "panel.example.com/api/v1"},
        {"tidewell://install-config?url=https%3A%2F%2Fa.example#frag", "tidewell://install-config"},
        {"tidewell://me:secret@install-config/x", "tidewell://install-config/x"},
        {"  https://a.example  ", "https://a.example"},
        {"http://[::1", "(an address that could not be read)"},
    };
    for (const auto &[address, shown] : cases)
        EXPECT_EQ(tw::loggableAddress(address), shown) << address.toStdString();
}

} // namespace
