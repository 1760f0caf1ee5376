#pragma once

#include "core/credentialstore.h"

// The soak's stand-in for the operating system's credential store: entries
// kept in a file of the run's folder, so a client started again finds what
// the one before it stored, as it would in the system's store. (The run has
// no session bus, so the system's store would fall back to memory and
// forget every password at exit.) The run's passwords are the demo users'.
class FileCredentialStore : public CredentialStore
{
public:
    explicit FileCredentialStore(const QString &path);

    QString readPassword(const QString &entry) override;
    void writePassword(const QString &entry, const QString &password) override;
    void removePassword(const QString &entry) override;

private:
    QString m_path;
};
