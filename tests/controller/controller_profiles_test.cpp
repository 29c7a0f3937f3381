// Profile operations against the engine stand-in and the panel stand-in's
// subscription route: imports from an address and from a file, the rule for
// panel addresses, bad input, updates, automatic updates, deletion and the
// change of the current profile.
#include "controller_fixture.h"
#include "english_afterwards.h"

#include "../panel/panel_standin_fixture.h"
#include "../system/system_fakes.h"

#include "controller/config_applier.h"
#include "l10n/app_localizations.h"
#include "models/profile_files.h"
#include "providers/delay_data_source.h"
#include "providers/derived_states.h"

#include "run_task.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

const QString kRoute = QStringLiteral("/api/v1/client/subscribe");

// Written out and not looked up, so the tests that compare with it need English to be the loaded
// language.
QString importTitle() {
    return QStringLiteral("Add profile");
}

// A subscription with one proxy's field given twice, as a hand edit leaves
// it: the engine refuses it, so the customer must see why.
QByteArray repeatedKeyProfile() {
    return R"(mode: rule
proxies:
  - name: "香港 01"
    type: ss
    server: hk.node.test
    port: 20001
    port: 20002
    cipher: aes-256-gcm
    password: p
proxy-groups:
  - {name: Proxies, type: select, proxies: ["香港 01", DIRECT]}
)";
}

const QString kRepeatedKeyReason = QStringLiteral("the key \"port\" was already given at line 6");

class ControllerProfiles : public ::testing::Test {
protected:
    void SetUp() override { PanelStandin::instance().reset(); }
    static PanelStandin &standin() { return PanelStandin::instance(); }
};

// The first profile becomes current because none was; the second leaves that choice alone. The ids
// are set by hand to keep the two apart, and setProfiles then takes the list in the order given.
TEST_F(ControllerProfiles, AddProfileMakesOnlyTheFirstOneCurrent) {
    ControllerHarness h(HarnessOptions::withoutEngine());
    Profile first = Profile::normal(QStringLiteral("one"));
    first.id = QStringLiteral("one");
    Profile second = Profile::normal(QStringLiteral("two"));
    second.id = QStringLiteral("two");
    runTask(h.controller().addProfile(first));
    runTask(h.controller().addProfile(second));
    EXPECT_EQ(h.store().config().currentProfileId, QStringLiteral("one"));
    EXPECT_EQ(h.store().config().profiles.size(), 2);
    h.controller().setProfiles({second, first});
    EXPECT_EQ(h.store().config().profiles.first().id, QStringLiteral("two"));
}

