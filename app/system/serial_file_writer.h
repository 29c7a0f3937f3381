#pragma once

// Writes whole files one after another, in the order asked, on a thread of
// its own, so the UI thread never waits for the disk. Each write is atomic
// (writeFileAtomically): a crash, or a disk that refuses the bytes, leaves the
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
    // How long the writer's thread waits for more work before it ends.
    static constexpr int kIdleThreadMs = 3000;

    // Writes bytes to a path; answers "" when written, else why not. Runs on
    // the writer's thread.
    using Commit = std::function<QString(const QString &path, const QByteArray &bytes)>;

    // `commit` replaces writeFileAtomically (for tests).
    explicit SerialFileWriter(QObject *parent = nullptr, Commit commit = {});
    // Waits for every write still queued.
    ~SerialFileWriter() override;

    // Queues a write of what `produce` gives (built on the writer's thread,
    // so encoding a large document costs the UI thread nothing). Completes
    // with "" once written, else with why not.
    [[nodiscard]] QCoro::Task<QString> write(QString path, std::function<QByteArray()> produce);

    // Waits until every queued write is done (at exit).
    void flush();

private:
    QThreadPool m_pool;
    Commit m_commit;
};

} // namespace tw
