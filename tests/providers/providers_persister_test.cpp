// The settings persister: when it writes, what a failure does, and that the
// last change reaches the disk when the store goes. Time is the test's own.
#include "../system/system_fakes.h"
#include "providers/config_persister.h"
#include "store_fixture.h"

#include "common/completer.h"
#include "system/preferences.h"

#include "event_loop.h"
#include "run_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// A writer that records what it is given and fails while told to.
struct FakeWriter {
    QList<Config> written;
    bool failing = false;
    std::optional<Completer<bool>> hold; // set: writes wait for it

    ConfigPersister::Writer writer() {
        return [this](Config config) { return write(std::move(config)); };
    }
    QCoro::Task<bool> write(Config config) {
        if (hold) {
            Completer<bool> waiting = *hold;
            co_await waiting.future();
        }
        if (failing)
            co_return false;
        written.append(std::move(config));
        co_return true;
    }
};

class PersisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = makeStore();
        persister = std::make_unique<ConfigPersister>(store->configStateHandle(), fake.writer());
        persister->setClock([this] { return now; });
    }
    void TearDown() override {
        persister.reset();
        store.reset();
    }
    void advance(std::chrono::milliseconds by) {
        now += by;
        persister->checkDue();
    }
    void change(int port) {
        store->patchClashConfig().updateState([port](ClashConfig c) -> std::optional<ClashConfig> {
            c.mixedPort = port;
            return c;
        });
    }

    FakeWriter fake;
    Clock::time_point now{};
    std::unique_ptr<AppStore> store;
    std::unique_ptr<ConfigPersister> persister;
};

TEST_F(PersisterTest, ABurstGivesOneWriteAfterItsLastChange) {
    for (int i = 0; i < 5; ++i) {
        change(8000 + i);
        advance(100ms);
    }
    advance(399ms); // 499 ms after the last change
    EXPECT_TRUE(fake.written.isEmpty());
    advance(1ms);
    ASSERT_EQ(fake.written.size(), 1);
    EXPECT_EQ(fake.written[0].patchClashConfig.mixedPort, 8004);
    EXPECT_FALSE(persister->hasPendingChange());
    advance(10s);
    EXPECT_EQ(fake.written.size(), 1);
}

TEST_F(PersisterTest, AStreamOfChangesIsWrittenAtLeastEveryThreeSeconds) {
    for (int i = 0; i < 8; ++i) { // a change every 400 ms, never quiet for 500
        change(9000 + i);
        advance(400ms);
    }
    ASSERT_EQ(fake.written.size(), 1);
    EXPECT_EQ(fake.written[0].patchClashConfig.mixedPort, 9007);
    EXPECT_TRUE(persister->hasPendingChange() == false);
}

TEST_F(PersisterTest, FlushWritesAtOnceAndWithoutAChangeWritesNothing) {
    EXPECT_TRUE(runTask(persister->flush()));
    EXPECT_TRUE(fake.written.isEmpty());
    change(7001);
    EXPECT_TRUE(runTask(persister->flush()));
    EXPECT_EQ(fake.written.size(), 1);
    EXPECT_TRUE(runTask(persister->flush()));
    EXPECT_EQ(fake.written.size(), 1);
    // Changed and changed back: nothing new to store.
    change(7002);
    change(7001);
    EXPECT_TRUE(runTask(persister->flush()));
    EXPECT_EQ(fake.written.size(), 1);
}

TEST_F(PersisterTest, AFailedWriteIsLoggedKeptAndTriedAgain) {
    LogCapture log;
    fake.failing = true;
    change(7100);
    advance(500ms);
    EXPECT_TRUE(fake.written.isEmpty());
    EXPECT_TRUE(persister->hasPendingChange());
    EXPECT_TRUE(log.contains(QStringLiteral("could not be saved")));
    EXPECT_EQ(persister->writeCount(), 1);

    fake.failing = false;
    advance(2999ms);
    EXPECT_TRUE(fake.written.isEmpty());
    advance(1ms);
    ASSERT_EQ(fake.written.size(), 1);
    EXPECT_FALSE(persister->hasPendingChange());
}

