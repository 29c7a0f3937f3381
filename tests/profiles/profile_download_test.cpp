// Profile update and save: downloads from a loopback server, validation by an
// engine stand-in, tries and waits, labels and quota.
#include "l10n/message_lookup.h"
#include "profiles/profile_download.h"

#include "endless_server.h"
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
#include <QStringDecoder>
#include <QTemporaryDir>

using namespace tw;
using namespace std::chrono_literals;
using tw::test::kHeldSlack;
using tw::test::LoopbackServer;

namespace {

// The paths and the engine link are made by the test that needs them.
const auto *const kProfileDownloadTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<l10n::MessageLookup, CommonPrint, ClashMessage, Request>);

// Gives each test a downloader whose surroundings are under its control. Files go to a temporary
// folder, answers come from a loopback server, and the validation and sleep hooks record their
// calls in the members below, so a test can check what the engine was given and how long the
// downloader meant to wait.
class ProfileDownloadTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    LoopbackServer server;
    // The waits the downloader asked for, in order. The sleep hook returns at once, so no test
    // spends this time.
    QList<std::chrono::milliseconds> waits;
    QStringList validated;
    QList<QByteArray> validatedBytes;
    // What the validation hook answers. Left at its default the text is accepted; a message set
    // here is a refusal and reaches the caller as the text of the ProfileError.
    QString engineAnswer;
    // The byte limit passed to the download when a test sets one, so that a small answer can
    // already reach it.
    std::optional<qint64> cap;
    Request request;

    // The hooks capture this, so a downloader must not outlive the fixture. Each call makes a new
    // one, but the records, the cap and the Request are shared between them.
    ProfileDownloader downloader() {
        ProfileDownloader::Hooks hooks;
        // The text is taken by value because a coroutine keeps its parameters in its own frame; a
        // reference could outlast the caller's bytes.
        hooks.validateConfig = [this](QByteArray text) -> QCoro::Task<QString> {
            validated << QString::fromUtf8(text);
            validatedBytes << text;
            co_return QString(engineAnswer); // a copy: the member must stay
        };
        // The test's own cap where it sets one, the downloader's otherwise.
        hooks.download = [this](QUrl url, QString path, qint64 maxBytes) {
            return request.downloadToFile(std::move(url), std::move(path), cap ? *cap : maxBytes);
        };
        hooks.sleep = [this](std::chrono::milliseconds d) -> QCoro::Task<void> {
            waits << d;
            co_return;
        };
        hooks.profilesDir = dir.filePath(QStringLiteral("profiles"));
        return ProfileDownloader(hooks);
    }
    // Reads the port at the time of the call; the tests here call it after server.start().
    QString url(const char *path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.port).arg(QLatin1String(path));
    }
    QByteArray fileOf(const QString &id) const {
        QFile f(dir.filePath(QStringLiteral("profiles/") + id + QStringLiteral(".yaml")));
        // The marker keeps a file that cannot be opened apart from an empty one, which gives an
        // empty array.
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
    // A profile from Profile::normal() has the id data, so its file is profiles/data.yaml.
    EXPECT_EQ(fileOf(QStringLiteral("data")), QByteArray("proxies: []\n"));
    EXPECT_EQ(validated, QStringList{QStringLiteral("proxies: []\n")});
    // The first try succeeded, and a wait comes only after a failed one.
    EXPECT_TRUE(waits.isEmpty());
    EXPECT_FALSE(before.lastUpdateDate.has_value()); // the record given is untouched

    // An own label is kept whatever the header says; no quota header gives zeros.
    server.server.Get("/plain", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("content-disposition", "attachment; filename=other.yaml");
        res.set_content("a: 1\n", "text/yaml");
    });
    // Starts from the updated profile, so the quota 1, 2, 3, 4 of the first answer goes into the
    // second update.
    Profile labelled = copyWith(after, [&](Profile &p) {
        p.label = QStringLiteral("Mine");
        p.url = url("/plain");
    });
    const Profile again = tw::test::runTask(downloader().update(labelled));
    EXPECT_EQ(again.label, QStringLiteral("Mine"));
    // Zeros here show that the earlier quota was replaced and not carried over from the profile
    // passed in.
    EXPECT_EQ(again.subscriptionInfo, SubscriptionInfo{});
}

