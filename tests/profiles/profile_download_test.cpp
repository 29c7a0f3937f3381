// Profile update and save: downloads from a loopback server, validation by an
// engine stand-in, tries and waits, labels and quota.
#include "l10n/message_lookup.h"
#include "profiles/profile_download.h"

#include "loopback_server.h"

#include "clash/clash_core.h"
#include "clash/clash_message.h"
#include "clash/clash_service.h"
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "run_task.h"
#include "system/app_path.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tw;
using namespace std::chrono_literals;
using tw::test::LoopbackServer;

namespace {

// The paths and the engine link are made by the test that needs them.
const auto *const kProfileDownloadTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<l10n::MessageLookup, CommonPrint, ClashMessage, Request>);

class ProfileDownloadTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    LoopbackServer server;
    QList<std::chrono::milliseconds> waits;
    QStringList validated;
    QString engineAnswer;
    Request request;

    ProfileDownloader downloader() {
        ProfileDownloader::Hooks hooks;
        hooks.validateConfig = [this](QString text) -> QCoro::Task<QString> {
            validated << text;
            co_return QString(engineAnswer); // a copy: the member must stay
        };
        hooks.download = [this](QUrl url) { return request.getFileResponseForUrl(std::move(url)); };
        hooks.sleep = [this](std::chrono::milliseconds d) -> QCoro::Task<void> {
            waits << d;
            co_return;
        };
        hooks.profilesDir = dir.filePath(QStringLiteral("profiles"));
        return ProfileDownloader(hooks);
    }
    QString url(const char *path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.port).arg(QLatin1String(path));
    }
    QByteArray fileOf(const QString &id) const {
        QFile f(dir.filePath(QStringLiteral("profiles/") + id + QStringLiteral(".yaml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

} // namespace

TEST_F(ProfileDownloadTest, UpdateSavesLabelsAndReadsTheQuota) {
    server.server.Get("/sub", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("content-disposition", "attachment; filename=\"My Sub.yaml\"");
        res.set_header("subscription-userinfo", "upload=1; download=2; total=3; expire=4;");
        res.set_content("proxies: []\n", "text/yaml");
    });
    server.start();
    const Profile before = Profile::normal(std::nullopt, url("/sub?token=x"));
    const Profile after = tw::test::runTask(downloader().update(before));
    EXPECT_EQ(after.label, QStringLiteral("My Sub.yaml"));
    EXPECT_EQ(after.subscriptionInfo, (SubscriptionInfo{1, 2, 3, 4}));
    ASSERT_TRUE(after.lastUpdateDate.has_value());
    EXPECT_EQ(fileOf(QStringLiteral("data")), QByteArray("proxies: []\n"));
    EXPECT_EQ(validated, QStringList{QStringLiteral("proxies: []\n")});
    EXPECT_TRUE(waits.isEmpty());
    EXPECT_FALSE(before.lastUpdateDate.has_value()); // the record given is untouched

    // An own label is kept whatever the header says; no quota header gives zeros.
    server.server.Get("/plain", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("content-disposition", "attachment; filename=other.yaml");
        res.set_content("a: 1\n", "text/yaml");
    });
    Profile labelled = copyWith(after, [&](Profile &p) {
        p.label = QStringLiteral("Mine");
        p.url = url("/plain");
    });
    const Profile again = tw::test::runTask(downloader().update(labelled));
    EXPECT_EQ(again.label, QStringLiteral("Mine"));
    EXPECT_EQ(again.subscriptionInfo, SubscriptionInfo{});
}

TEST_F(ProfileDownloadTest, WithoutDispositionTheIdIsTheLabel) {
    server.server.Get("/sub", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("a: 1\n", "text/yaml");
    });
    server.start();
    const Profile after =
        tw::test::runTask(downloader().update(Profile::normal(std::nullopt, url("/sub"))));
    EXPECT_EQ(after.label, QStringLiteral("data"));
}

TEST_F(ProfileDownloadTest, ThirdTrySucceedsAfterWaitingOneAndTwoSeconds) {
    int hits = 0;
    server.server.Get("/sub", [&](const httplib::Request &, httplib::Response &res) {
        if (++hits < 3) {
            res.status = 502;
            return;
        }
        res.set_content("a: 1\n", "text/yaml");
    });
    server.start();
    const Profile after =
        tw::test::runTask(downloader().update(Profile::normal(std::nullopt, url("/sub"))));
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(waits, (QList<std::chrono::milliseconds>{1000ms, 2000ms}));
    EXPECT_TRUE(after.lastUpdateDate.has_value());
}

TEST_F(ProfileDownloadTest, AllTriesFailWithTheLastError) {
    int hits = 0;
    server.server.Get("/sub", [&](const httplib::Request &, httplib::Response &res) {
        ++hits;
        res.status = hits == 3 ? 200 : 500; // the last try gets an empty body
    });
    server.start();
    try {
        tw::test::runTask(downloader().update(Profile::normal(std::nullopt, url("/sub"))));
        FAIL() << "no error";
    } catch (const ProfileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("响应数据为空"));
    }
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(waits.size(), 2);
    EXPECT_EQ(fileOf(QStringLiteral("data")), QByteArray("<missing>"));
}

