#include "system/serial_file_writer.h"

#include "common/atomic_file.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace tw {

SerialFileWriter::SerialFileWriter(QObject *parent, Commit commit)
    : QObject(parent)
    , m_commit(commit ? std::move(commit) : Commit(&writeFileAtomically)) {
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

} // namespace tw
