#include "controller/app_controller.h"

#include "controller/app_ops.h"
#include "controller/app_ui.h"
#include "controller/config_applier.h"
#include "controller/home_loading.h"
#include "controller/profile_ops.h"
#include "controller/profile_sources.h"
#include "controller/proxy_selection.h"
#include "controller/run_control.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "providers/app_store.h"
#include "providers/config_persister.h"
#include "providers/update_loop.h"
#include "system/preferences.h"

#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace tw {

AppController::AppController(ControllerDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_loading(new HomeLoading(m_deps.ui, this))
    , m_sources(new ProfileSources(m_deps, this))
    , m_profileOps(new ProfileOps(*this))
    , m_applier(new ConfigApplier(*this))
    , m_runControl(new RunControl(*this))
    , m_proxySelection(new ProxySelection(*this))
    , m_appOps(new AppOps(*this)) {}

AppController::~AppController() = default;

DateTime AppController::now() const {
    return m_deps.timing.now ? m_deps.timing.now() : DateTime::now();
}

QCoro::Task<void> AppController::wait(std::chrono::milliseconds duration) const {
    if (m_deps.timing.sleep) {
        QCoro::Task<void> pause = m_deps.timing.sleep(duration);
        co_await pause;
    } else {
        co_await QCoro::sleepFor(duration);
    }
}

QCoro::Task<void> AppController::counted(QPointer<AppController> self, QCoro::Task<void> task) {
    std::exception_ptr failure;
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        --self->m_backgroundWork;
    if (failure)
        std::rethrow_exception(failure);
}

void AppController::spawn(QCoro::Task<void> task, QString what) {
    ++m_backgroundWork;
    spawnLogged(counted(QPointer<AppController>(this), std::move(task)), std::move(what));
}

void AppController::afterFrame(QString what, std::function<void()> function) {
    ++m_backgroundWork;
    QTimer::singleShot(0, this, [this, what = std::move(what), function = std::move(function)] {
        --m_backgroundWork;
        try {
            function();
        } catch (...) {
            logDropped(what, std::current_exception());
        }
    });
}

QCoro::Task<void> AppController::init() {
    QPointer<AppController> self(this);
    QCoro::Task<bool> preferences = handlePreference();
    if (!co_await preferences || !self)
        co_return;
    QCoro::Task<void> core = initCore();
    co_await core;
    if (!self)
        co_return;
    QCoro::Task<void> status = initStatus();
    co_await status;
    if (!self)
        co_return;
    QCoro::Task<void> fix = checkAndFixGlobalProxy();
    co_await fix;
    if (!self)
        co_return;
    updateTray();
    spawn(autoUpdateProfiles(), QStringLiteral("updating the profiles"));
    spawn(m_deps.ui.autoCheckUpdate(), QStringLiteral("checking for an update"));
    // The app shell showed the window before the start-up; showing it again
    // here would bring back a window the user hid meanwhile.
    m_deps.store.init().set(true);
}

QCoro::Task<bool> AppController::handlePreference() {
    QPointer<AppController> self(this);
    Preferences &preferences = m_deps.preferences;
    if (co_await preferences.isInit())
        co_return true;
    if (!self)
        co_return false;
    commonPrint().log(QStringLiteral("The preferences store could not be opened: ") +
                      preferences.openError());
    // The question needs a shown window to appear in (the start-up shows it
    // only later).
    m_deps.ui.showWindow();
    const QString title = appLocalizations().tip();
    const QString message = appLocalizations().cacheCorrupt();
    const std::optional<QString> confirmText;
    const std::optional<bool> answer = co_await m_deps.ui.showMessage(title, message, confirmText);
    if (!self)
        co_return false;
    if (answer == true) {
        auto remove = [path = preferences.filePath()] {
            return !QFile::exists(path) || QFile::remove(path);
        };
        auto future = QtConcurrent::run(remove);
        if (!co_await future)
            commonPrint().log(QStringLiteral("The preferences file could not be deleted: ") +
                              preferences.filePath());
        if (!self)
            co_return false;
    }
    QCoro::Task<void> exit = m_deps.ui.handleExit();
    co_await exit;
    co_return false;
}

QCoro::Task<void> AppController::initStatus() {
    QPointer<AppController> self(this);
    const bool isStart = m_deps.updateLoop.isStart();
    QCoro::Task<void> status = updateStatus(isStart);
    co_await status;
    if (self && !isStart)
        addCheckIpNumDebounce();
}

QCoro::Task<void> AppController::initCore() {
    return m_applier->initCore();
}

QCoro::Task<void> AppController::addProfile(Profile profile) {
    m_profileOps->addProfile(profile);
    co_return;
}

QCoro::Task<std::optional<QString>> AppController::addProfileFormURL(QString url) {
    return m_profileOps->addProfileFormURL(std::move(url));
}

QCoro::Task<void> AppController::addProfileFormFile() {
    return m_profileOps->addProfileFormFile();
}

void AppController::setProfile(const Profile &profile) {
    m_profileOps->setProfile(profile);
}

void AppController::setProfiles(const QList<Profile> &profiles) {
    m_profileOps->setProfiles(profiles);
}

void AppController::setProfileAndAutoApply(const Profile &profile) {
    m_profileOps->setProfileAndAutoApply(profile);
}

QCoro::Task<void> AppController::updateProfile(Profile profile) {
    return m_profileOps->updateProfile(std::move(profile));
}

QCoro::Task<void> AppController::autoUpdateProfiles() {
    return m_profileOps->autoUpdateProfiles();
}

QCoro::Task<void> AppController::deleteProfile(QString id) {
    return m_profileOps->deleteProfile(std::move(id));
}

QCoro::Task<void> AppController::clearEffect(QString id) {
    return m_profileOps->clearEffect(std::move(id));
}

void AppController::handleChangeProfile() {
    m_profileOps->handleChangeProfile();
}

QCoro::Task<void> AppController::applyProfile(bool silence) {
    return m_applier->applyProfile(silence);
}

void AppController::applyProfileDebounce(bool silence) {
    m_applier->applyProfileDebounce(silence);
}

QCoro::Task<void> AppController::updateClashConfig(std::optional<bool> isPatch) {
    return m_applier->updateClashConfig(isPatch);
}

void AppController::updateClashConfigDebounce() {
    m_applier->updateClashConfigDebounce();
}

QCoro::Task<void> AppController::updateStatus(bool isStart) {
    return m_runControl->updateStatus(isStart);
}

void AppController::updateStart() {
    m_runControl->updateStart();
}

QCoro::Task<void> AppController::restartCore() {
    return m_runControl->restartCore();
}

QCoro::Task<void> AppController::updateTraffic() {
    return m_runControl->updateTraffic();
}

void AppController::updateRunTime() {
    m_runControl->updateRunTime();
}

void AppController::addCheckIpNumDebounce() {
    m_runControl->addCheckIpNumDebounce();
}

void AppController::changeMode(Mode mode) {
    m_runControl->changeMode(mode);
}

void AppController::updateMode() {
    m_runControl->updateMode();
}

void AppController::updateTun() {
    m_runControl->updateTun();
}

void AppController::updateSystemProxy() {
    m_runControl->updateSystemProxy();
}

void AppController::updateVisible() {
    m_runControl->updateVisible();
}

void AppController::updateTray() {
    m_runControl->updateTray();
}

QCoro::Task<void> AppController::changeProxy(QString groupName, QString proxyName) {
    return m_proxySelection->changeProxy(std::move(groupName), std::move(proxyName));
}

void AppController::changeProxyDebounce(const QString &groupName, const QString &proxyName) {
    m_proxySelection->changeProxyDebounce(groupName, proxyName);
}

void AppController::updateCurrentSelectedMap(const QString &groupName, const QString &proxyName) {
    m_proxySelection->updateCurrentSelectedMap(groupName, proxyName);
}

QCoro::Task<void> AppController::checkAndFixGlobalProxy() {
    return m_proxySelection->checkAndFixGlobalProxy();
}

QString AppController::getSelectedProxyName(const QString &groupName) const {
    return m_proxySelection->getSelectedProxyName(groupName);
}

QCoro::Task<QList<Proxy>> AppController::getSortProxies(QList<Proxy> proxies,
                                                        std::optional<QString> testUrl) {
    return m_proxySelection->getSortProxies(std::move(proxies), std::move(testUrl));
}

void AppController::setDelay(const Delay &delay) {
    m_proxySelection->setDelay(delay);
}

int AppController::addSortNum() {
    return m_proxySelection->addSortNum();
}

ProxyCardState AppController::getProxyCardState(const QString &proxyName) const {
    return m_proxySelection->getProxyCardState(proxyName);
}

QString AppController::getRealTestUrl(const std::optional<QString> &testUrl) const {
    return m_proxySelection->getRealTestUrl(testUrl);
}

QCoro::Task<void> AppController::updateGroups() {
    return m_proxySelection->updateGroups();
}

void AppController::updateGroupsDebounce() {
    m_proxySelection->updateGroupsDebounce();
}

QCoro::Task<void> AppController::updateProviders() {
    return m_proxySelection->updateProviders();
}

QList<Group> AppController::getCurrentGroups() const {
    return m_proxySelection->getCurrentGroups();
}

std::optional<QString> AppController::getCurrentGroupName() const {
    return m_proxySelection->getCurrentGroupName();
}

void AppController::updateCurrentGroupName(const QString &groupName) {
    m_proxySelection->updateCurrentGroupName(groupName);
}

QCoro::Task<bool> AppController::savePreferences() {
    commonPrint().log(QStringLiteral("save preferences"));
    return m_deps.persister.flush();
}

void AppController::savePreferencesDebounce() {
    m_appOps->savePreferencesDebounce();
}

void AppController::toPage(int index, bool hasAnimate) {
    m_appOps->toPage(index, hasAnimate);
}

void AppController::updateViewWidth(double width) {
    m_appOps->updateViewWidth(width);
}

void AppController::updateBrightness(std::optional<Brightness> brightness) {
    m_appOps->updateBrightness(brightness);
}

void AppController::updateSystemColorSchemes(const ColorSchemes &schemes) {
    m_appOps->updateSystemColorSchemes(schemes);
}

QCoro::Task<void> AppController::updateLocalIp() {
    return m_appOps->updateLocalIp();
}

void AppController::updateOrAddHotKeyAction(const HotKeyAction &action) {
    m_appOps->updateOrAddHotKeyAction(action);
}

void AppController::addLog(const Log &log) {
    m_appOps->addLog(log);
}

QCoro::Task<bool> AppController::exportLogs() {
    return m_appOps->exportLogs();
}

QCoro::Task<void> AppController::handleBackOrExit() {
    return m_appOps->handleBackOrExit();
}

QCoro::Task<void> AppController::handleExit() {
    return m_appOps->handleExit();
}

QCoro::Task<void> AppController::checkUpdate() {
    return m_appOps->checkUpdate();
}

QCoro::Task<void> AppController::checkUpdateResultHandle(std::optional<Json> data,
                                                         bool handleError) {
    return m_deps.ui.checkUpdateResultHandle(std::move(data), handleError);
}

void AppController::initLink() {
    m_appOps->initLink();
}

} // namespace tw
