#include "controller/app_controller.h"

#include "controller/address_check.h"
#include "controller/app_ops.h"
#include "controller/app_ui.h"
#include "controller/config_applier.h"
#include "controller/controller_runtime.h"
#include "controller/home_loading.h"
#include "controller/profile_ops.h"
#include "controller/profile_sources.h"
#include "controller/proxy_selection.h"
#include "controller/run_control.h"
#include "controller/settings_saver.h"
#include "controller/start_up.h"

namespace tw {

AppController::AppController(ControllerDeps deps, QObject *parent)
    : QObject(parent)
    , m_runtime(new ControllerRuntime(std::move(deps), this))
    , m_loading(new HomeLoading(m_runtime->deps().ui, this))
    , m_sources(new ProfileSources(m_runtime->deps(), this))
    , m_addressCheck(new AddressCheck(*m_runtime, this))
    , m_saver(new SettingsSaver(*m_runtime, this))
    , m_proxySelection(new ProxySelection(*m_runtime, *m_addressCheck, *m_saver, this))
    , m_applier(new ConfigApplier(*m_runtime, *m_loading, *m_sources, *m_proxySelection,
                                  *m_addressCheck, this))
    , m_runControl(new RunControl(*m_runtime, *m_applier, *m_proxySelection, *m_addressCheck, this))
    , m_profileOps(new ProfileOps(*m_runtime, *m_loading, *m_sources, *m_applier, *m_proxySelection,
                                  *m_runControl, this))
    , m_appOps(new AppOps(*m_runtime, *m_saver, *m_profileOps, this))
    , m_startUp(new StartUp(*m_runtime, *m_addressCheck, *m_applier, *m_proxySelection,
                            *m_runControl, *m_profileOps, this)) {}

AppController::~AppController() = default;

const ControllerDeps &AppController::deps() const {
    return m_runtime->deps();
}

int AppController::backgroundWork() const {
    return m_runtime->backgroundWork();
}

QCoro::Task<void> AppController::init() {
    return m_startUp->init();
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
    m_addressCheck->addCheckIpNumDebounce();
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
    return m_saver->savePreferences();
}

void AppController::savePreferencesDebounce() {
    m_saver->savePreferencesDebounce();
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
    return m_runtime->deps().ui.checkUpdateResultHandle(std::move(data), handleError);
}

void AppController::initLink() {
    m_appOps->initLink();
}

} // namespace tw