TEST_F(PersisterTest, AChangeDuringAWriteIsWrittenAfterIt) {
    fake.hold.emplace();
    change(7200);
    advance(500ms);
    EXPECT_TRUE(persister->isWriting());
    change(7201);
    auto flushing = persister->flush(); // waits for the write under way
    fake.hold->complete(true);
    fake.hold.reset();
    EXPECT_TRUE(runTask(std::move(flushing)));
    ASSERT_EQ(fake.written.size(), 2);
    EXPECT_EQ(fake.written[0].patchClashConfig.mixedPort, 7200);
    EXPECT_EQ(fake.written[1].patchClashConfig.mixedPort, 7201);
}

TEST_F(PersisterTest, DestroyingItFlushesAPendingChange) {
    change(7300);
    persister.reset();
    ASSERT_EQ(fake.written.size(), 1);
    EXPECT_EQ(fake.written[0].patchClashConfig.mixedPort, 7300);
}

// At exit a write under way is waited for, then the change made during it is
// written too; nothing of either is left behind (the sanitizer run checks).
TEST_F(PersisterTest, DestroyingItDuringAWriteWaitsThenWritesTheLaterChange) {
    fake.hold.emplace();
    change(7400);
    advance(500ms);
    ASSERT_TRUE(persister->isWriting());
    change(7401);
    QTimer::singleShot(0, [this] {
        fake.hold->complete(true);
        fake.hold.reset();
    });
    persister.reset();
    ASSERT_EQ(fake.written.size(), 2);
    EXPECT_EQ(fake.written[0].patchClashConfig.mixedPort, 7400);
    EXPECT_EQ(fake.written[1].patchClashConfig.mixedPort, 7401);
}

class PersisterOnDiskTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("prefs/shared_preferences.json")); }
    std::optional<Config> stored() {
        Preferences reader(path(), nullptr);
        return runTask(reader.getConfig());
    }
    QTemporaryDir dir;
};

TEST_F(PersisterOnDiskTest, DestroyingTheStoreRightAfterAChangeLeavesItOnDisk) {
    Preferences preferences(path(), nullptr);
    auto store = makeStore();
    new ConfigPersister(*store, preferences, store.get()); // goes with the store
    store->overrideDns().set(true);
    store.reset();
    const std::optional<Config> config = stored();
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->overrideDns);
}

TEST_F(PersisterOnDiskTest, AFolderThatCannotBeWrittenIsRetried) {
    // A file where the folder should be: nothing can be created below it.
    {
        QFile blocker(dir.filePath(QStringLiteral("prefs")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Preferences preferences(path(), nullptr);
    auto store = makeStore();
    ConfigPersister persister(*store, preferences);
    Clock::time_point now{};
    persister.setClock([&] { return now; });
    LogCapture log;

    // The preferences store writes on its own thread: each write ends with writeFinished.
    // A write may end before checkDue() returns (the thread was quicker than
    // the await), so the spy may already hold it.
    QSignalSpy written(&persister, &ConfigPersister::writeFinished);
    const auto ended = [&written] { return test::waitUntil([&] { return written.count() > 0; }); };
    store->overrideDns().set(true);
    now += 500ms;
    persister.checkDue();
    ASSERT_TRUE(ended());
    EXPECT_FALSE(written.takeFirst().at(0).toBool());
    EXPECT_TRUE(persister.hasPendingChange());
    EXPECT_TRUE(log.contains(QStringLiteral("could not be saved")));

    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("prefs"))));
    now += 3s;
    persister.checkDue();
    ASSERT_TRUE(ended());
    EXPECT_TRUE(written.takeFirst().at(0).toBool());
    EXPECT_FALSE(persister.hasPendingChange());
    const std::optional<Config> config = stored();
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->overrideDns);
}

} // namespace