// An app link asks before it imports: a whole question in the language shown,
// the address kept as one left-to-right run inside a right-to-left sentence.
TEST_F(ControllerProfiles, AnAppLinkAsksWithTheAddressAsOneRun) {
    // The loop loads other languages into the global AppLocalizations, and later tests compare
    // with English texts.
    const tw::test::EnglishAfterwards englishAfterwards;
    const QString link = QStringLiteral("http://127.0.0.1:43589/link.yaml");
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so the Persian sentence around
    // the address cannot reorder its parts. The marks belong to the question only: the dialog's
    // link field is expected to hold the bare address.
    const QString isolated = QChar(0x2066) + link + QChar(0x2069);
    const struct {
        const char *locale;
        QString title;
        QString question;
    } cases[] = {
        {"fa", QString::fromUtf8("افزودن پروفایل"),
         QString::fromUtf8("پروفایل از ") + isolated + QString::fromUtf8(" افزوده شود؟")},
        {"en", QStringLiteral("Add profile"),
         QStringLiteral("Add a profile from ") + isolated + QStringLiteral("?")},
        {"ru", QString::fromUtf8("Добавить профиль"),
         QString::fromUtf8("Добавить профиль по ссылке ") + isolated + QStringLiteral("?")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::load(*LocaleId::fromString(QString::fromLatin1(c.locale)));
        ControllerHarness h(HarnessOptions::withoutEngine());
        h.ui.messageAnswer = false;
        h.appOps().initLink();
        // initLink only registers the listener; the test plays the arriving link by calling it. An
        // empty listener has to stop the test here, before that call.
        ASSERT_TRUE(h.ui.linkListener);
        h.ui.linkListener(link);
        h.settle();
        ASSERT_EQ(h.ui.messages.size(), 1);
        EXPECT_EQ(h.ui.messages[0].title, c.title);
        EXPECT_EQ(h.ui.messages[0].text, c.question);
        EXPECT_EQ(h.ui.messages[0].link, link) << "the address is shown as a link";
        EXPECT_TRUE(h.store().config().profiles.isEmpty()) << "declined: nothing imported";
    }
}

TEST_F(ControllerProfiles, ImportsTheSubscriptionOfThePanel) {
    ControllerHarness h;
    // A profile applied before: its groups are known, GLOBAL chooses DIRECT.
    h.addCurrentProfile(smallProfile());
    runTask(h.controller().applyProfile(true));
    h.settle();
    h.ui.events.clear();
    // Events and requests of the preparation are dropped, so the exact lists and counts below
    // belong to the import alone.
    h.forgetEngineRequests();
    LogCapture logs;
    const QString url = ControllerHarness::subscriptionUrl();
    const std::optional<QString> id = runTask(h.controller().addProfileFormURL(url));
    h.settle();

    // The import gets the id "data" and so replaces the current profile. That is why an apply
    // follows here, whereas a first import is only stored.
    ASSERT_EQ(id, QStringLiteral("data"));
    // The import's loading run, then the silent apply of the replaced
    // current profile (its indicator only, no dialog).
    EXPECT_EQ(h.ui.events, (QStringList{"pop", "toProfiles", "loading on", "loading off",
                                        "loading on", "loading off"}));
    EXPECT_EQ(h.sentChoices(), QStringList{"GLOBAL=Proxies"}) << "the GLOBAL correction follows";
    EXPECT_EQ(h.engineRequests("updateConfig").size(), 1) << "the engine takes the new text";
    EXPECT_TRUE(h.ui.messages.isEmpty());
    const std::optional<Profile> profile = h.store().derived().currentProfile().get();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->label, QStringLiteral("Tidewell 演示")) << "named by the download";
    EXPECT_EQ(profile->url, url);
    EXPECT_TRUE(profile->lastUpdateDate);
    EXPECT_TRUE(profile->subscriptionInfo);
    // The text is checked by the engine once on its way in, separately from the updateConfig that
    // applies it.
    EXPECT_EQ(h.engineRequests("validateConfig").size(), 1);
    // The panel's text asks for a controller on loopback without a secret.
    const QByteArray stored = h.readProfile("data");
    EXPECT_FALSE(stored.contains("external-controller"));
    EXPECT_TRUE(stored.contains("proxy-groups:"));
    // Taking the key out of the customer's text leaves a trace: the log names the address that was
    // removed.
    EXPECT_TRUE(logs.contains("127.0.0.1:9090"));
}

TEST_F(ControllerProfiles, OnlyAnAddressOfThePanelMovesOntoItsHost) {
    const QString url = ControllerHarness::subscriptionUrl();
    const QUrl real(url);
    struct Case {
        const char *what;
        QString host;         // of the imported address
        QList<QString> known; // hosts the panel is known by
        bool moved;
    };
    const QList<Case> cases = {
        {"an old host of the panel moves", "old-panel.invalid", {"old-panel.invalid"}, true},
        {"a third party keeps its host", "localhost", {"127.0.0.1"}, false},
    };
    for (const Case &c : cases) {
        ControllerHarness h;
        h.panel.baseUrl = standin().api();
        h.panel.knownHosts = c.known;
        // Only the host is exchanged; port, path and query remain those of the working address.
        QUrl imported = real;
        imported.setHost(c.host);
        const std::optional<QString> id =
            runTask(h.controller().addProfileFormURL(imported.toString()));
        ASSERT_EQ(id, QStringLiteral("data")) << c.what;
        const QString stored = h.store().config().profiles.first().url;
        EXPECT_EQ(QUrl(stored).host(), c.moved ? real.host() : c.host) << c.what;
        EXPECT_EQ(QUrl(stored).query(), real.query()) << c.what;
    }
}

