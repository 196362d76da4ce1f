/*
 * Keeps secrets in a hash in memory that is gone with the object; read, write and remove call
 * check first, so an unavailable store throws before anything is looked up or changed.
 */
#include "alerts/secretstore.h"

namespace marovia::alerts {

void MemorySecretStore::check() const
{
    if (unavailable_)
        throw SecretStoreError("no keyring");
}

std::optional<QString> MemorySecretStore::read(const QString& name)
{
    check();
    const auto found = values_.constFind(name);
    if (found == values_.constEnd())
        return std::nullopt;
    return *found;
}

void MemorySecretStore::write(const QString& name, const QString& value)
{
    check();
    values_.insert(name, value);
}

void MemorySecretStore::remove(const QString& name)
{
    check();
    values_.remove(name);
}

} // namespace marovia::alerts
