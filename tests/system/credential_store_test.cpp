// The in-memory credential store, and the system keychain when a secret
// service is reachable (skipped otherwise: CI machines have none).
#include "system/credential_store.h"
#include "system/keychain_credential_store.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QUuid>

using namespace tw;

namespace {

void exerciseStore(CredentialStore &store, const QString &key) {
    const auto missing = QCoro::waitFor(store.read(key));
    ASSERT_TRUE(missing.ok) << missing.error.toStdString();
    EXPECT_FALSE(missing.value.has_value());

    ASSERT_TRUE(QCoro::waitFor(store.write(key, QStringLiteral("pässword 1"))).ok);
    EXPECT_EQ(QCoro::waitFor(store.read(key)).value, QStringLiteral("pässword 1"));

    // An empty text is an entry too, not the absence of one.
    ASSERT_TRUE(QCoro::waitFor(store.write(key, QString())).ok);
    const auto empty = QCoro::waitFor(store.read(key));
    ASSERT_TRUE(empty.value.has_value());
    EXPECT_TRUE(empty.value->isEmpty());

    EXPECT_TRUE(QCoro::waitFor(store.remove(key)).ok);
    EXPECT_FALSE(QCoro::waitFor(store.read(key)).value.has_value());
    EXPECT_TRUE(QCoro::waitFor(store.remove(key)).ok); // removing nothing succeeds
}

} // namespace

TEST(MemoryCredentialStore, ReadWriteRemove) {
    MemoryCredentialStore store;
    exerciseStore(store, QStringLiteral("k"));
    EXPECT_EQ(store.size(), 0);
}

TEST(MemoryCredentialStore, FailuresAreRepliesNotExceptions) {
    MemoryCredentialStore store;
    store.setEntry("k", "v");
    store.setFailure("no secret service");
    for (auto reply : {QCoro::waitFor(store.read("k")), QCoro::waitFor(store.write("k", "w")),
                       QCoro::waitFor(store.remove("k"))}) {
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.error, "no secret service");
        EXPECT_FALSE(reply.value.has_value());
    }
    store.clearFailure();
    EXPECT_EQ(store.entry("k"), QString("v"));
}

TEST(KeychainCredentialStore, RoundTripWhenASecretServiceRuns) {
    if (qEnvironmentVariableIsEmpty("TIDEWELL_KEYCHAIN_TEST"))
        GTEST_SKIP() << "set TIDEWELL_KEYCHAIN_TEST=1 inside a session with an unlocked keyring";
    KeychainCredentialStore store(QStringLiteral("TidewellTest"));
    exerciseStore(store,
                  QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

TEST(KeychainCredentialStore, UnavailableStoreGivesAnErrorReply) {
    if (!qEnvironmentVariableIsEmpty("TIDEWELL_KEYCHAIN_TEST"))
        GTEST_SKIP() << "a secret service runs";
    // Without a session bus the keychain cannot answer; the reply says so
    // instead of hanging or throwing.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tidewell-test-bus");
    KeychainCredentialStore store(QStringLiteral("TidewellTest"));
    const auto reply = QCoro::waitFor(store.read(QStringLiteral("k")));
    if (bus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.error.isEmpty());
}
