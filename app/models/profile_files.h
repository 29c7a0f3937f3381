#pragma once

// The files of profiles inside the profiles folder:
//   "<profiles folder>/<id>.yaml"          the configuration text, bytes as downloaded
//   "<profiles folder>/providers/<id>"     the engine's provider files of that profile
//
// A profile id becomes part of these paths, so only ids made of ASCII letters,
// digits, ".", "_" and "-" are accepted, and none that Windows would read
// otherwise: no id ending in "." ("." and ".." included) and no device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension). Any
// other id makes every operation throw ProfileFileError before touching the
// disk.
//
// The operations are plain blocking file calls; they are short, but callers on
// the UI thread that delete folders should run them in a background worker.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace tw {

class ProfileFileError : public std::runtime_error {
public:
    explicit ProfileFileError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

bool isValidProfileId(const QString &id);

class ProfileFiles {
public:
    // The profiles folder ("<engine home>/profiles"), as AppPath gives it.
    explicit ProfileFiles(QString profilesDir);

    const QString &profilesDir() const { return m_dir; }

    // "<profiles folder>/<id>.yaml"; throws for an id that is not accepted.
    QString filePath(const QString &id) const;
    // "<profiles folder>/providers/<id>"; throws for an id that is not accepted.
    QString providersPath(const QString &id) const;

    // Whether the file exists; nothing is created.
    bool exists(const QString &id) const;

    // The file's path, creating an empty file and any missing folders
    // first. Throws ProfileFileError when that fails.
    QString ensureFile(const QString &id) const;

    // The file's last-modified time in microseconds since the epoch (an empty file is created
    // first).
    std::int64_t lastModifiedMicros(const QString &id) const;

    // Replaces the file's whole content (creating folders as needed). The old
    // content stays intact when the write fails; throws ProfileFileError then.
    void write(const QString &id, const QByteArray &bytes) const;

    // The file's content; throws when it cannot be read.
    QByteArray read(const QString &id) const;

    // clearEffect: deletes the file and the providers folder when they exist.
    // Throws ProfileFileError naming what could not be removed.
    void remove(const QString &id) const;

private:
    QString m_dir;
};

} // namespace tw
