#include "common/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tw {

namespace {

// The reason of a failed step: Qt's text, else the system's (a write that
// stops short leaves Qt's at "Unknown error").
QString failureReason(const QFileDevice &file, int systemError) {
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        if (!reason.isEmpty() && reason != QIODevice::tr("Unknown error"))
            return reason;
    }
    if (systemError != 0)
        return qt_error_string(systemError);
    return QStringLiteral("the file could not be written completely");
}

// 0 once the file's bytes are on the disk, else the system's error. Data the
// system took into its cache may still be refused here (a quota, a network
// folder, an I/O error); QSaveFile::commit() syncs too but ignores the answer.
int syncToDisk(int handle) {
    if (handle < 0)
        return EBADF;
#ifdef Q_OS_WIN
    return _commit(handle) == 0 ? 0 : errno;
#else
    int result = 0;
    do {
        result = ::fsync(handle);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
#endif
}

} // namespace

QString writeFileAtomically(const QString &path, const QByteArray &bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be created")
            .arg(QDir::toNativeSeparators(folder));
    // A failure below returns at once: the QSaveFile's destructor removes the
    // temporary file, and the old file was never touched.
    QSaveFile file(path);
    // Unbuffered: each write reaches the system at once and its refusal is
    // reported here. Buffered, the last part would be written by commit(),
    // which takes a refused final write for success and puts the short (even
    // empty) temporary file in place of the old one.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failureReason(file, errno);
    qint64 written = 0;
    while (written < bytes.size()) {
        errno = 0;
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            return failureReason(file, errno);
        written += step;
    }
    if (const int error = syncToDisk(file.handle()); error != 0)
        return qt_error_string(error);
    errno = 0;
    if (!file.commit())
        return failureReason(file, errno);
    return QString();
}

} // namespace tw