TEST_F(ProfileDownloadTest, WithoutDispositionTheIdIsTheLabel) {
    server.server.Get("/sub", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("a: 1\n", "text/yaml");
    });
    server.start();
    const Profile after =
        tw::test::runTask(downloader().update(Profile::normal(std::nullopt, url("/sub"))));
    // With no file name in the answer and no label of its own, the profile falls back to its id.
    EXPECT_EQ(after.label, QStringLiteral("data"));
}

TEST_F(ProfileDownloadTest, ThirdTrySucceedsAfterWaitingOneAndTwoSeconds) {
    int hits = 0;
    server.server.Get("/sub", [&](const httplib::Request &, httplib::Response &res) {
        // The counter is raised before the comparison: requests 1 and 2 get 502 and the third gets
        // the file.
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
    // One wait follows each failed try, 1000 ms and then 2000 ms, with none after the success.
    EXPECT_EQ(waits, (QList<std::chrono::milliseconds>{1000ms, 2000ms}));
    EXPECT_TRUE(after.lastUpdateDate.has_value());
}

TEST_F(ProfileDownloadTest, AllTriesFailWithTheLastError) {
    int hits = 0;
    server.server.Get("/sub", [&](const httplib::Request &, httplib::Response &res) {
        ++hits;
        // The first two tries fail by status and the third by its empty body, so the message shows
        // which of the errors was kept.
        res.status = hits == 3 ? 200 : 500; // the last try gets an empty body
    });
    server.start();
    try {
        tw::test::runTask(downloader().update(Profile::normal(std::nullopt, url("/sub"))));
        // FAIL() records the failure and returns from the test; by default it does not throw, so
        // the catch below sees only errors from the download.
        FAIL() << "no error";
    } catch (const ProfileError &e) {
        // The text says that the response data is empty, which fits the third try and not the two
        // 500 answers.
        EXPECT_EQ(e.message(), QStringLiteral("响应数据为空"));
    }
    EXPECT_EQ(hits, 3);
    // Three tries have two gaps between them; the last failure is reported without another wait.
    EXPECT_EQ(waits.size(), 2);
    EXPECT_EQ(fileOf(QStringLiteral("data")), QByteArray("<missing>"));
}

TEST_F(ProfileDownloadTest, EngineRejectionLeavesTheOldFileAndDate) {
    server.server.Get("/sub", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("broken: [\n", "text/yaml");
    });
    server.start();
    // Opening a QFile for writing does not create its folder, and no download has run yet that
    // could have made it.
    QDir().mkpath(dir.filePath(QStringLiteral("profiles")));
    {
        // The inner scope closes the file, so the old text is on disk before the update starts.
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
    // A refusal by the engine counts as a failed try like a network error does, so the text is
    // fetched and validated three times before the error comes out.
    EXPECT_EQ(validated.size(), 3);
    EXPECT_EQ(fileOf(QStringLiteral("data")), QByteArray("old: 1\n"));
    EXPECT_EQ(before.lastUpdateDate, DateTime::fromLocal(2025, 3, 1, 9, 5, 7));
}

TEST_F(ProfileDownloadTest, SaveFileTakesOnlyUtf8AndHandsTheEngineTheText) {
    // The check is the one a UTF-8 decoder makes; the engine gets the text
    // without a byte-order mark, the file keeps the bytes as they came.
    struct Case {
        const char *what;
        QByteArray bytes;
        bool valid;
    };
    // The cases meet at the edges: the last code point is accepted and the one after it refused.
    // The byte-order mark stands in a literal of its own because the letter a that follows is a
    // hex digit and would be read as part of the escape before it. In the final case the bad byte
    // is the ninth, so a check that passes over ASCII in blocks of eight must still look at the
    // rest.
    const Case cases[] = {
        {"ASCII", "a: 1\n", true},
        {"two, three and four bytes", "a: \xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\n", true},
        {"the last code point", "a: \xF4\x8F\xBF\xBF\n", true},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "a: 1\n",
         true},
        {"a stray byte", "a: \xff\xfe\n", false},
        {"an overlong slash", "a: \xC0\xAF\n", false},
        {"an overlong three-byte form", "a: \xE0\x80\xAF\n", false},
        {"a surrogate", "a: \xED\xA0\x80\n", false},
        {"past the last code point", "a: \xF4\x90\x80\x80\n", false},
        {"a cut-off character at the end", "a: \xE4\xB8", false},
        {"a lone continuation byte after eight ASCII", "abcdefgh\x80", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is shared by the whole loop, so the record is emptied to let the size checks
        // below count this case alone.
        validatedBytes.clear();
        // Removes what an accepted case wrote; otherwise a refused case would find that file and
        // could not show that it wrote nothing itself.
        QFile::remove(dir.filePath(QStringLiteral("profiles/data.yaml")));
        ProfileDownloader d = downloader();
        QString error;
        try {
            tw::test::runTask(d.saveFile(Profile::normal(), c.bytes));
        } catch (const ProfileError &e) {
            error = e.message();
        }
        // Stateless makes the decoder treat a character cut off at the end as an error. Without it
        // the bytes would be held back for a next call and the cut-off case would seem valid.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() returns an object that converts only when it is turned into a string. The
        // QString type here makes that happen before hasError() is read; with auto there would be
        // no error to see yet.
        const QString decoded = decoder.decode(c.bytes);
        // Tests the table itself: each valid flag has to agree with Qt before it is used to judge
        // saveFile().
        EXPECT_EQ(decoder.hasError(), !c.valid) << "the case disagrees with Qt's decoder";
        if (!c.valid) {
            EXPECT_EQ(error, QStringLiteral("配置文件不是有效的 UTF-8 文本"));
            // The encoding is checked before the engine is asked and before the file is written,
            // so a refused text leaves no trace in either place.
            EXPECT_TRUE(validatedBytes.isEmpty());
            EXPECT_EQ(fileOf(QStringLiteral("data")), QByteArray("<missing>"));
            continue;
        }
        EXPECT_EQ(error, QString());
        ASSERT_EQ(validatedBytes.size(), 1);
        EXPECT_EQ(QString::fromUtf8(validatedBytes[0]), decoded);
        // Compared with the raw bytes, so a byte-order mark has to be in the file still.
        EXPECT_EQ(fileOf(QStringLiteral("data")), c.bytes);
    }
}

TEST_F(ProfileDownloadTest, AnEndlessSubscriptionFailsWithItsTextAndLeavesTheOldFile) {
    // Flooded, the download ends at the cap; trickled, at the whole-download
    // limit. Either way the text says which, the old file stays, nothing of
    // the answer is left beside it, and memory held no more than the network
    // layer hands over at once.
    struct Case {
        const char *what;
        tw::test::EndlessServer::Pace pace;
        QString error;
    };
    const Case cases[] = {
        {"flood", tw::test::EndlessServer::Pace::flood, answerTooLargeText()},
        {"trickle", tw::test::EndlessServer::Pace::trickle, answerTooSlowText()},
    };
    QDir().mkpath(dir.filePath(QStringLiteral("profiles")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Written again for each case, so that the second one does not rely on the first
            // having left the file alone.
            QFile f(dir.filePath(QStringLiteral("profiles/data.yaml")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old: 1\n");
        }
        tw::test::EndlessServer endless(c.pace);
        // 4 * 1024 * 1024 is 4194304 bytes. It is set in both cases, but the trickle is expected
        // to run into its 300 ms limit first, as its error text shows.
        cap = 4 * 1024 * 1024;
        // Far away for the flood, so that only the cap can end it.
        request.setDownloadTimeouts(30s, 30s,
                                    c.pace == tw::test::EndlessServer::Pace::flood ? 30s : 300ms);
        waits.clear();
        try {
            tw::test::runTask(downloader().update(
                Profile::normal(std::nullopt, endless.url(QStringLiteral("/sub")))));
            // ADD_FAILURE() lets the loop go on to the next case, where FAIL() would leave the
            // test.
            ADD_FAILURE() << "no error";
        } catch (const ProfileError &e) {
            EXPECT_EQ(e.message(), c.error);
        }
        // Reaching the cap or the time limit is retried like other failures, so the server sees
        // one request for each try.
        EXPECT_EQ(endless.requests(), ProfileDownloader::kTries);
        // An answer that was broken off is never passed to the engine, even if the part received
        // would be valid by itself.
        EXPECT_TRUE(validated.isEmpty());
        EXPECT_EQ(fileOf(QStringLiteral("data")), QByteArray("old: 1\n"));
        // Lists the whole folder, so a partly written download left under another name would show
        // up here.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("profiles"))).entryList(QDir::Files),
                  QStringList{QStringLiteral("data.yaml")});
        EXPECT_LE(request.largestHeldAnswer(), kHeldSlack);
    }
}

TEST_F(ProfileDownloadTest, NonHttpAddressIsRefusedOnEveryTry) {
    try {
        // The loopback server is not started in this test: the scheme alone has to decide, and the
        // error says that only http and https addresses are supported.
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
    // Without an address there is nothing to fetch, and the missing file is not treated as an
    // error: a throw here would fail the test.
    tw::test::runTask(d.checkAndUpdate(Profile::normal())); // a file profile without its file
    EXPECT_EQ(hits, 0);
    tw::test::runTask(d.checkAndUpdate(Profile::normal(std::nullopt, url("/sub"))));
    EXPECT_EQ(hits, 1);
    // Both address profiles have the id data, so this one finds the file written by the call
    // before it and the count stays at 1.
    tw::test::runTask(
        d.checkAndUpdate(Profile::normal(std::nullopt, url("/sub")))); // file exists now
    EXPECT_EQ(hits, 1);
}

// Runs the downloader as the app sets it up, with forApp() and a running engine process in place
// of the fixture's hooks. The process-wide objects are declared in the order paths, link, core and
// so are destroyed in reverse, which keeps the link alive for as long as the core that was given a
// reference to it.
TEST(ProfileDownloadForApp, TheEngineStandinChecksWhatIsDownloadedAndSaved) {
    QTemporaryDir dir;
    AppPath::Folders folders;
    folders.supportDir = dir.filePath(QStringLiteral("support"));
    folders.userProfile = dir.path();
    const ProcessWideInstance<AppPath> paths(folders);
    ClashService::Options options;
    // The test run has to set this variable to the folder with the engine program. If it is unset,
    // QDir takes the working directory instead.
    options.enginePath = QDir(qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR"))
                             .filePath(QStringLiteral("TidewellCore"));
    const ProcessWideInstance<ClashService> link(options);
    const ProcessWideInstance<ClashCore> core(*link);
    // Stops the test if the engine does not come up, since the steps after it depend on its
    // answers.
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
    // This header names only upload and total, so a quota with parts left out must still be read.
    EXPECT_EQ(saved.subscriptionInfo->total, 100);
    EXPECT_TRUE(saved.lastUpdateDate.has_value());
    QFile file(paths->getProfilePath(QStringLiteral("data")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("proxy-groups"));
    // A QFile that is already open cannot be opened again; closing it lets the later open()
    // succeed and read from the start.
    file.close();

    // A text the engine refuses raises the engine's own words and leaves the file.
    try {
        // The text is well-formed, but its group names a proxy that is defined nowhere, so only a
        // check of the content can refuse it.
        tw::test::runTask(ProfileDownloader::forApp().saveFile(
            saved, QByteArray("proxy-groups:\n  - {name: G, type: select, proxies: [Nowhere]}\n")));
        ADD_FAILURE() << "the engine accepted a group of an unknown proxy";
    } catch (const ProfileError &e) {
        // The wording belongs to the engine, so the test asks only that there is some.
        EXPECT_FALSE(e.message().isEmpty());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the downloaded text contains name: A; the refused one has a group G and no such entry,
    // so finding it proves that the first file is still there.
    EXPECT_TRUE(file.readAll().contains("name: A"));
}
