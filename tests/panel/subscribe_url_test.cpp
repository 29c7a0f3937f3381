#include "panel/subscribe_url.h"

#include "log/common_print.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(SubscribeUrlTest, MovesOntoThePanelHost) {
    const struct {
        const char *url;
        std::optional<QString> base;
        const char *result;
    } cases[] = {
        // The old port goes because the base has none; the base's path is not used.
        {"http://old.example:8080/sub?token=a%2Bb&flag=1",
         QStringLiteral("https://panel.example/api/v1"),
         "https://panel.example/sub?token=a%2Bb&flag=1"},
        {"https://old.example/s#frag", QStringLiteral("https://panel.example:8443/api/v1"),
         "https://panel.example:8443/s#frag"},
        {"http://old.example/s", QStringLiteral("https://panel.example:443/api/v1"),
         "https://panel.example/s"},
        {"http://user:pw@old.example/s", QStringLiteral("http://panel.example"),
         "http://panel.example/s"},
        {"", QStringLiteral("https://panel.example"), ""},
        {"http://old.example/s", std::nullopt, "http://old.example/s"},
        {"http://old.example/s", QString(), "http://old.example/s"},
        {"http://old.example/s", QStringLiteral("/no/host"), "http://old.example/s"},
        // Typed without a scheme: the text is a relative path, put under the root.
        {"old.example/sub?token=a%2Bb", QStringLiteral("https://panel.example/api/v1"),
         "https://panel.example/old.example/sub?token=a%2Bb"},
        {"mailto:a@b", QStringLiteral("https://panel.example/api/v1"), "https://panel.example/a@b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(replaceSubscribeUrlDomain(QString::fromLatin1(c.url), c.base),
                  QString::fromLatin1(c.result))
            << c.url << " on " << c.base.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(SubscribeUrlTest, ParseFailureIsLoggedAndKeepsTheUrl) {
    QStringList lines;
    commonPrint().setConsole([&](const QString &line) { lines.append(line); });
    const QString bad = QStringLiteral("http://me:pw1@old.example:99999999/s?token=T0KEN");
    EXPECT_EQ(replaceSubscribeUrlDomain(bad, QStringLiteral("https://panel.example")), bad);
    commonPrint().flush();
    commonPrint().setConsole({});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("URL解析失败: ")))
        << lines.first().toStdString();
    // Neither the token nor the credentials reach the log.
    EXPECT_FALSE(lines.first().contains(u"T0KEN") || lines.first().contains(u"pw1"))
        << lines.first().toStdString();
}

} // namespace
} // namespace tw
