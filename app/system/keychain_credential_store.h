#pragma once

// The operating system's credential store (the Windows credential manager, the
// desktop's secret service elsewhere), one entry per key under one service name.

#include "system/credential_store.h"

namespace tw {

class KeychainCredentialStore : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Tidewell"));

    [[nodiscard]] QCoro::Task<CredentialReply> read(QString key) override;
    [[nodiscard]] QCoro::Task<CredentialReply> write(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<CredentialReply> remove(QString key) override;

    const QString &service() const { return m_service; }

private:
    QString m_service;
};

} // namespace tw
