/*
 * Builds a working application controller over a temporary folder for one benchmark, and takes it
 * down again. The constructor only wires the objects together. start() has to finish before
 * anything is measured, because it brings up the engine link and applies the first profile, and
 * stop() ends the controller before the link. Failures shown through the UI object collect in a
 * list, which throwOnFailure() turns into an exception.
 */
#include "controller_session.h"

#include "controller/config_applier.h"
#include "models/profile_files.h"

#include <QDir>
#include <QFile>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>

namespace tw::bench {

QCoro::Task<std::optional<bool>> HomeOnlyUi::showMessage(QString title, QString message,
                                                         std::optional<QString>, QString) {
    // Kept as "title: message" and answered with false at once, so a run never waits for someone
    // to press a button.
    failures << title + QStringLiteral(": ") + message;
    co_return false;
}

QCoro::Task<void> HomeOnlyUi::showNotice(QString title, QString message) {
    failures << title + QStringLiteral(": ") + message;
    co_return;
}

QCoro::Task<std::optional<PickedFile>> HomeOnlyUi::pickFile() {
    co_return std::nullopt;
}

QCoro::Task<void> HomeOnlyUi::autoCheckUpdate() {
    co_return;
}

QCoro::Task<void> HomeOnlyUi::handleExit() {
    co_return;
}

QCoro::Task<void> HomeOnlyUi::checkUpdate() {
    co_return;
}

QCoro::Task<bool> HomeOnlyUi::exportLogLines(QStringList) {
    co_return false;
}

// m_core is built from *m_service, so m_service must stay declared before it in the class.
ControllerSession::ControllerSession()
    : m_service(makeDeferred<ClashService>())
    , m_core(*m_service) {
    if (!m_home.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QString home = m_home.path();
    m_preferences =
        std::make_unique<Preferences>(QDir(home).filePath(QStringLiteral("prefs.json")), nullptr);
    m_store = std::make_unique<AppStore>(Config{}, AppState::initial(1280, 10));
    m_persister = std::make_unique<ConfigPersister>(*m_store, *m_preferences);
    m_loop = std::make_unique<UpdateLoop>(m_core);
    m_params = std::make_unique<EngineParams>(*m_store, QStringLiteral("1.0.0"));
    m_debouncer = std::make_unique<Debouncer>();
    // The parts are built from the objects made above, so this has to come after them, and the
    // controller after the parts.
    ControllerDeps deps{*m_store,
                        m_core,
                        *m_loop,
                        *m_params,
                        *m_persister,
                        *m_preferences,
                        *m_debouncer,
                        m_ui,
                        {home, home, QDir(home).filePath(QStringLiteral("profiles"))},
                        []() -> QCoro::Task<AuthorizeCode> { co_return AuthorizeCode::none; },
                        [](QUrl, QString, qint64) -> QCoro::Task<HttpResponse> {
                            // The co_return below is never reached, but it makes the lambda a
                            // coroutine: the exception then surfaces where the task is awaited,
                            // not at the call.
                            throw std::runtime_error("the benchmark downloads nothing");
                            co_return HttpResponse{};
                        },
                        {}};
    m_parts = std::make_unique<ControllerParts>(deps);
    m_controller = std::make_unique<AppController>(*m_parts);
}

// Members go in reverse order of declaration, the controller and its parts first and the temporary
// folder last, which also holds when an exception kept stop() from running.
ControllerSession::~ControllerSession() = default;

QCoro::Task<void> ControllerSession::start(QByteArray profileText) {
    // The explicit start the app's start-up makes; when making the link
    // already started the engine, this only confirms the listener.
    co_await m_core.preload();
    if (!m_service->isStarting() && !m_service->isConnected())
        co_await m_service->reStart();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!m_service->isConnected()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the engine stand-in did not connect within 20 s (" +
                                     m_service->enginePath().toStdString() + ")");
        // Sleeping hands control back to the event loop between two checks.
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
    // Geo-data files already in place, as on every start after the first.
    for (const QString &name : geoDataFileNames()) {
        // Opening for writing is enough to create the file; it stays empty.
        QFile file(QDir(m_home.path()).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }
    ProfileFiles(QDir(m_home.path()).filePath(QStringLiteral("profiles")))
        .write(Profile::kDefaultId, profileText);
    m_store->profiles().setProfile(Profile::normal(QStringLiteral("bench")));
    m_store->currentProfileId().set(Profile::kDefaultId);
    co_await m_parts->applier().initCore();
    // A failure shown as a dialog throws nothing by itself, so the list is checked here.
    throwOnFailure("the first apply");
    if (m_store->appState().groups.isEmpty())
        throw std::runtime_error("the first apply gave no proxy groups");
}

// After this controller() and proxies() would dereference null, so the session cannot be used
// again.
QCoro::Task<void> ControllerSession::stop() {
    m_controller.reset();
    m_parts.reset();
    co_await m_core.shutdown();
}

void ControllerSession::throwOnFailure(const char *what) {
    if (m_ui.failures.isEmpty())
        return;
    const QString text = m_ui.failures.join(QStringLiteral("; "));
    // Emptied before the throw, so that a later call reports only newer failures.
    m_ui.failures.clear();
    throw std::runtime_error(std::string(what) + " failed: " + text.toStdString());
}

} // namespace tw::bench
