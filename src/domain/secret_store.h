#pragma once
// Where secrets live instead of the database: the portal password of the
// settings row. The default store keeps them in memory for the run; the
// local database installs the system keychain when one is reachable.
#include <QString>
#include <optional>

class SecretStore {
public:
    virtual ~SecretStore();
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& value) = 0;
};

// The process-wide store (never null). Setting nullptr restores the
// in-memory store; the caller keeps ownership of a store it sets.
SecretStore* secretStore();
void setSecretStore(SecretStore* store);