// Each round first imports and applies a good subscription and takes a snapshot of the profile
// list, the stored file and the engine's groups. Then it repeats the import with bad input and
// compares. The bad text would carry the same id, "data", so a store made before the check would
// overwrite the good file and show up here.
TEST_F(ControllerProfiles, BadInputGetsTheImportDialogAndChangesNothing) {
    struct Case {
        const char *what;
        QString address; // empty: the panel's subscription address
        // Left empty in the rows that fail through their address alone.
        std::function<void()> script;
        QString textPart;
    };
    const QString closed = QStringLiteral("http://127.0.0.1:%1/sub").arg(closedPort());
    const QList<Case> cases = {
        {"not a web address", "ftp://panel.test/sub", {}, "http and https"},
        {"no host", "https:///sub", {}, "host"},
        {"three failed downloads", closed, {}, "refused"},
        {"a text the engine refuses",
         {},
         [] { standin().script(kRoute, 200, refusedProfile(), 3); },
         "nowhere"},
        // (The panel stand-in serves text only; binary files are imported
        // from a file below.)
        {"a body that is no configuration",
         {},
         [] { standin().script(kRoute, 200, "<html><body>maintenance</body></html>", 3); },
         "yaml"},
        {"an empty body",
         {},
         [] { standin().script(kRoute, 200, QByteArray(), 3); },
         "响应数据为空"},
        {"a text with a key given twice",
         {},
         [] { standin().script(kRoute, 200, repeatedKeyProfile(), 3); },
         kRepeatedKeyReason},
    };
    for (const Case &c : cases) {
        // Removes the answers scripted by the previous row, which would spoil this round's good
        // import.
        standin().reset();
        const QString url = ControllerHarness::subscriptionUrl();
        ControllerHarness h;
        ASSERT_EQ(runTask(h.controller().addProfileFormURL(url)), QStringLiteral("data"));
        runTask(h.controller().applyProfile());
        h.settle();
        const QList<Profile> profiles = h.store().config().profiles;
        const QByteArray file = h.readProfile("data");
        const QList<Group> engineGroups = h.engineGroups();
        h.ui.messages.clear();
        h.forgetEngineRequests();
        if (c.script)
            c.script();

        const QString address = c.address.isEmpty() ? url : c.address;
        // A failed import does not throw: the task returns no id, and the reason goes to the
        // dialog. updateProfile, in contrast, throws to its caller.
        EXPECT_EQ(runTask(h.controller().addProfileFormURL(address)), std::nullopt) << c.what;
        h.settle();
        ASSERT_EQ(h.ui.messages.size(), 1) << c.what;
        EXPECT_EQ(h.ui.messages[0].title, importTitle()) << c.what;
        EXPECT_TRUE(h.ui.messages[0].text.contains(c.textPart))
            << c.what << ": " << h.ui.messages[0].text.toStdString();
        EXPECT_EQ(h.store().config().profiles, profiles) << c.what;
        EXPECT_EQ(h.readProfile("data"), file) << c.what;
        EXPECT_FALSE(h.engineMethods().contains("updateConfig")) << c.what;
        EXPECT_EQ(h.engineGroups(), engineGroups) << c.what << ": still applied";
    }
}

