/*
 * Maps a profile id to its paths and probes, creates, reads, replaces and deletes what lies there.
 * The file operations get their paths from filePath and providersPath, which check the id first,
 * so a bad id throws before any disk access. Failures go through fail, which logs the text and
 * throws it. The object holds just the folder path and keeps no file open between calls.
 */
#include "models/profile_files.h"

#include "common/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <chrono>
#include <filesystem>
#include <utility>

namespace tw {

Q_LOGGING_CATEGORY(lcProfileFiles, "tw.models.profilefiles")

namespace {

// Being noreturn lets callers use it as the last step of a failed branch without returning a
// value. The log and the exception carry the same text.
[[noreturn]] void fail(const QString &message) {
    qCWarning(lcProfileFiles).noquote() << message;
    throw ProfileFileError(message);
}

void ensureFolder(const QString &dir) {
    // mkpath also creates missing parents and succeeds when the folder is already there, so this
    // can run before every write.
    if (!QDir().mkpath(dir))
        fail(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(dir)));
}

} // namespace

// The text is stored as UTF-8, which message() relies on when it turns what() back into a QString.
ProfileFileError::ProfileFileError(const QString &message)
    : std::runtime_error(message.toStdString()) {}

namespace {

// Windows opens a device for these names, with any extension and in any case.
bool isWindowsDeviceName(const QString &id) {
    // Just the part before the first dot counts: "nul.tar.gz" gives "NUL" and is refused, while
    // "my.nul" gives "MY" and passes.
    const QString base = id.section(u'.', 0, 0).toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (fixed.contains(base))
        return true;
    // The size test comes first so that at(3) is in range. It also lets "COM10" through, and the
    // digit range lets "COM0" through.
    return base.size() == 4 && (base.startsWith(u"COM") || base.startsWith(u"LPT")) &&
           base.at(3) >= u'1' && base.at(3) <= u'9';
}

QString invalidIdText(const QString &id) {
    return QStringLiteral("Invalid profile id \"%1\": only letters, digits, \".\", \"_\" and "
                          "\"-\" are allowed, the id may not end with \".\", and it may not be "
                          "a Windows device name such as CON, NUL or COM1")
        .arg(id);
}

} // namespace

bool isValidProfileId(const QString &id) {
    if (id.isEmpty() || id == u"." || id == u"..")
        return false;
    for (const QChar c : id) {
        // Compared by code unit rather than with QChar::isLetter, which would also accept letters
        // outside ASCII. Slashes, backslashes and colons fail here, so an id stays a single path
        // element.
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                        (u >= u'0' && u <= u'9') || u == u'.' || u == u'_' || u == u'-';
        if (!ok)
            return false;
    }
    // Windows drops a trailing dot (or blank) from a path element, so
    // "providers\\..." would name the providers folder itself.
    if (id.endsWith(u'.') || id.endsWith(u' '))
        return false;
    return !isWindowsDeviceName(id);
}

ProfileFiles::ProfileFiles(QString profilesDir)
    : m_dir(std::move(profilesDir)) {}

QString ProfileFiles::filePath(const QString &id) const {
    if (!isValidProfileId(id))
        fail(invalidIdText(id));
    return QDir(m_dir).filePath(id + QStringLiteral(".yaml"));
}

QString ProfileFiles::providersPath(const QString &id) const {
    if (!isValidProfileId(id))
        fail(invalidIdText(id));
    return QDir(m_dir).filePath(QStringLiteral("providers/") + id);
}

bool ProfileFiles::exists(const QString &id) const {
    return QFileInfo(filePath(id)).isFile();
}

QString ProfileFiles::ensureFile(const QString &id) const {
    // Checks the id before ensureFolder runs, so a refused id does not leave a new folder behind.
    const QString path = filePath(id);
    if (QFileInfo(path).isFile())
        return path;
    ensureFolder(m_dir);
    QFile file(path);
    // Append matters: WriteOnly alone truncates, which would wipe content that another writer put
    // there after the check above.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(QStringLiteral("Cannot create the profile file %1: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    return path;
}

std::int64_t ProfileFiles::lastModifiedMicros(const QString &id) const {
    const QString path = ensureFile(id);
    std::error_code ec;
    // The error_code overload reports failure without throwing, so callers get a ProfileFileError
    // here too. Passing UTF-16 keeps folder names with non-ASCII characters intact on Windows.
    const auto stamp =
        std::filesystem::last_write_time(std::filesystem::path(path.toStdU16String()), ec);
    if (ec)
        fail(
            QStringLiteral("Cannot read the time of %1: %2")
                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(ec.message().c_str())));
    // The file clock may count from another epoch than the system clock, so the stamp is converted
    // before its microseconds are taken.
    const auto sys = std::chrono::file_clock::to_sys(stamp);
    return std::chrono::duration_cast<std::chrono::microseconds>(sys.time_since_epoch()).count();
}

void ProfileFiles::write(const QString &id, const QByteArray &bytes) const {
    const QString path = filePath(id);
    ensureFolder(m_dir);
    // The helper returns a failure text; an empty one means success.
    const QString failure = writeFileAtomically(path, bytes);
    if (!failure.isEmpty())
        fail(QStringLiteral("Cannot write the profile file %1: %2")
                 .arg(QDir::toNativeSeparators(path), failure));
}

QByteArray ProfileFiles::read(const QString &id) const {
    const QString path = filePath(id);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read the profile file %1: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

void ProfileFiles::remove(const QString &id) const {
    // Both paths are built before anything is deleted. The file goes first: if that fails, the
    // providers folder is untouched. If the folder fails, the file is already gone, and a repeated
    // call skips it and tries the folder again.
    const QString path = filePath(id);
    const QString providers = providersPath(id);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        fail(QStringLiteral("Cannot delete the profile file %1")
                 .arg(QDir::toNativeSeparators(path)));
    QDir providersDir(providers);
    if (providersDir.exists() && !providersDir.removeRecursively())
        fail(
            QStringLiteral("Cannot delete the folder %1").arg(QDir::toNativeSeparators(providers)));
}

} // namespace tw