TEST_F(ProfileDownloadTest, EngineRejectionLeavesTheOldFileAndDate) {
    server.server.Get("/sub", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("broken: [\n", "text/yaml");
    });
    server.start();
    QDir().mkpath(dir.filePath(QStringLiteral("profiles")));
    {
        QFile f(dir.filePath(QStringLiteral("profiles/data.yaml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old: 1\n");
    }
    engineAnswer = QStringLiteral("yaml: line 1: did not find expected node content");
    Profile before = Profile::normal(std::nullopt, url("/sub"));
    before.lastUpdateDate = DateTime::fromLocal(2025, 3, 1, 9, 5, 7);
    try {
        const Profile p = tw::test::runTask(downloader().update(before));
        FAIL() << "no error " << tw::toString(p).toStdString() << " validated " << validated.size()
               << " waits " << waits.size();
    } catch (const ProfileError &e) {
        EXPECT_EQ(e.message(), engineAnswer);
    }
    EXPECT_EQ(validated.size(), 3);
    EXPECT_EQ(fileOf(QStringLiteral("data")), QByteArray("old: 1\n"));
    EXPECT_EQ(before.lastUpdateDate, DateTime::fromLocal(2025, 3, 1, 9, 5, 7));
}

TEST_F(ProfileDownloadTest, SaveFileRefusesMalformedUtf8) {
    ProfileDownloader d = downloader();
    EXPECT_THROW(tw::test::runTask(d.saveFile(Profile::normal(), QByteArray("a: \xff\xfe\n"))),
                 ProfileError);
    EXPECT_TRUE(validated.isEmpty());
    const Profile saved = tw::test::runTask(d.saveFile(Profile::normal(), QByteArray("a: 1\n")));
    EXPECT_TRUE(saved.lastUpdateDate.has_value());
    EXPECT_EQ(fileOf(QStringLiteral("data")), QByteArray("a: 1\n"));
}

TEST_F(ProfileDownloadTest, NonHttpAddressIsRefusedOnEveryTry) {
    try {
        tw::test::runTask(downloader().update(
            Profile::normal(std::nullopt, QStringLiteral("file:///etc/passwd"))));
        FAIL() << "no error";
    } catch (const ProfileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("仅支持 http 和 https 地址"));
    }
    EXPECT_TRUE(validated.isEmpty());
}

TEST_F(ProfileDownloadTest, CheckAndUpdateOnlyFetchesMissingUrlProfiles) {
    int hits = 0;
    server.server.Get("/sub", [&](const httplib::Request &, httplib::Response &res) {
        ++hits;
        res.set_content("a: 1\n", "text/yaml");
    });
    server.start();
    ProfileDownloader d = downloader();
    tw::test::runTask(d.checkAndUpdate(Profile::normal())); // a file profile without its file
    EXPECT_EQ(hits, 0);
    tw::test::runTask(d.checkAndUpdate(Profile::normal(std::nullopt, url("/sub"))));
    EXPECT_EQ(hits, 1);
    tw::test::runTask(
        d.checkAndUpdate(Profile::normal(std::nullopt, url("/sub")))); // file exists now
    EXPECT_EQ(hits, 1);
}

TEST(ProfileDownloadForApp, TheEngineStandinChecksWhatIsDownloadedAndSaved) {
    QTemporaryDir dir;
    AppPath::Folders folders;
    folders.supportDir = dir.filePath(QStringLiteral("support"));
    folders.userProfile = dir.path();
    const ProcessWideInstance<AppPath> paths(folders);
    ClashService::Options options;
    options.enginePath = QDir(qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR"))
                             .filePath(QStringLiteral("TidewellCore"));
    const ProcessWideInstance<ClashService> link(options);
    const ProcessWideInstance<ClashCore> core(*link);
    ASSERT_TRUE(tw::test::runTask(core->preload()));
    tw::test::runTask(link->reStart());

    LoopbackServer server;
    server.server.Get("/sub", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("content-disposition", "attachment; filename=\"Engine.yaml\"");
        res.set_header("subscription-userinfo", "upload=5; total=100");
        res.set_content("proxies:\n  - {name: A, type: ss}\nproxy-groups:\n"
                        "  - {name: G, type: select, proxies: [A, DIRECT]}\n",
                        "text/yaml");
    });
    server.start();
    const QString address = QStringLiteral("http://127.0.0.1:%1/sub").arg(server.port);

    const Profile saved = tw::test::runTask(
        ProfileDownloader::forApp().update(Profile::normal(std::nullopt, address)));
    EXPECT_EQ(saved.label, QStringLiteral("Engine.yaml"));
    EXPECT_EQ(saved.subscriptionInfo->total, 100);
    EXPECT_TRUE(saved.lastUpdateDate.has_value());
    QFile file(paths->getProfilePath(QStringLiteral("data")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("proxy-groups"));
    file.close();

    // A text the engine refuses raises the engine's own words and leaves the file.
    try {
        tw::test::runTask(ProfileDownloader::forApp().saveFile(
            saved, QByteArray("proxy-groups:\n  - {name: G, type: select, proxies: [Nowhere]}\n")));
        ADD_FAILURE() << "the engine accepted a group of an unknown proxy";
    } catch (const ProfileError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("name: A"));
}
