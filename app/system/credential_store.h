#pragma once

// Secrets (the remembered account password, the backup server's password)
// live in the operating system's credential store, never in the preferences
// file. CredentialStore is the small interface the app reads and writes them
// through:
//   - KeychainCredentialStore (common/keychain_credential_store.h): the real
//     store, asynchronous because the system store may take its time;
//   - MemoryCredentialStore (below): an in-memory store for tests and for
//     machines without a secret service.
//
// Every operation completes with a CredentialReply and never throws. A read of
// a key without an entry is a success with no value; a failure of the store
// itself has ok == false and an error text (already logged, without secrets).
// Coroutine parameters are taken by value so callers may pass temporaries.

#include <QCoro/QCoroTask>

#include <QHash>
#include <QString>

#include <optional>

namespace tw {

struct CredentialReply {
    bool ok = true;
    std::optional<QString> value; // read: the entry's text; none when there is no entry
    QString error;                // set when ok is false
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    [[nodiscard]] virtual QCoro::Task<CredentialReply> read(QString key) = 0;
    [[nodiscard]] virtual QCoro::Task<CredentialReply> write(QString key, QString value) = 0;
    // Removing a key without an entry succeeds.
    [[nodiscard]] virtual QCoro::Task<CredentialReply> remove(QString key) = 0;
};

// Completes every operation at once; setFailure() lets tests exercise the
// failure paths of callers.
class MemoryCredentialStore : public CredentialStore {
public:
    [[nodiscard]] QCoro::Task<CredentialReply> read(QString key) override;
    [[nodiscard]] QCoro::Task<CredentialReply> write(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<CredentialReply> remove(QString key) override;

    // Direct access for tests.
    std::optional<QString> entry(const QString &key) const;
    void setEntry(const QString &key, const QString &value) { m_entries.insert(key, value); }
    qsizetype size() const { return m_entries.size(); }
    // How many reads were asked for, failed ones included.
    int readCount() const { return m_reads; }

    // While set, every operation fails with this text (an unavailable store).
    void setFailure(const QString &error) { m_failure = error; }
    void clearFailure() { m_failure.clear(); }

private:
    std::optional<CredentialReply> failure(const char *operation, const QString &key) const;

    QHash<QString, QString> m_entries;
    QString m_failure;
    int m_reads = 0;
};

} // namespace tw
