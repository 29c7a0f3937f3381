#pragma once

// Writes whole files one after another, in the order asked, on a thread of
// its own, so the UI thread never waits for the disk. Each write is atomic: a
// temporary file beside the target is renamed over it, so a crash leaves the
// old file or the new one, never half of either.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <functional>

namespace tw {

class SerialFileWriter : public QObject {
    Q_OBJECT
public:
    // Writes bytes to a path; answers "" when written, else why not. Runs on
    // the writer's thread.
    using Commit = std::function<QString(const QString &path, const QByteArray &bytes)>;

    // `commit` replaces the atomic file write (for tests).
    explicit SerialFileWriter(QObject *parent = nullptr, Commit commit = {});
    // Waits for every write still queued.
    ~SerialFileWriter() override;

    // Queues a write of what `produce` gives (built on the writer's thread,
    // so encoding a large document costs the UI thread nothing). Completes
    // with "" once written, else with why not.
    [[nodiscard]] QCoro::Task<QString> write(QString path, std::function<QByteArray()> produce);

    // Waits until every queued write is done (at exit).
    void flush();

    // Creates the folder and replaces the file through a temporary file.
    static QString commitAtomically(const QString &path, const QByteArray &bytes);

private:
    QThreadPool m_pool;
    Commit m_commit;
};

} // namespace tw