TEST_F(ControllerProfiles, ImportsAFileTheUserPicks) {
    struct Case {
        const char *what;
        std::optional<PickedFile> file;
        // A picker that fails is something else than one that is cancelled. Both give no file, but
        // only the failure has a text to show.
        QString pickFailure;
        bool homeShown;
        QStringList events;
        bool stored;
        QString shownPart; // in the dialog, or the transient message
    };
    const PickedFile good{QStringLiteral("my.yaml"), smallProfile()};
    // The events tell how far each row gets. A cancelled or empty pick stops after pickFile
    // without a word. Without the home page the pages still change, but the import never starts,
    // so there is no loading and nothing is stored. A text that fails the check gets through the
    // loading run and ends in a notice. The binary row gives its length of 4 because it contains a
    // zero byte.
    const QList<Case> cases = {
        {"a good file",
         good,
         {},
         true,
         {"pickFile", "pop", "toProfiles", "loading on", "loading off"},
         true,
         {}},
        {"cancelled", std::nullopt, {}, true, {"pickFile"}, false, {}},
        {"empty", PickedFile{"e.yaml", {}}, {}, true, {"pickFile"}, false, {}},
        {"unreadable",
         std::nullopt,
         "cannot read the file",
         true,
         {"pickFile", "notifier"},
         false,
         "cannot read the file"},
        {"home page not shown", good, {}, false, {"pickFile", "pop", "toProfiles"}, false, {}},
        {"binary",
         PickedFile{"b.bin", QByteArray("\xff\xfe\x00\x01", 4)},
         {},
         true,
         {"pickFile", "pop", "toProfiles", "loading on", "loading off", "notice"},
         false,
         "UTF-8"},
        {"refused",
         PickedFile{"r.yaml", refusedProfile()},
         {},
         true,
         {"pickFile", "pop", "toProfiles", "loading on", "loading off", "notice"},
         false,
         "nowhere"},
        {"a key given twice",
         PickedFile{"twice.yaml", repeatedKeyProfile()},
         {},
         true,
         {"pickFile", "pop", "toProfiles", "loading on", "loading off", "notice"},
         false,
         kRepeatedKeyReason},
    };
    for (const Case &c : cases) {
        ControllerHarness h;
        h.ui.pickedFile = c.file;
        h.ui.pickFailure = c.pickFailure;
        h.ui.homeShown = c.homeShown;
        runTask(h.controller().addProfileFormFile());
        h.settle();
        EXPECT_EQ(h.ui.events, c.events) << c.what << ": " << h.ui.events.join(',').toStdString();
        EXPECT_EQ(h.store().config().profiles.size(), c.stored ? 1 : 0) << c.what;
        if (c.stored) {
            EXPECT_EQ(h.store().config().profiles[0].label, QStringLiteral("my.yaml"));
            EXPECT_EQ(h.store().config().currentProfileId, QStringLiteral("data"));
            // The picked bytes are stored unchanged, since they hold nothing that has to be
            // removed.
            EXPECT_EQ(h.readProfile("data"), smallProfile());
            // A first import only stores the profile and does not apply it, so there is no choice
            // to correct yet.
            EXPECT_FALSE(h.engineMethods().contains("changeProxy")) << "no GLOBAL correction";
        }
        if (!c.shownPart.isEmpty()) {
            const QString shown =
                h.ui.messages.isEmpty() ? h.ui.notifiers.value(0) : h.ui.messages[0].text;
            EXPECT_TRUE(shown.contains(c.shownPart)) << c.what << ": " << shown.toStdString();
            if (!h.ui.messages.isEmpty()) {
                EXPECT_EQ(h.ui.messages[0].title, importTitle()) << c.what;
            }
        }
    }
}

