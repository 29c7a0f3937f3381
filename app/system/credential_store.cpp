/*
 * Keeps credentials in a hash in memory and completes each operation without suspending. read(),
 * write() and remove() first ask failure(), so while a failure text is set they return it and
 * leave the entries untouched.
 */
#include "system/credential_store.h"

#include <QLoggingCategory>

namespace tw {

Q_LOGGING_CATEGORY(lcMemoryCredentials, "tw.credentials.memory")

std::optional<CredentialReply> MemoryCredentialStore::failure(const char *operation,
                                                              const QString &key) const {
    if (m_failure.isEmpty())
        return std::nullopt;
    // The log names the operation, the key and the error; the value is not passed in here, so it
    // cannot reach the log.
    qCWarning(lcMemoryCredentials).noquote()
        << "Credential" << operation << "of" << key << "failed:" << m_failure;
    return CredentialReply{false, std::nullopt, m_failure};
}

QCoro::Task<CredentialReply> MemoryCredentialStore::read(QString key) {
    ++m_reads;
    if (auto f = failure("read", key))
        co_return *f;
    co_return CredentialReply{true, entry(key), {}};
}

QCoro::Task<CredentialReply> MemoryCredentialStore::write(QString key, QString value) {
    if (auto f = failure("write", key))
        co_return *f;
    m_entries.insert(key, value);
    co_return CredentialReply{};
}

QCoro::Task<CredentialReply> MemoryCredentialStore::remove(QString key) {
    if (auto f = failure("remove", key))
        co_return *f;
    m_entries.remove(key);
    co_return CredentialReply{};
}

std::optional<QString> MemoryCredentialStore::entry(const QString &key) const {
    const auto it = m_entries.constFind(key);
    // A missing key gives no value, while a key stored with an empty text gives an empty string,
    // so callers can tell the two apart.
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace tw
