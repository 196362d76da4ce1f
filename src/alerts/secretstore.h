#pragma once
// Where the webhook's address and secret are kept: the desktop's keyring in the
// program, a map in memory in tests. Nothing kept here ever goes to a plain file.

#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>

namespace marovia::alerts {

inline const QString kAddressSecret = QStringLiteral("webhook-address");
inline const QString kSigningSecret = QStringLiteral("webhook-secret");

// The keyring cannot be reached (none runs, it is locked, the user refused).
class SecretStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Nothing when nothing is kept under the name; raises SecretStoreError when the
    // store cannot be asked.
    virtual std::optional<QString> read(const QString& name) = 0;
    virtual void write(const QString& name, const QString& value) = 0;
    virtual void remove(const QString& name) = 0;
};

class MemorySecretStore : public SecretStore {
public:
    std::optional<QString> read(const QString& name) override;
    void write(const QString& name, const QString& value) override;
    void remove(const QString& name) override;

    // A store that raises SecretStoreError on every call, as a machine without keyring.
    void setUnavailable(bool unavailable) { unavailable_ = unavailable; }

private:
    void check() const;

    QHash<QString, QString> values_;
    bool unavailable_ = false;
};

} // namespace marovia::alerts
