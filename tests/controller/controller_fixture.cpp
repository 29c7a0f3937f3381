#include "controller_fixture.h"

#include "event_loop.h"
#include "l10n/message_lookup.h"

#include "../clash/clash_test_support.h"
#include "../panel/panel_standin_fixture.h"

#include "clash/clash_message.h"
#include "clash/clash_service.h"
#include "controller/app_ops.h"
#include "controller/config_applier.h"
#include "controller/controller_runtime.h"
#include "controller/home_loading.h"
#include "controller/profile_ops.h"
#include "controller/proxy_selection.h"
#include "controller/run_control.h"
#include "controller/settings_saver.h"
#include "controller/start_up.h"
#include "log/common_print.h"
#include "models/profile_files.h"
#include "panel/api_service.h"
#include "providers/derived_states.h"
#include "system/pinyin.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "process_wide_environment.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tw::test {

namespace {
// The logger and the engine's event fan-out, which the engine link reaches,
// and the converter the proxy order sorts names with.
const auto *const kControllerFixtureEnvironment = ::testing::AddGlobalTestEnvironment(
    new ProcessWideEnvironment<l10n::MessageLookup, CommonPrint, ClashMessage,
                               other::PinyinConverter>);
} // namespace

// Tests depend on details of this text: the group names and their order, the provider named
// "extra", and "mode: rule" as the first line, which one test expects directly after a line it
// puts in front.
QByteArray smallProfile() {
    return R"(mode: rule
proxies:
  - {name: "香港 01", type: ss, server: hk.node.test, port: 20001, cipher: aes-256-gcm, password: p}
  - {name: "HK-02", type: ss, server: hk2.node.test, port: 20002, cipher: aes-256-gcm, password: p}
  - {name: "jp-01", type: trojan, server: jp.node.test, port: 443, password: p}
proxy-groups:
  - name: Proxies
    type: select
    proxies: [DIRECT, "香港 01", "HK-02", "jp-01"]
  - name: Global Proxy
    type: select
    proxies: [REJECT, DIRECT, "HK-02", "jp-01"]
  - name: Auto
    type: url-test
    url: http://example.test/generate_204
    proxies: ["香港 01", "HK-02"]
proxy-providers:
  extra:
    type: file
    path: ./extra.yaml
rules:
  - MATCH,Proxies
)";
}

// Shares no group name and no proxy of its own with smallProfile, so anything left over from the
// other profile is easy to spot.
QByteArray otherProfile() {
    return R"(mode: rule
proxies:
  - {name: "sg-01", type: ss, server: sg.node.test, port: 20009, cipher: aes-256-gcm, password: p}
proxy-groups:
  - name: Other
    type: select
    proxies: ["sg-01", DIRECT]
rules:
  - MATCH,Other
)";
}

// "nowhere" is neither a proxy nor a group here. Tests search for that word in the error text, so
// keep it when editing.
QByteArray refusedProfile() {
    return R"(proxies:
  - {name: "a", type: ss, server: a.test, port: 1, cipher: aes-256-gcm, password: p}
proxy-groups:
  - name: Broken
    type: select
    proxies: ["a", "nowhere"]
)";
}

