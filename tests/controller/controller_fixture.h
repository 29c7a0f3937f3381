#pragma once

// A controller as the tests drive it: the real ClashService and ClashCore
// against the engine stand-in (TidewellCore from TIDEWELL_TEST_BIN_DIR,
// started as the link's child, every request it receives recorded through
// TIDEWELL_STANDIN_RECORD), a store, preferences and a persister in a
// temporary folder, a recording window (FakeUi), a scripted authoriser, the
// controller's own clock and no real waits (debounces of 1 ms, no pauses
// between download tries). Cases the stand-in cannot produce run over a
// scripted transport instead.

#include "controller/app_controller.h"
#include "controller/app_ops.h"
#include "controller/config_applier.h"
#include "controller/controller_parts.h"
#include "controller/profile_ops.h"
#include "controller/proxy_selection.h"
#include "controller/run_control.h"
#include "controller/settings_saver.h"
#include "controller/start_up.h"
#include "fake_ui.h"

#include "clash/clash_core.h"
#include "common/debouncer.h"
#include "models/qt_json.h"
#include "providers/app_store.h"
#include "providers/config_persister.h"
#include "providers/engine_params.h"
#include "providers/update_loop.h"
#include "system/preferences.h"
#include "system/request.h"

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tw {
class ApiService;
class ClashHandlerInterface;
class ClashService;
} // namespace tw

namespace tw::test {

class FakeTransport;

struct HarnessOptions {
    Config config = {};
    // false: a scripted transport answers instead of the stand-in.
    bool engine = true;
    // The scripted transport's answer to a request (the reply's "data"), or
    // null for no answer.
    std::function<Json(const Json &request)> script;
    // Written as the preferences file before the store opens it.
    QByteArray preferencesText;
    // Replaces the preferences' file write (none: the real one), for a disk
    // that refuses it.
    SerialFileWriter::Commit preferencesCommit;
    bool homeShown = true;
    // The engine is initialised with the harness's home folder before the
    // test (its requests are forgotten); false for tests of initCore.
    bool initEngine = true;
    // The panel client behind the store's account states (none: fetching
    // the account fails); it must outlive the harness.
    ApiService *api = nullptr;
    // The controller's debounces; a test that must see a burst as one call
    // makes it long and fires the pending timer itself.
    std::chrono::milliseconds debounce{1};

    // A scripted transport that answers every request with `answer` (null:
    // no answer).
    static HarnessOptions withoutEngine(std::function<Json(const Json &request)> answer = {}) {
        HarnessOptions options;
        options.engine = false;
        options.script = std::move(answer);
        return options;
    }
};

// A small profile the stand-in accepts: three proxies, a "Proxies" selector,
// a "Global Proxy" selector that lists REJECT and DIRECT first, and an
// url-test group.
QByteArray smallProfile();
// The same with another first proxy name (a second, different configuration).
QByteArray otherProfile();
// A text the stand-in refuses: a group member that names nothing.
QByteArray refusedProfile();

// Whether `wanted` occurs in `all` in this order (other items between them).
bool containsInOrder(const QStringList &all, const QStringList &wanted);

// The data of an engine request, decoded from its JSON text.
Json requestParams(const Json &request);

class ControllerHarness {
public:
    explicit ControllerHarness(HarnessOptions options = {});
    ~ControllerHarness();

    // The facade the screens see.
    AppController &controller() { return *m_controller; }
    // The parts behind it, as the composition root hands them out.
    ControllerParts &parts() { return *m_parts; }
    ProxySelection &proxies() { return m_parts->proxySelection(); }
    RunControl &runControl() { return m_parts->runControl(); }
    ConfigApplier &applier() { return m_parts->applier(); }
    ProfileOps &profileOps() { return m_parts->profileOps(); }
    AppOps &appOps() { return m_parts->appOps(); }
    StartUp &startUp() { return m_parts->startUp(); }
    SettingsSaver &saver() { return m_parts->saver(); }
    // Ends the controller before the harness (its engine and store stay).
    void destroyController() {
        m_controller.reset();
        m_parts.reset();
    }
    AppStore &store() { return *m_store; }
    ClashCore &core() { return *m_core; }
    Debouncer &debouncer() { return *m_debouncer; }
    ConfigPersister &persister() { return *m_persister; }
    Preferences &preferences() { return *m_preferences; }
    UpdateLoop &loop() { return *m_loop; }
    ClashService *service() { return m_service; }
    FakeTransport *transport() { return m_transport; }
    FakeUi ui;

    // The authoriser's next answer and how often it was asked.
    AuthorizeCode authorizeAnswer = AuthorizeCode::none;
    int authorizeCalls = 0;
    // The controller's clock, which the update loop reads too.
    DateTime now = DateTime::fromLocal(2026, 3, 1, 12, 0, 0);
    // What the controller knows of the panel (none by default).
    PanelAddresses panel;

    QString homeDir() const { return m_dir.path(); }
    QString profilesDir() const;
    void writeProfile(const QString &id, const QByteArray &text);
    QByteArray readProfile(const QString &id) const;
    // A stored profile made current, its file written.
    Profile addCurrentProfile(const QByteArray &text, const QString &id = QStringLiteral("data"));

    // Every request the engine received, in order (method, data, id). Reading
    // waits for a reply to a request of its own first, so every request sent
    // before has been recorded (that request is left out).
    QList<Json> engineRequests();
    QStringList engineMethods();
    QList<Json> engineRequests(const QString &method);
    void forgetEngineRequests();
    // The "data" of changeProxy requests as "group=proxy".
    QStringList sentChoices();

    // Drives the event loop until `done` holds or `limitMs` passed (a safety
    // limit, not a timing).
    bool waitFor(const std::function<bool()> &done, int limitMs = 20000);
    // Lets debounced calls, after-frame callbacks and running applies finish.
    void settle();

    // The groups the engine reports now (asked directly).
    QList<Group> engineGroups();
    // A subscription address of the panel stand-in's demo account.
    static QString subscriptionUrl();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ClashHandlerInterface> m_link;
    ClashService *m_service = nullptr;
    FakeTransport *m_transport = nullptr;
    std::unique_ptr<ClashCore> m_core;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<ConfigPersister> m_persister;
    std::unique_ptr<UpdateLoop> m_loop;
    std::unique_ptr<EngineParams> m_params;
    std::unique_ptr<Debouncer> m_debouncer;
    std::unique_ptr<Request> m_request;
    std::unique_ptr<ControllerParts> m_parts;
    std::unique_ptr<AppController> m_controller;
};

} // namespace tw::test
