/*
 * Runs the import, sync, export and deletion of profiles as coroutines that reach the page through
 * the functions in Window. A QCoro task starts running when it is created and holds its exception
 * until it is awaited. The page may close during any wait, so what is needed afterwards is copied
 * beforehand or tested through a QPointer. Sync marks the profile as updating before the work and
 * takes the mark back if it fails.
 */
#include "tabs/profiles/profiles_controller.h"

#include "common/error_text.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "providers/app_store.h"
#include "tabs/profiles/profile_rules.h"

#include <QFile>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace tw {

namespace {

// Changes its own copy, so the caller's profile can serve for both setting and clearing the mark.
Profile withUpdating(Profile profile, bool updating) {
    profile.isUpdating = updating;
    return profile;
}

// Only a failure writes the profile back here: the copy at hand dates from before the update, and
// storing it after a success would put old data over the new. The exception goes on to the caller
// for reporting.
[[nodiscard]] QCoro::Task<void> updateOne(AppController &controller, Profile profile) {
    controller.setProfile(withUpdating(profile, true));
    std::exception_ptr failure;
    try {
        QCoro::Task<void> updating = controller.updateProfile(profile);
        co_await updating;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        controller.setProfile(withUpdating(profile, false));
        std::rethrow_exception(failure);
    }
}

// One job of sync-all: the failure's line, or none.
[[nodiscard]] QCoro::Task<std::optional<QString>> syncJob(QPointer<AppController> controller,
                                                          Profile profile) {
    // A profile without an address counts as no failure, so it adds no line to the message.
    if (profile.url.isEmpty() || !controller)
        co_return std::nullopt;
    controller->setProfile(withUpdating(profile, true));
    std::exception_ptr failure;
    try {
        QCoro::Task<void> updating = controller->updateProfile(profile);
        co_await updating;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    // Tested again because the controller may have gone during the wait. The failure's line is
    // returned either way, and as text, so one failed job does not stop the others.
    if (controller)
        controller->setProfile(withUpdating(profile, false));
    co_return syncFailureLine(profile, withoutExceptionText(describeError(failure)));
}

// Reads the stored profile and hands it to `save`: true once written.
[[nodiscard]] QCoro::Task<bool> exportWork(ProfilesController::Window window, QString path,
                                           QString name) {
    QFile file(path);
    // The file dialogs' words for a file that can't be read: its path and the reason.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error((path + QStringLiteral(": ") + file.errorString()).toStdString());
    QByteArray bytes = file.readAll();
    QCoro::Task<std::optional<QString>> saving = window.save(name, std::move(bytes));
    const std::optional<QString> savedTo = co_await saving;
    // False means the save was cancelled; a failure leaves as an exception instead.
    co_return savedTo.has_value();
}

} // namespace

[[nodiscard]] QCoro::Task<void>
importProfileFromUrl(AppController &controller,
                     std::function<QCoro::Task<std::optional<QString>>()> askUrl) {
    QCoro::Task<std::optional<QString>> asking = askUrl();
    const std::optional<QString> url = co_await asking;
    if (!url)
        co_return;
    QCoro::Task<std::optional<QString>> adding = controller.addProfileFormURL(*url);
    // The returned value is not used; an exception passes to the caller.
    co_await adding;
}

ProfilesController::ProfilesController(const Parts &parts, Window window, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_window(std::move(window)) {}

QCoro::Task<void> ProfilesController::updateProfile(Profile profile) {
    if (profile.url.isEmpty())
        co_return;
    // A copy in the coroutine's own frame: the member goes with this object, yet the failure must
    // still be reported after that.
    const Window window = m_window;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> updating = updateOne(*m_parts.controller, std::move(profile));
        co_await updating;
    } catch (...) {
        failure = std::current_exception();
    }
    // Shown while the page lives, logged in any case (the page's part).
    if (failure)
        window.report(failure);
}

QCoro::Task<void> ProfilesController::exportFile(Profile profile) {
    QPointer<ProfilesController> self(this);
    const QString path = m_parts.controller->profileFilePath(profile.id);
    const QString name = safeExportName(profileTitle(profile), profile.id);
    // The file is read as soon as the task is created. If it can't be opened, the exception waits
    // in the task until runShown awaits it.
    QCoro::Task<bool> work = exportWork(m_window, path, name);
    QCoro::Task<std::optional<bool>> running = m_window.runShown(std::move(work));
    const std::optional<bool> saved = co_await running;
    // Neither a cancelled save (false) nor a failed export (none) counts as saved. `self` is
    // tested first because m_window belongs to this object.
    if (self && saved == true)
        m_window.exported();
}

QCoro::Task<void> ProfilesController::deleteProfile(Profile profile) {
    // Taken before the question: the page may close while it is open.
    AppController *controller = m_parts.controller;
    QCoro::Task<std::optional<bool>> asking = m_window.ask(appLocalizations().deleteProfileTip());
    const std::optional<bool> confirmed = co_await asking;
    // Both a refusal and a dismissed question (none) end here.
    if (confirmed != true)
        co_return;
    QCoro::Task<void> deleting = controller->deleteProfile(profile.id);
    co_await deleting;
}

QCoro::Task<void> ProfilesController::syncAll() {
    QPointer<ProfilesController> self(this);
    QPointer<AppController> controller(m_parts.controller);
    // A copy, because each job may call setProfile as it starts, while the loop is still going
    // through the list.
    const QList<Profile> profiles = m_parts.store->config().profiles;
    // Every job starts here; the failures are read in the order they happened.
    auto failures = std::make_shared<QStringList>();
    std::vector<QCoro::Task<void>> jobs;
    for (const Profile &profile : profiles) {
        // Captures nothing on purpose: captures would live in `job`, which ends with each turn of
        // the loop, while the parameters are kept in the coroutine's frame.
        auto job = [](QPointer<AppController> controller, Profile profile,
                      std::shared_ptr<QStringList> failures) -> QCoro::Task<void> {
            QCoro::Task<std::optional<QString>> syncing = syncJob(controller, std::move(profile));
            const std::optional<QString> failure = co_await syncing;
            if (failure)
                failures->append(*failure);
        };
        jobs.push_back(job(controller, profile, failures));
    }
    // Waiting in starting order does not change the message: if the second job fails before the
    // first, its line was already added first.
    for (QCoro::Task<void> &job : jobs)
        co_await job;
    if (!self || failures->isEmpty())
        co_return;
    // Each line already ends with a line break, so no separator is added.
    QCoro::Task<void> telling = m_window.tell(failures->join(QString()));
    co_await telling;
}

} // namespace tw
