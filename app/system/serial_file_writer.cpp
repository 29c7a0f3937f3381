#include "system/serial_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace tw {

SerialFileWriter::SerialFileWriter(QObject *parent, Commit commit)
    : QObject(parent)
    , m_commit(commit ? std::move(commit) : Commit(&SerialFileWriter::commitAtomically)) {
    // One thread: the pool runs the writes in the order they were queued.
    // Between writes it ends (an idle app keeps no thread for this); the
    // next write starts one again, still in order.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(kIdleThreadMs);
}

SerialFileWriter::~SerialFileWriter() {
    flush();
}

void SerialFileWriter::flush() {
    m_pool.waitForDone();
}

QCoro::Task<QString> SerialFileWriter::write(QString path, std::function<QByteArray()> produce) {
    const Commit commit = m_commit;
    QFuture<QString> done =
        QtConcurrent::run(&m_pool, [commit, path, produce] { return commit(path, produce()); });
    const QString error = co_await done;
    co_return error;
}

QString SerialFileWriter::commitAtomically(const QString &path, const QByteArray &bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be created")
            .arg(QDir::toNativeSeparators(folder));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(bytes);
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace tw
