#pragma once
// The desktop's keyring (Secret Service, KWallet, the Windows credential store) through
// QtKeychain. Its jobs are asynchronous; each call here waits for its job as the page
// fetch waits, with the window system going on meanwhile. No plain-file fallback.

#include "alerts/secretstore.h"

namespace marovia::alerts {

class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Marovia"), int waitLimitMs = 15'000);

    std::optional<QString> read(const QString& name) override;
    void write(const QString& name, const QString& value) override;
    void remove(const QString& name) override;

private:
    QString service_;
    int waitLimitMs_;
};

} // namespace marovia::alerts
