/*
 * Moves the backup password between a Config record and the credential store, under one fixed key.
 * Loading either writes the record's password to the store or fills the record from it; saving
 * writes the entry or removes it.
 */
#include "system/dav_password.h"

#include <QLoggingCategory>

namespace tw {

Q_LOGGING_CATEGORY(lcDavPassword, "tw.credentials.dav")

QString davPasswordKey() {
    return QStringLiteral("dav.password");
}

[[nodiscard]] QCoro::Task<Config> loadDavPassword(Config config, bool passwordInText,
                                                  CredentialStore &store) {
    if (!config.dav)
        co_return config;
    if (passwordInText) {
        auto writing = store.write(davPasswordKey(), config.dav->password);
        const CredentialReply reply = co_await writing;
        if (!reply.ok)
            qCWarning(lcDavPassword,
                      "The backup password could not be moved to the credential store; it is kept "
                      "for this session only");
        // The record keeps its password even when the write failed, so the backup still works in
        // this session.
        co_return config;
    }
    auto reading = store.read(davPasswordKey());
    const CredentialReply reply = co_await reading;
    // A failed read carries no value either, so it ends in an empty password just as a missing
    // entry does.
    config.dav->password = reply.value.value_or(QString());
    co_return config;
}

[[nodiscard]] QCoro::Task<bool> saveDavPassword(std::optional<DAV> dav, CredentialStore &store) {
    auto storing =
        dav ? store.write(davPasswordKey(), dav->password) : store.remove(davPasswordKey());
    const CredentialReply reply = co_await storing;
    co_return reply.ok;
}

} // namespace tw
