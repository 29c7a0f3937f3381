/*
 * Runs profile texts through guardEngineController before handing them on, whether they come from
 * a download, an import or the disk. downloaderFor builds a ProfileDownloader whose screening hook
 * leads back to guarded(), while guardStoredFile treats a file in the profiles folder the same
 * way. The scan works on a worker thread with copies of its input; logging and the store wait
 * until the coroutine resumes. An unreadable text ends in a ProfileError, and removals are told by
 * report().
 */
#include "controller/profile_sources.h"

#include "clash/clash_core.h"
#include "controller/controller_deps.h"
#include "controller/engine_controller_guard.h"
#include "log/common_print.h"
#include "models/log.h"
#include "models/profile_files.h"
#include "providers/app_store.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tw {

namespace {

// A free coroutine keeps the core pointer and the text in its own frame. Were the hook's lambda
// itself the coroutine, its captures would go away with the lambda while the validation still
// waited.
[[nodiscard]] QCoro::Task<QString> validateWith(ClashCore *core, QByteArray text) {
    QCoro::Task<QString> validation = core->validateConfigUtf8(std::move(text));
    const QString answer = co_await validation;
    co_return answer;
}

[[nodiscard]] QCoro::Task<QByteArray> guardedText(QPointer<ProfileSources> sources,
                                                  QString profileId, QByteArray bytes) {
    // With the screening object gone, the download must fail here; returning the bytes would let
    // an unscreened text through.
    if (!sources)
        throw ProfileError(QStringLiteral("The download ended because the app is closing."));
    QCoro::Task<QByteArray> guard = sources->guarded(std::move(bytes), profileId);
    co_return co_await guard;
}

// What the worker brings back. Both members stay empty when the profile has no file, which counts
// as success.
struct StoredFileGuard {
    std::optional<EngineControllerGuard> guard;
    QString error;
};

} // namespace

ProfileSources::ProfileSources(const ControllerDeps &deps, QObject *parent)
    : QObject(parent)
    , m_deps(deps) {}

ProfileDownloader ProfileSources::downloaderFor(const QString &profileId) {
    ProfileDownloader::Hooks hooks;
    hooks.validateConfig = [core = &m_deps.core](QByteArray text) {
        return validateWith(core, std::move(text));
    };
    hooks.download = m_deps.download;
    hooks.screen = [self = QPointer<ProfileSources>(this), profileId](QByteArray bytes) {
        return guardedText(self, profileId, std::move(bytes));
    };
    hooks.sleep = m_deps.timing.sleep;
    hooks.profilesDir = m_deps.paths.profilesDir;
    return ProfileDownloader(std::move(hooks));
}

QCoro::Task<QByteArray> ProfileSources::guarded(QByteArray bytes, QString profileId) {
    QPointer<ProfileSources> self(this);
    auto work = [bytes] { return guardEngineController(bytes); };
    auto future = QtConcurrent::run(work);
    const EngineControllerGuard guard = co_await future;
    if (guard.unreadable) {
        commonPrint().log(QStringLiteral("Profile %1 was not used: it may ask for the engine's "
                                         "controller but could not be read")
                              .arg(profileId));
        throw ProfileError(unreadableProfileText());
    }
    if (self)
        report(profileId, guard);
    co_return guard.bytes;
}

QCoro::Task<void> ProfileSources::guardStoredFile(QString profileId) {
    QPointer<ProfileSources> self(this);
    // The folder and the id are copied in, so the worker never touches this object, which may be
    // destroyed meanwhile.
    auto work = [dir = m_deps.paths.profilesDir, profileId] {
        StoredFileGuard out;
        try {
            const ProfileFiles files(dir);
            if (!files.exists(profileId))
                return out;
            out.guard = guardEngineController(files.read(profileId));
            // An unreadable result must not overwrite the file, and an unchanged one needs no
            // write.
            if (out.guard->changed() && !out.guard->unreadable)
                files.write(profileId, out.guard->bytes);
        } catch (const ProfileFileError &e) {
            out.error = e.message();
        }
        return out;
    };
    auto future = QtConcurrent::run(work);
    const StoredFileGuard stored = co_await future;
    // The file error crossed from the worker as text and becomes the exception that callers
    // expect.
    if (!stored.error.isEmpty())
        throw ProfileError(stored.error);
    if (stored.guard && stored.guard->unreadable) {
        commonPrint().log(QStringLiteral("Profile %1 was not applied: it may ask for the engine's "
                                         "controller but could not be read")
                              .arg(profileId));
        throw ProfileError(unreadableProfileText());
    }
    // Without the object the entries are skipped, but the file has already been rewritten.
    if (self && stored.guard)
        report(profileId, *stored.guard);
}

void ProfileSources::report(const QString &profileId, const EngineControllerGuard &guard) {
    for (const RemovedControllerKey &removed : guard.removed) {
        const QString text =
            QStringLiteral("Removed \"%1: %2\" from profile %3: the engine's controller may only "
                           "listen on this computer and needs a secret")
                .arg(removed.key, removed.address, profileId) +
            (guard.rewritten ? QStringLiteral(" (the text was written out again)") : QString());
        commonPrint().log(text);
        m_deps.store.logs().addLog(Log(LogLevel::warning, text));
    }
}

} // namespace tw
