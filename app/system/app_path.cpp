/*
 * Builds paths as text from one set of base folders, read once when the object is constructed. The
 * default constructor takes that set from systemFolders(); the other takes it from the caller, so
 * the same rules can run on chosen folders and another platform's separator. Profile and provider
 * paths hang from homeDirPath(), while preferences, proxy marker, title cache and lock file stay
 * under supportDir, so the two groups can lie in different places.
 */
#include "system/app_path.h"

#include "base/process_wide.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace tw {

AppPath::AppPath()
    : AppPath(systemFolders()) {}

AppPath::AppPath(Folders folders)
    : m_folders(std::move(folders)) {}

// QCoreApplication must exist, with its organization and application names already set, before
// this runs: applicationDirPath() needs the instance, and AppDataLocation is built from those
// names.
AppPath::Folders AppPath::systemFolders() {
    Folders f;
    f.separator = QDir::separator();
    const auto native = [](const QString &path) { return QDir::toNativeSeparators(path); };
    f.executableDir = native(QCoreApplication::applicationDirPath());
    f.supportDir = native(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    f.downloadDir = native(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    f.tempDir = native(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    const QString profile = qEnvironmentVariable("USERPROFILE");
    // An unset or empty variable leaves userProfile without a value, which sends homeDirPath() to
    // supportDir.
    if (!profile.isEmpty())
        f.userProfile = native(profile);
    return f;
}

QString AppPath::coreFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("TidewellCore.exe");
#else
    return QStringLiteral("TidewellCore");
#endif
}

QString AppPath::helperFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("TidewellHelperService.exe");
#else
    return QStringLiteral("TidewellHelperService");
#endif
}

QString AppPath::join(const QString &base, std::initializer_list<QString> names) const {
    QString path = base;
    // Trailing separators go first so that a single one stands before the next name: with a
    // backslash as separator, "C:\Data\" and "cache" give "C:\Data\cache". A forward slash is
    // trimmed too, whatever the separator is.
    while (path.size() > 1 &&
           (path.endsWith(m_folders.separator) || path.endsWith(QLatin1Char('/'))))
        path.chop(1);
    for (const QString &name : names)
        path += m_folders.separator + name;
    return path;
}

QString AppPath::corePath() const {
    return join(m_folders.executableDir, {coreFileName()});
}

QString AppPath::helperPath() const {
    return join(m_folders.executableDir, {helperFileName()});
}

QString AppPath::homeDirPath() const {
    if (m_folders.userProfile && !m_folders.userProfile->isEmpty())
        return join(*m_folders.userProfile, {QStringLiteral(".config"), QStringLiteral("mihomo")});
    return m_folders.supportDir;
}

QString AppPath::profilesPath() const {
    return join(homeDirPath(), {QStringLiteral("profiles")});
}

QString AppPath::getProfilePath(const QString &id) const {
    return join(profilesPath(), {id + QStringLiteral(".yaml")});
}

QString AppPath::getProvidersPath(const QString &id) const {
    return join(profilesPath(), {QStringLiteral("providers"), id});
}

QString AppPath::sharedPreferencesPath() const {
    return join(m_folders.supportDir, {QStringLiteral("shared_preferences.json")});
}

QString AppPath::systemProxyMarkerPath() const {
    return join(m_folders.supportDir, {QStringLiteral("system_proxy.json")});
}

QString AppPath::titleMaskCachePath() const {
    return join(m_folders.supportDir, {QStringLiteral("cache"), QStringLiteral("titles")});
}

QString AppPath::lockFilePath() const {
    return join(m_folders.supportDir, {QStringLiteral("Tidewell.lock")});
}

AppPath &appPath() {
    return ProcessWide<AppPath>::get();
}

} // namespace tw
