#pragma once

// Where the controller's profile texts come from, each through the engine
// controller guard (engine_controller_guard.h): downloads, imported files and
// profile files written earlier. The guard runs on a worker thread; what it
// removes is logged (the app's log and a warning in the in-app log) with the
// profile id and the address, never the secret.

#include "profiles/profile_download.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tw {

struct ControllerDeps;
struct EngineControllerGuard;

class ProfileSources : public QObject {
    Q_OBJECT
public:
    ProfileSources(const ControllerDeps &deps, QObject *parent);

    // The downloader of one profile: the engine validates, downloads pass the
    // guard, waits use the controller's timing. Keep it alive while its
    // operations run.
    ProfileDownloader downloaderFor(const QString &profileId);

    // The text with an exposed controller removed.
    [[nodiscard]] QCoro::Task<QByteArray> guarded(QByteArray bytes, QString profileId);

    // Checks the stored file of a profile before it is applied and rewrites
    // it (atomically) only when the guard removed something. Throws
    // ProfileError when the file cannot be read or written, or the id is not
    // a plain file name.
    [[nodiscard]] QCoro::Task<void> guardStoredFile(QString profileId);

private:
    void report(const QString &profileId, const EngineControllerGuard &guard);

    const ControllerDeps &m_deps;
};

} // namespace tw