QByteArray subscriptionFixture() {
    QFile file(QString::fromUtf8(TW_SUBSCRIPTION_FIXTURE));
    // The path comes from the build. A file that cannot be opened gives an empty array, which the
    // calling test turns into a failure with its first assertion.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A subscription as public ones are written (merge keys in groups and proxies,
// flow maps, providers, Han and emoji names): imported, checked and applied by
// the engine, its groups shown and a choice taken.
TEST_F(ControllerProfiles, ImportsAndUsesASubscriptionWrittenWithAnchorsAndProviders) {
    const QByteArray text = subscriptionFixture();
    ASSERT_FALSE(text.isEmpty());
    ControllerHarness h;
    h.ui.pickedFile = PickedFile{QStringLiteral("订阅 🚀.yaml"), text};
    runTask(h.controller().addProfileFormFile());
    h.settle();
    // If the import is refused, the dialog's text is printed as the reason; the list of profiles
    // alone would not tell it.
    ASSERT_EQ(h.store().config().profiles.size(), 1)
        << (h.ui.messages.isEmpty() ? std::string() : h.ui.messages[0].text.toStdString());
    EXPECT_EQ(h.store().config().profiles[0].label, QStringLiteral("订阅 🚀.yaml"));
    EXPECT_EQ(h.readProfile("data"), text);
    // An import does not apply: the customer's connect does.
    runTask(h.controller().applyProfile(true));
    h.settle();

    QMap<QString, Group> groups;
    // Keyed by name, since the test asks for single groups and not for their order. value()
    // returns a default group for a missing name, so a lost group fails its comparison and does
    // not crash.
    for (const Group &g : h.engineGroups())
        groups.insert(g.name, g);
    const Group pikPak = groups.value(QStringLiteral("🎞️ PikPak"));
    EXPECT_EQ(pikPak.type, GroupType::Selector);
    QStringList members;
    for (const Proxy &p : pikPak.all)
        members << p.name;
    // The order counts as well as the names: it is the one in which the customer sees the members.
    EXPECT_EQ(members, (QStringList{"🚀 节点选择", "直连 Direct", "DIRECT"}));
    EXPECT_EQ(groups.value(QStringLiteral("♻️ 自动选择")).type, GroupType::URLTest);
    EXPECT_EQ(groups.value(QStringLiteral("🔯 故障转移")).type, GroupType::Fallback);
    EXPECT_EQ(groups.value(QStringLiteral("🌏 亚洲自动")).type, GroupType::URLTest);
    QStringList providers;
    for (const ExternalProvider &p : h.store().appState().providers)
        providers << p.name;
    EXPECT_TRUE(providers.contains(QStringLiteral("机场订阅")))
        << providers.join(',').toStdString();

    // Made only now, so that the search for "did not take" covers this choice and not the apply
    // before it.
    LogCapture logs;
    runTask(
        h.proxies().changeProxy(QStringLiteral("🎞️ PikPak"), QStringLiteral("直连 Direct")));
    h.settle();
    EXPECT_TRUE(h.sentChoices().contains(QStringLiteral("🎞️ PikPak=直连 Direct")))
        << h.sentChoices().join(',').toStdString();
    EXPECT_FALSE(logs.contains(QStringLiteral("did not take")));
    // The groups are read again after the choice. The request having been sent proves only the
    // asking; the group's now field shows that the choice has arrived.
    for (const Group &g : h.engineGroups()) {
        if (g.name == QStringLiteral("🎞️ PikPak")) {
            EXPECT_EQ(g.now, QStringLiteral("直连 Direct"));
        }
    }
}

// Public templates name their own GLOBAL group to order the groups the
// customer sees: the engine then adds none and shows that one, with the
// groups it lists in its order.
TEST_F(ControllerProfiles, AConfigurationWithItsOwnGlobalGroupImportsAndOrdersTheGroups) {
    // Auto is defined before Proxies, but GLOBAL lists Proxies before Auto, so the result tells
    // which order was followed. Streaming is left out of GLOBAL on purpose of the same check: a
    // group not listed there must not be shown.
    const QByteArray text = R"(mode: rule
proxies:
  - {name: "香港 01", type: ss, server: hk.node.test, port: 20001, cipher: aes-256-gcm, password: p}
  - {name: "jp-01", type: trojan, server: jp.node.test, port: 443, password: p}
proxy-groups:
  - name: Auto
    type: url-test
    url: http://example.test/generate_204
    proxies: ["香港 01", "jp-01"]
  - name: Proxies
    type: select
    proxies: [Auto, "香港 01", "jp-01", DIRECT]
  - name: Streaming
    type: select
    proxies: [Proxies, DIRECT]
  - name: GLOBAL
    type: select
    proxies: [DIRECT, Proxies, Auto, "jp-01"]
rules:
  - MATCH,Proxies
)";
    ControllerHarness h;
    h.ui.pickedFile = PickedFile{QStringLiteral("template.yaml"), text};
    runTask(h.controller().addProfileFormFile());
    h.settle();
    ASSERT_EQ(h.store().config().profiles.size(), 1)
        << (h.ui.messages.isEmpty() ? std::string() : h.ui.messages[0].text.toStdString());
    EXPECT_EQ(h.readProfile("data"), text);

    // The customer's apply, then the GLOBAL correction: DIRECT gives way to
    // the group's first other member, which the engine takes.
    LogCapture logs;
    runTask(h.controller().applyProfile());
    h.settle();
    EXPECT_TRUE(h.ui.messages.isEmpty())
        << (h.ui.messages.isEmpty() ? std::string() : h.ui.messages[0].text.toStdString());
    QStringList names;
    for (const Group &g : h.engineGroups())
        names << g.name;
    // GLOBAL comes first, then the groups among its members in its own order. DIRECT and jp-01 are
    // members but not groups, so they do not appear here, only in GLOBAL's member list below.
    EXPECT_EQ(names, (QStringList{"GLOBAL", "Proxies", "Auto"}));
    EXPECT_EQ(h.sentChoices(), QStringList{"GLOBAL=Proxies"});
    EXPECT_FALSE(logs.contains(QStringLiteral("did not take")));
    const Group global = h.engineGroups().value(0);
    EXPECT_EQ(global.now, QStringLiteral("Proxies"));
    QStringList members;
    for (const Proxy &p : global.all)
        members << p.name;
    EXPECT_EQ(members, (QStringList{"DIRECT", "Proxies", "Auto", "jp-01"}));
}

