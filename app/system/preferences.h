#pragma once

// The app's persistent key-value store: one JSON object in
// "shared_preferences.json" whose members are the keys ("config", the legacy
// "clash_config", "email", "autoLogin", "rememberAccount") with text or
// boolean values. The file is read at the first use, not when the store is
// made. Reads come from an in-memory copy; every write goes to the copy at
// once and then, in order and off the UI thread, replaces the file
// atomically, so a crash never leaves a half-written file. A write's task
// completes once its file is written; flush() waits for all of them (at exit).
//
// The key "password" (the remembered account password) never lives in the
// file: it is read from and written to the credential store. A clear-text
// value that an earlier version left in the file is moved into the store on
// first read and removed from the file.
//
// No operation throws: reads give none, writes false, and the failure is logged.
// A write that cannot complete (a full disk, a read-only folder) leaves the
// file as it was; the in-memory copy keeps the change, so the next write tries
// again with it. Each write of the file ends with saved() or saveFailed().

#include "models/clash_config.h"
#include "models/config.h"
#include "system/credential_store.h"
#include "system/serial_file_writer.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace tw {

class Preferences : public QObject {
    Q_OBJECT
public:
    // `store` may be null (no credential store): "password" then can't be
    // written and reads only what an earlier version left in the file.
    // `commit` replaces the atomic file write (for tests).
    Preferences(QString filePath, CredentialStore *store, QObject *parent = nullptr,
                SerialFileWriter::Commit commit = {});

    const QString &filePath() const { return m_path; }
    // Where a stored configuration that did not read, whole or in part, is
    // kept before it is replaced.
    QString backupPath() const { return m_path + QStringLiteral(".bak"); }

    // Whether the file could be opened (a missing file opens empty).
    [[nodiscard]] QCoro::Task<bool> isInit();
    QString openError();

    // Waits until every write asked for is in the file.
    void flush() { m_writer.flush(); }

    // The stored Config ("config"), none when absent or not a JSON object. A
    // value that does not read takes its default alone (the text as stored is
    // then kept at backupPath()). The backup server's password comes from
    // the credential store.
    [[nodiscard]] QCoro::Task<std::optional<Config>> getConfig();
    // Writes "config" (without the backup server's password) and keeps the
    // credential store's password in step when it changed; false when either
    // failed.
    [[nodiscard]] QCoro::Task<bool> saveConfig(Config config);

    [[nodiscard]] QCoro::Task<std::optional<ClashConfig>> getClashConfig();
    [[nodiscard]] QCoro::Task<void> clearClashConfig();

    [[nodiscard]] QCoro::Task<std::optional<QString>> getString(QString key);
    [[nodiscard]] QCoro::Task<std::optional<bool>> getBool(QString key);
    [[nodiscard]] QCoro::Task<bool> setString(QString key, QString value);
    [[nodiscard]] QCoro::Task<bool> setBool(QString key, bool value);
    // Drops the key; for "password" the credential store's entry and any
    // clear-text copy an earlier version left. A missing key is a success.
    [[nodiscard]] QCoro::Task<bool> remove(QString key);

    // Whether the file still holds a clear-text "password" of an earlier
    // version (reading "password" moves it into the credential store).
    bool holdsClearTextPassword();

    // The credential-store entry of the remembered password.
    static QString passwordCredentialKey();

signals:
    // The file holds every change made before the write.
    void saved();
    // The file could not be written and holds what it held before; `reason`
    // is the system's ("No space left on device").
    void saveFailed(const QString &reason);

private:
    // Reads the file once, at the first use.
    void ensureOpen();
    // Writes the whole in-memory copy as it is now.
    [[nodiscard]] QCoro::Task<bool> persist();
    [[nodiscard]] QCoro::Task<bool> removeFileKey(QString key);
    [[nodiscard]] QCoro::Task<void> keepUnreadableCopy(QByteArray text);
    [[nodiscard]] QCoro::Task<std::optional<QString>> readPassword();
    [[nodiscard]] QCoro::Task<bool> writePassword(QString value);
    [[nodiscard]] QCoro::Task<bool> removePassword();

    QString m_path;
    CredentialStore *m_store = nullptr;
    QJsonObject m_cache;
    // What the credential store holds for the backup server, as far as this
    // store has read or written it (none: no DAV).
    bool m_davKnown = false;
    std::optional<QString> m_davPassword;
    bool m_opened = false;
    bool m_open = false;
    QString m_openError;
    SerialFileWriter m_writer;
};

// The one instance, made by the composition root (see base/process_wide.h).
Preferences &preferences();

} // namespace tw
