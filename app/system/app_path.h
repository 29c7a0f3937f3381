#pragma once

// Every folder and file path the app uses, derived from the running
// executable's folder, the user's profile folder ("USERPROFILE") and the
// platform's per-user folders. Nothing here creates a folder: callers create
// what they write into.

#include <QString>

#include <optional>

namespace tw {

class AppPath {
public:
    struct Folders {
        QString executableDir;
        QString supportDir; // the per-user application-support folder
        QString downloadDir;
        QString tempDir;
        std::optional<QString> userProfile; // "USERPROFILE" when set
        QChar separator = QLatin1Char('/');
    };

    // The folders of this process and user.
    AppPath();
    explicit AppPath(Folders folders);

    static Folders systemFolders();

    QString executableDirPath() const { return m_folders.executableDir; }
    QString corePath() const;    // "TidewellCore.exe" beside the executable
    QString helperPath() const;  // "TidewellHelperService.exe" beside the executable
    QString homeDirPath() const; // the engine's home folder
    QString profilesPath() const;
    QString getProfilePath(const QString &id) const;   // "<profiles>/<id>.yaml"
    QString getProvidersPath(const QString &id) const; // "<profiles>/providers/<id>"
    QString sharedPreferencesPath() const;
    QString lockFilePath() const;
    // The note of a system proxy the app has set (system/proxy_marker.h).
    QString systemProxyMarkerPath() const;
    // Pictures of drawn text kept between runs (shell/title_text.h).
    QString titleMaskCachePath() const;
    QString downloadDirPath() const { return m_folders.downloadDir; }
    QString tempDirPath() const { return m_folders.tempDir; }

    // File names of the engine and the helper service on this platform.
    static QString coreFileName();
    static QString helperFileName();

private:
    QString join(const QString &base, std::initializer_list<QString> names) const;

    Folders m_folders;
};

// The one instance, made by the composition root (see base/process_wide.h).
AppPath &appPath();

} // namespace tw
