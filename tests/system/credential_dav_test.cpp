// The backup server's password between the stored configuration and the
// credential store.
#include "system/dav_password.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

using namespace tw;

namespace {

const QByteArray kLegacyText =
    R"({"dav":{"uri":"https://dav.example","user":"me","password":"old-secret"}})";
const QByteArray kModernText = R"({"dav":{"uri":"https://dav.example","user":"me"}})";

Config load(const QByteArray &text, CredentialStore &store) {
    const auto read = readStoredConfig(text);
    EXPECT_TRUE(read.config.has_value()) << read.error.toStdString();
    return QCoro::waitFor(loadDavPassword(*read.config, read.davPasswordInText, store));
}

} // namespace

TEST(DavPassword, LegacyPasswordMovesIntoTheStoreAndLeavesTheText) {
    MemoryCredentialStore store;
    store.setEntry(davPasswordKey(), "stale");
    const Config config = load(kLegacyText, store);
    ASSERT_TRUE(config.dav.has_value());
    EXPECT_EQ(config.dav->password, "old-secret");
    EXPECT_EQ(store.entry(davPasswordKey()), QString("old-secret"));

    const QByteArray saved = storedConfigText(config);
    EXPECT_FALSE(saved.contains("old-secret"));
    EXPECT_FALSE(saved.contains("password"));

    // The next start reads the password from the store.
    const Config again = load(saved, store);
    EXPECT_EQ(again.dav->password, "old-secret");
    EXPECT_EQ(again, config);
}

TEST(DavPassword, ModernTextTakesThePasswordFromTheStore) {
    struct Case {
        const char *name;
        std::optional<QString> entry;
        bool storeFails;
        QString expected;
    };
    const Case cases[] = {
        {"stored", QString("secret"), false, "secret"},
        {"stored empty", QString(""), false, ""},
        {"no entry", std::nullopt, false, ""},
        {"store unavailable", QString("secret"), true, ""},
    };
    for (const auto &c : cases) {
        MemoryCredentialStore store;
        if (c.entry)
            store.setEntry(davPasswordKey(), *c.entry);
        if (c.storeFails)
            store.setFailure("unavailable");
        const Config config = load(kModernText, store);
        ASSERT_TRUE(config.dav.has_value()) << c.name;
        EXPECT_EQ(config.dav->password, c.expected) << c.name;
        EXPECT_EQ(config.dav->uri, "https://dav.example") << c.name;
    }
}

TEST(DavPassword, FailedMoveKeepsThePasswordForTheSession) {
    MemoryCredentialStore store;
    store.setFailure("unavailable");
    const Config config = load(kLegacyText, store);
    EXPECT_EQ(config.dav->password, "old-secret");
    store.clearFailure();
    EXPECT_TRUE(QCoro::waitFor(saveDavPassword(config.dav, store)));
    EXPECT_EQ(store.entry(davPasswordKey()), QString("old-secret"));
}

TEST(DavPassword, NoDavLeavesTheStoreAlone) {
    MemoryCredentialStore store;
    store.setEntry(davPasswordKey(), "secret");
    const Config config = load("{}", store);
    EXPECT_FALSE(config.dav.has_value());
    EXPECT_EQ(store.entry(davPasswordKey()), QString("secret"));
}

TEST(DavPassword, SaveWritesOrRemoves) {
    MemoryCredentialStore store;
    DAV dav{"https://dav", "me", "pw", "backup.zip"};
    EXPECT_TRUE(QCoro::waitFor(saveDavPassword(dav, store)));
    EXPECT_EQ(store.entry(davPasswordKey()), QString("pw"));
    EXPECT_TRUE(QCoro::waitFor(saveDavPassword(std::nullopt, store)));
    EXPECT_FALSE(store.entry(davPasswordKey()).has_value());
    store.setFailure("unavailable");
    EXPECT_FALSE(QCoro::waitFor(saveDavPassword(dav, store)));
}