// Both profiles have the same address and differ in id, so whether the engine hears of an update
// depends only on which one is current.
TEST_F(ControllerProfiles, UpdatingAppliesOnlyTheCurrentProfile) {
    ControllerHarness h;
    const QString url = ControllerHarness::subscriptionUrl();
    Profile current = h.addCurrentProfile(smallProfile());
    current.url = url;
    h.store().profiles().setProfile(current);
    Profile other = Profile::normal(QStringLiteral("other"), url);
    other.id = QStringLiteral("other");
    // Set by hand so that the check below can see the update clear it.
    other.isUpdating = true;
    h.store().profiles().setProfile(other);

    runTask(h.controller().updateProfile(other));
    h.settle();
    EXPECT_TRUE(h.engineRequests("updateConfig").isEmpty());
    const std::optional<Profile> updated = getProfile(h.store().config().profiles, "other");
    ASSERT_TRUE(updated);
    EXPECT_TRUE(updated->lastUpdateDate);
    EXPECT_FALSE(updated->isUpdating);
    EXPECT_TRUE(QFile::exists(QDir(h.profilesDir()).filePath("other.yaml")));

    runTask(h.controller().updateProfile(current));
    h.settle();
    // Exactly one, counted from the start of the test: neither adding the current profile nor
    // updating the other one has sent a configuration.
    EXPECT_EQ(h.engineRequests("updateConfig").size(), 1) << "applied, silently";
    EXPECT_FALSE(h.ui.events.contains("message") || h.ui.events.contains("notice"));

    Profile broken = other;
    broken.url = QStringLiteral("http://127.0.0.1:%1/sub").arg(closedPort());
    // A failed download leaves updateProfile as an exception and not as a dialog, so a caller has
    // to handle it.
    EXPECT_THROW(runTask(h.controller().updateProfile(broken)), std::exception);
}

