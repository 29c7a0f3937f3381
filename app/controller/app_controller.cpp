/*
 * Passes each request to the controller part that carries it out, mostly by returning that part's
 * own task. Some work is put together here: the delayed update joins a pause, the update and the
 * loading run, while the download, save and check calls are coroutines that keep their arguments
 * or downloader alive until the awaited task ends. The object holds only a reference to the parts,
 * so they must outlive every call made on it.
 */
#include "controller/app_controller.h"

#include "clash/clash_core.h"
#include "controller/app_ops.h"
#include "controller/app_ui.h"
#include "controller/config_applier.h"
#include "controller/controller_parts.h"
#include "controller/controller_runtime.h"
#include "controller/home_loading.h"
#include "controller/profile_ops.h"
#include "controller/profile_sources.h"
#include "controller/run_control.h"
#include "controller/subscription_address.h"

#include <QDir>
#include <QPointer>

#include <memory>

namespace tw {

namespace {

// The pause before an edited address is downloaded: the edit page closes
// first, so the loading run shows over the profiles page.
constexpr std::chrono::milliseconds kEditedDownloadPause{300};

// `parts` must not be null at the call, since it is used before the first suspension. It may
// become null during the pause, and the update is then skipped.
[[nodiscard]] QCoro::Task<void> updateAfterPause(QPointer<ControllerParts> parts, Profile profile) {
    QCoro::Task<void> waiting = parts->runtime().wait(kEditedDownloadPause);
    co_await waiting;
    if (!parts)
        co_return;
    QCoro::Task<void> updating = parts->profileOps().updateProfile(std::move(profile));
    co_await updating;
}

[[nodiscard]] QCoro::Task<void> updateUnderLoading(QPointer<ControllerParts> parts,
                                                   Profile profile) {
    // A QCoro task starts as soon as it is called, so the pause is already running when the
    // loading run receives it.
    QCoro::Task<void> work = updateAfterPause(parts, std::move(profile));
    QCoro::Task<bool> running = parts->loading().run(std::move(work));
    co_await running;
}

} // namespace

AppController::AppController(ControllerParts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

AppController::~AppController() = default;

// Never suspends: the profile has been handed over by the time the call returns, and the task is
// already finished.
QCoro::Task<void> AppController::addProfile(Profile profile) {
    m_parts.profileOps().addProfile(profile);
    co_return;
}

QCoro::Task<std::optional<QString>> AppController::addProfileFormURL(QString url) {
    return m_parts.profileOps().addProfileFormURL(std::move(url));
}

QCoro::Task<void> AppController::addProfileFormFile() {
    return m_parts.profileOps().addProfileFormFile();
}

void AppController::setProfile(const Profile &profile) {
    m_parts.profileOps().setProfile(profile);
}

void AppController::setProfiles(const QList<Profile> &profiles) {
    m_parts.profileOps().setProfiles(profiles);
}

void AppController::setProfileAndAutoApply(const Profile &profile) {
    m_parts.profileOps().setProfileAndAutoApply(profile);
}

QCoro::Task<void> AppController::updateProfile(Profile profile) {
    return m_parts.profileOps().updateProfile(std::move(profile));
}

// The address of the parts becomes a QPointer parameter, which is how the spawned work notices
// that they were destroyed during the pause.
void AppController::updateProfileLater(Profile profile) {
    m_parts.runtime().spawn(updateUnderLoading(&m_parts, std::move(profile)),
                            QStringLiteral("downloading the edited profile"));
}

QCoro::Task<void> AppController::deleteProfile(QString id) {
    return m_parts.profileOps().deleteProfile(std::move(id));
}

// Asks for the downloader under the fixed name "data", where saveProfileFile() uses the profile's
// id.
QCoro::Task<Profile> AppController::downloadProfile(QString url) {
    // The downloader lives as long as its download.
    auto downloader = std::make_shared<ProfileDownloader>(
        m_parts.sources().downloaderFor(QStringLiteral("data")));
    QCoro::Task<Profile> downloading = downloader->update(Profile::normal(std::nullopt, url));
    co_return co_await downloading;
}

QCoro::Task<Profile> AppController::saveProfileFile(Profile profile, QByteArray bytes) {
    // The id is read here, before `profile` is moved into saveFile(). The shared pointer sits in
    // the coroutine frame, so the downloader stays alive until the save has ended.
    auto downloader =
        std::make_shared<ProfileDownloader>(m_parts.sources().downloaderFor(profile.id));
    QCoro::Task<Profile> saving = downloader->saveFile(std::move(profile), std::move(bytes));
    co_return co_await saving;
}

// Awaits the check instead of returning the core's task, so `text` stays alive in this frame until
// the check is over.
QCoro::Task<QString> AppController::validateProfileText(QString text) {
    QCoro::Task<QString> checking = m_parts.runtime().deps().core.validateConfig(text);
    co_return co_await checking;
}

// Only builds the path and does not look whether the file exists: id "abc" gives "abc.yaml" inside
// the profiles folder.
QString AppController::profileFilePath(const QString &profileId) const {
    return QDir(m_parts.runtime().deps().paths.profilesDir)
        .filePath(profileId + QStringLiteral(".yaml"));
}

QCoro::Task<std::optional<PickedFile>> AppController::pickProfileFile() {
    return m_parts.runtime().deps().ui.pickFile();
}

QString AppController::importAddress(const QString &url) const {
    // The address source is optional; without one, default-constructed addresses are used. It is
    // asked on each call, so a later change of the panel's addresses is picked up.
    const auto &addresses = m_parts.runtime().deps().panelAddresses;
    return subscriptionImportAddress(url, addresses ? addresses() : PanelAddresses{});
}

QCoro::Task<void> AppController::applyProfile(bool silence) {
    return m_parts.applier().applyProfile(silence);
}

void AppController::updateClashConfigDebounce() {
    m_parts.applier().updateClashConfigDebounce();
}

QCoro::Task<void> AppController::updateStatus(bool isStart) {
    return m_parts.runControl().updateStatus(isStart);
}

QCoro::Task<void> AppController::restartCore() {
    return m_parts.runControl().restartCore();
}

void AppController::changeMode(Mode mode) {
    m_parts.runControl().changeMode(mode);
}

void AppController::toPage(int index, bool hasAnimate) {
    m_parts.appOps().toPage(index, hasAnimate);
}

void AppController::updateOrAddHotKeyAction(const HotKeyAction &action) {
    m_parts.appOps().updateOrAddHotKeyAction(action);
}

QCoro::Task<bool> AppController::exportLogs() {
    return m_parts.appOps().exportLogs();
}

QCoro::Task<void> AppController::checkUpdate() {
    return m_parts.appOps().checkUpdate();
}

} // namespace tw