// Searches for each wanted item from just behind the previous match. A repeated item therefore
// needs two occurrences: {a, a} is found in {a, b, a} at 0 and 2, but not in {a, b}. An empty
// wanted list gives true.
bool containsInOrder(const QStringList &all, const QStringList &wanted) {
    qsizetype at = 0;
    for (const QString &item : wanted) {
        at = all.indexOf(item, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// "data" may be JSON packed into a string, which is parsed a second time, or a plain value, which
// is returned as it is. Without "data" the result is null.
Json requestParams(const Json &request) {
    const Json data = request.value("data", Json());
    return data.is_string() ? Json::parse(data.get<std::string>()) : data;
}

namespace {

// The request the harness itself sends to wait for the engine; the
// controller never sends it.
const char *const kBarrierMethod = "getConnections";

// The child writes to this path, and engineRequests and forgetEngineRequests use the same file, so
// all of them must take it from here.
QString recordPath(const QString &home) {
    return QDir(home).filePath(QStringLiteral("engine-requests.jsonl"));
}

} // namespace

ControllerHarness::ControllerHarness(HarnessOptions options) {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    ui.homeShown = options.homeShown;
    // The engine's home holds its geo-data files already: nothing is copied.
    for (const QString &name : geoDataFileNames()) {
        // Opening for writing creates the file; it stays empty, since only its presence matters
        // here.
        QFile file(QDir(homeDir()).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write a geo-data file");
    }
    if (options.engine) {
        // Set before the service is made, because a child process gets its environment at the
        // moment it starts.
        qputenv("TIDEWELL_STANDIN_RECORD", recordPath(homeDir()).toLocal8Bit());
        qputenv("TIDEWELL_STANDIN_EVENT_INTERVAL_MS", "10");
        ClashService::Options link;
        link.enginePath = QDir(qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR"))
                              .filePath(QStringLiteral("TidewellCore"));
        auto service = std::make_unique<ClashService>(link);
        // A plain pointer to the concrete type, kept because m_link owns the object through its
        // base class. Exactly one of m_service and m_transport is set, and later methods branch on
        // that.
        m_service = service.get();
        m_link = std::move(service);
    } else {
        auto transport = std::make_unique<FakeTransport>();
        // A null answer from the script means that no reply is sent. Otherwise the request's
        // method and id are echoed, which lets the reply be matched to its request. The script is
        // copied into the lambda, so it does not depend on the options staying alive.
        transport->autoReply = [script = options.script](const Json &request) -> Json {
            const Json data = script ? script(request) : Json();
            if (data.is_null())
                return Json();
            return Json{{"method", request.value("method", "")},
                        {"data", data},
                        {"id", request.value("id", "")}};
        };
        m_transport = transport.get();
        m_link = std::move(transport);
    }
    m_core = std::make_unique<ClashCore>(*m_link);
    if (!runTask(m_core->preload()))
        throw std::runtime_error("the engine link did not start");
    if (m_service) {
        // Whether or not making the link already started the engine, start it
        // now when nothing is under way.
        if (!m_service->isStarting() && !m_service->isConnected())
            runTask(m_service->reStart());
        if (!waitFor([this] { return m_service->isConnected(); }))
            throw std::runtime_error("the engine stand-in did not connect");
        if (options.initEngine) {
            if (!runTask(m_core->init(homeDir(), homeDir())))
                throw std::runtime_error("the engine stand-in was not initialised");
            // Leaves the record empty, so a test that later finds an initClash knows it was sent
            // after set-up.
            forgetEngineRequests();
        }
    }

    const QString preferencesPath = QDir(homeDir()).filePath(QStringLiteral("prefs.json"));
    // Null and empty differ: a null text writes no file at all, while an empty one that is not
    // null leaves an empty preferences file.
    if (!options.preferencesText.isNull()) {
        QFile file(preferencesPath);
        // The file object ends with this block, which flushes and closes it before Preferences is
        // given the path.
        if (!file.open(QIODevice::WriteOnly) || file.write(options.preferencesText) < 0)
            throw std::runtime_error("cannot write the preferences file");
    }
    m_preferences =
        std::make_unique<Preferences>(preferencesPath, nullptr, nullptr, options.preferencesCommit);
    m_store = std::make_unique<AppStore>(options.config, AppState::initial(800, 10), options.api);
    m_persister = std::make_unique<ConfigPersister>(*m_store, *m_preferences);
    m_loop = std::make_unique<UpdateLoop>(*m_core);
    m_loop->setInterval(std::chrono::milliseconds(10));
    // Reads the member on each call, so a test that changes now moves the update loop and the
    // controller together.
    m_loop->setClock([this] { return QDateTime::fromMSecsSinceEpoch(now.millisSinceEpoch()); });
    m_params = std::make_unique<EngineParams>(*m_store, QStringLiteral("1.0.0"));
    m_debouncer = std::make_unique<Debouncer>();
    m_request = std::make_unique<Request>();

    ControllerDeps deps{*m_store,
                        *m_core,
                        *m_loop,
                        *m_params,
                        *m_persister,
                        *m_preferences,
                        *m_debouncer,
                        ui,
                        {homeDir(), homeDir(), profilesDir()},
                        [this]() -> QCoro::Task<AuthorizeCode> {
                            // The answer is read when the controller asks, not here, so a test can
                            // change it between two applies.
                            ++authorizeCalls;
                            co_return authorizeAnswer;
                        },
                        [request = m_request.get()](QUrl url, QString path, qint64 maxBytes) {
                            // Holds a plain pointer. m_request is declared before m_parts and so
                            // is destroyed after it, which keeps the pointer valid for the parts.
                            return request->downloadToFile(url, path, maxBytes);
                        },
                        [this] { return panel; }};
    deps.timing.debounce = options.debounce;
    deps.timing.fileImportPause = std::chrono::milliseconds(0);
    // Finishes at once, so pauses between tries take no real time.
    deps.timing.sleep = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    deps.timing.now = [this] { return now; };
    // The timing overrides above must be set before this point, because the parts receive them
    // here.
    m_parts = std::make_unique<ControllerParts>(deps);
    m_controller = std::make_unique<AppController>(*m_parts);
}

ControllerHarness::~ControllerHarness() {
    // The facade refers to the parts, so it goes first. After destroyController both pointers are
    // empty already and these resets do nothing.
    m_controller.reset();
    m_parts.reset();
    if (m_service) {
        // Requests nobody awaits (resetTraffic, closeConnections) get their
        // answers before the link goes.
        runTask(m_core->getConnections());
        runTask(m_service->shutdown());
    }
    // The variables belong to the whole process. Left in place, they would point a later child at
    // a folder that is removed with this harness.
    qunsetenv("TIDEWELL_STANDIN_RECORD");
    qunsetenv("TIDEWELL_STANDIN_EVENT_INTERVAL_MS");
}

QString ControllerHarness::profilesDir() const {
    return QDir(homeDir()).filePath(QStringLiteral("profiles"));
}

void ControllerHarness::writeProfile(const QString &id, const QByteArray &text) {
    ProfileFiles(profilesDir()).write(id, text);
}

QByteArray ControllerHarness::readProfile(const QString &id) const {
    return ProfileFiles(profilesDir()).read(id);
}

// The file is written before the store learns of the profile, so whatever reacts to the new
// current id finds the text on disk. The id given by Profile::normal is replaced, as the id also
// names the file.
Profile ControllerHarness::addCurrentProfile(const QByteArray &text, const QString &id) {
    writeProfile(id, text);
    Profile profile = Profile::normal(QStringLiteral("Test"));
    profile.id = id;
    store().profiles().setProfile(profile);
    store().currentProfileId().set(id);
    return profile;
}

QList<Json> ControllerHarness::engineRequests() {
    QList<Json> out;
    if (m_transport) {
        // The transport keeps its requests in memory, so this path needs no barrier and filters
        // nothing out.
        for (const QString &line : m_transport->sent)
            out.append(Json::parse(toStd(line)));
        return out;
    }
    // The engine answers in order: once this reply is in, what came before
    // it is in the record.
    runTask(m_core->getConnections());
    QFile file(recordPath(homeDir()));
    // No file means that nothing has been recorded, which is an empty result and not an error.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Splitting leaves an empty piece behind the last line break, and that would not parse as
        // JSON.
        if (line.trimmed().isEmpty())
            continue;
        Json request = Json::parse(line.toStdString());
        // Leaves out the barrier's own requests, including those that settle sent earlier.
        if (request.value("method", "") != kBarrierMethod)
            out.append(std::move(request));
    }
    return out;
}

QStringList ControllerHarness::engineMethods() {
    QStringList out;
    for (const Json &request : engineRequests())
        out << QString::fromStdString(request.value("method", ""));
    return out;
}

QList<Json> ControllerHarness::engineRequests(const QString &method) {
    QList<Json> out;
    for (const Json &request : engineRequests())
        if (QString::fromStdString(request.value("method", "")) == method)
            out.append(request);
    return out;
}

// Does not wait for requests still on their way, which would be recorded afterwards. Call settle
// first when the test has started work.
void ControllerHarness::forgetEngineRequests() {
    if (m_transport) {
        m_transport->sent.clear();
        return;
    }
    QFile file(recordPath(homeDir()));
    // A record that does not exist yet counts as empty already.
    if (file.exists() && !file.resize(0))
        throw std::runtime_error("cannot empty the engine's record");
}

// Choosing HK-02 in the group Proxies gives "Proxies=HK-02". Repeated choices stay in the list, in
// the order they were sent.
QStringList ControllerHarness::sentChoices() {
    QStringList out;
    for (const Json &request : engineRequests(QStringLiteral("changeProxy"))) {
        const Json params = requestParams(request);
        out << QString::fromStdString(params.value("group-name", "")) + u'=' +
                   QString::fromStdString(params.value("proxy-name", ""));
    }
    return out;
}

bool ControllerHarness::waitFor(const std::function<bool()> &done, int limitMs) {
    return test::waitUntil(done, limitMs);
}

// Throws if the controller is still busy at waitFor's limit, so a hang shows up as a failed test
// and not as a misleading check later.
void ControllerHarness::settle() {
    // Only these five tags are watched. A call pending under another tag, such as savePreferences,
    // does not keep settle waiting.
    const auto idle = [this] {
        for (DebounceTag tag :
             {DebounceTag::applyProfile, DebounceTag::updateClashConfig, DebounceTag::changeProxy,
              DebounceTag::updateGroups, DebounceTag::addCheckIpNum})
            if (m_debouncer->isPending(tag))
                return false;
        return m_parts->runtime().backgroundWork() == 0 &&
               !m_parts->applier().queue().isRunning() && !m_parts->loading().isLoading();
    };
    // Idle, and still idle once the engine has answered everything sent so
    // far (its replies may start more work).
    for (int quiet = 0; quiet < 2;) {
        if (!waitFor(idle))
            throw std::runtime_error("the controller did not settle");
        // Only the real link needs the round trip; the scripted transport has no child to wait
        // for.
        if (m_service)
            runTask(m_core->getConnections());
        QCoreApplication::processEvents();
        // Two idle passes in a row are needed. If a reply starts new work after the first, the
        // count falls back from 1 to 0 and the waiting begins again.
        quiet = idle() ? quiet + 1 : 0;
    }
}

// Goes past the store, so a test can compare what the engine really runs with what the store
// shows.
QList<Group> ControllerHarness::engineGroups() {
    return runTask(m_core->getProxiesGroups());
}

QString ControllerHarness::subscriptionUrl() {
    PanelStandin &standin = PanelStandin::instance();
    ApiService api;
    api.updateBaseUrl(standin.api());
    run(api.login(standin.demoEmail(), standin.demoPassword()));
    const SubscribeResponse response = run(api.fetchSubscribeInfo());
    if (!response.data.subscribeUrl)
        throw std::runtime_error("the demo account has no subscription address");
    return *response.data.subscribeUrl;
}

} // namespace tw::test