// No entry has a file at first, only its record in the store. A file found afterwards therefore
// proves that this profile was downloaded.
TEST_F(ControllerProfiles, AutomaticUpdatesTakeOnlyDueProfiles) {
    ControllerHarness h;
    const QString url = ControllerHarness::subscriptionUrl();
    const Micros day = Profile::kDefaultAutoUpdateDuration;
    struct Entry {
        const char *id;
        bool autoUpdate;
        std::optional<DateTime> lastUpdate;
        QString url;
        bool updated;
    };
    const QString closed = QStringLiteral("http://127.0.0.1:%1/sub").arg(closedPort());
    // An update is due only when more than a day has passed: at exactly one day "exact" waits, and
    // one microsecond later "due" is taken. A profile that was never updated is due at once,
    // unless automatic updates are off or it has no address. "broken" stands before "due" in the
    // list, so its failure must not end the round.
    const QList<Entry> entries = {
        {"never", true, std::nullopt, url, true},
        {"off", false, std::nullopt, url, false},
        {"broken", true, std::nullopt, closed, false},
        {"exact", true, h.now.addMicros(-day.count()), url, false},
        {"due", true, h.now.addMicros(-day.count() - 1), url, true},
        {"fresh", true, h.now.addMicros(-1000), url, false},
        {"nourl", true, std::nullopt, QString(), false},
    };
    for (const Entry &e : entries) {
        Profile p = Profile::normal(QString::fromLatin1(e.id), e.url);
        p.id = QString::fromLatin1(e.id);
        p.autoUpdate = e.autoUpdate;
        p.lastUpdateDate = e.lastUpdate;
        h.store().profiles().setProfile(p);
    }
    runTask(h.profileOps().autoUpdateProfiles());
    for (const Entry &e : entries)
        EXPECT_EQ(ProfileFiles(h.profilesDir()).exists(e.id), e.updated) << e.id;
    QStringList infos;
    // The failed update is logged at info level and raises no error, so autoUpdateProfiles
    // finishes normally and the reason is found only here.
    for (const Log &log : h.store().appState().logs.list())
        if (log.logLevel() == LogLevel::info)
            infos << log.payload().value_or("");
    ASSERT_EQ(infos.size(), 1) << "one entry for the failed update";
    EXPECT_TRUE(infos[0].contains("refused")) << infos[0].toStdString();
}

// Deleting a profile that is not current changes nothing else. Deleting the current one of ["a",
// "data", "b"] hands the choice to "a", and the connection is not stopped. Only when no profile
// remains is the choice emptied and the listener stopped.
TEST_F(ControllerProfiles, DeletingMovesTheCurrentChoice) {
    struct Case {
        const char *what;
        QStringList ids;
        QString current;
        QString deleted;
        std::optional<QString> currentAfter;
        bool disconnects;
    };
    const QList<Case> cases = {
        {"the last one", {"data"}, "data", "data", std::nullopt, true},
        {"another one", {"data", "b"}, "data", "b", QStringLiteral("data"), false},
        {"the current of several", {"a", "data", "b"}, "data", "data", QStringLiteral("a"), false},
    };
    for (const Case &c : cases) {
        ControllerHarness h;
        for (const QString &id : c.ids) {
            h.writeProfile(id, smallProfile());
            // The folder is created so that its removal can be seen; without it the check below
            // would hold from the start.
            QDir().mkpath(ProfileFiles(h.profilesDir()).providersPath(id));
            Profile p = Profile::normal(id);
            p.id = id;
            h.store().profiles().setProfile(p);
        }
        h.store().currentProfileId().set(c.current);
        runTask(h.controller().deleteProfile(c.deleted));
        h.settle();
        // The test waits for the file to go and does not rely on the deletion having reached the
        // disk when the task ends.
        ASSERT_TRUE(h.waitFor([&] { return !ProfileFiles(h.profilesDir()).exists(c.deleted); }))
            << c.what;
        EXPECT_FALSE(QFileInfo::exists(ProfileFiles(h.profilesDir()).providersPath(c.deleted)))
            << c.what;
        EXPECT_EQ(h.store().config().currentProfileId, c.currentAfter) << c.what;
        EXPECT_EQ(h.store().config().profiles.size(), c.ids.size() - 1) << c.what;
        if (c.disconnects)
            ASSERT_TRUE(h.waitFor([&] { return h.engineMethods().contains("stopListener"); }))
                << c.what;
        else
            EXPECT_FALSE(h.engineMethods().contains("stopListener")) << c.what;
    }
}

// Profile files are named by id, so the id "../outside" would lead out of the profiles folder to
// outside.yaml beside it. The test puts a file there and expects it to survive, while the record
// is still removed from the store.
TEST_F(ControllerProfiles, AnIdThatIsNoFileNameDeletesNothingOnDisk) {
    ControllerHarness h(HarnessOptions::withoutEngine());
    LogCapture logs;
    const QString outside = QDir(h.homeDir()).filePath("outside.yaml");
    QFile sentinel(outside);
    ASSERT_TRUE(sentinel.open(QIODevice::WriteOnly));
    // Closed first, because on Windows an open handle can itself prevent deletion, and the test
    // would then pass for the wrong reason.
    sentinel.close();
    Profile p = Profile::normal();
    p.id = QStringLiteral("../outside");
    h.store().profiles().setProfile(p);
    runTask(h.controller().deleteProfile(p.id));
    // deleteProfile has removed the record by now, so this calls the cleaning of the disk directly
    // with the same id.
    runTask(h.profileOps().clearEffect(p.id));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(h.store().config().profiles.isEmpty());
    EXPECT_TRUE(logs.contains("../outside"));
}

TEST_F(ControllerProfiles, ChangingTheCurrentProfileForgetsDelaysAndApplies) {
    ControllerHarness h;
    h.addCurrentProfile(smallProfile());
    const QString url = h.store().config().appSetting.testUrl;
    h.proxies().setDelay(Delay{"HK-02", url, 100});
    h.profileOps().handleChangeProfile();
    // Looked at before settle(): the delays are forgotten within handleChangeProfile itself, while
    // the apply is given time to finish first.
    EXPECT_EQ(h.store().delayDataSource().value(url, "HK-02"), std::nullopt);
    h.settle();
    EXPECT_EQ(h.engineRequests("updateConfig").size(), 1);
    EXPECT_TRUE(h.ui.events.contains("loading on")) << "not silent";
}

TEST_F(ControllerProfiles, AnImportThatReplacesTheCurrentProfileReachesTheEngineWhileDisconnected) {
    ControllerHarness h;
    h.addCurrentProfile(smallProfile());
    runTask(h.controller().applyProfile(true));
    h.settle();
    // The point of the test: without a connection the new text must reach the engine all the same,
    // or the views would go on showing the old groups.
    ASSERT_FALSE(h.store().runTime().isStart());
    const auto hasGroup = [&h](const QString &name) {
        for (const Group &g : h.store().groups().get())
            if (g.name == name)
                return true;
        return false;
    };
    // Makes sure the old group was there, otherwise its absence at the end would prove nothing.
    ASSERT_TRUE(hasGroup(QStringLiteral("Proxies")));
    h.forgetEngineRequests();

    // A new import of the subscription: the same profile id, another text.
    h.writeProfile(QStringLiteral("data"), otherProfile());
    Profile imported = Profile::normal(QStringLiteral("Imported"));
    runTask(h.controller().addProfile(imported));
    h.settle();
    EXPECT_EQ(h.engineRequests("updateConfig").size(), 1) << "sent while disconnected";
    EXPECT_TRUE(hasGroup(QStringLiteral("Other"))) << "the views show its groups";
    EXPECT_FALSE(hasGroup(QStringLiteral("Proxies")));
    EXPECT_TRUE(h.ui.messages.isEmpty()) << "silently";
}

TEST_F(ControllerProfiles, StoringTheCurrentProfileAppliesItSilently) {
    ControllerHarness h;
    const Profile current = h.addCurrentProfile(smallProfile());
    Profile other = Profile::normal(QStringLiteral("x"));
    other.id = QStringLiteral("x");
    // Stored as well, but not current, so no apply is scheduled.
    h.controller().setProfileAndAutoApply(other);
    EXPECT_FALSE(h.debouncer().isPending(DebounceTag::applyProfile));
    h.controller().setProfileAndAutoApply(current);
    // The apply is only scheduled at this point; the debouncer holds it back until settle() lets
    // it run, and one configuration is sent.
    EXPECT_TRUE(h.debouncer().isPending(DebounceTag::applyProfile));
    h.settle();
    EXPECT_EQ(h.engineRequests("updateConfig").size(), 1);
}

} // namespace
