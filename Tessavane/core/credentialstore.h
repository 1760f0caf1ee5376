#pragma once

#include "userprofile.h"

#include <QHash>
#include <QString>

// Where login passwords live, never a settings file. Every owner of a
// password has an entry of its own: the remembered login, and each saved
// profile. Owners with the same server and user never share one, so saving
// one of them cannot erase or replace another's password.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    // Empty when nothing is stored.
    virtual QString readPassword(const QString &entry) = 0;
    // An empty password removes the entry.
    virtual void writePassword(const QString &entry, const QString &password) = 0;
    virtual void removePassword(const QString &entry) = 0;

    // The entry of the remembered login.
    static QString rememberedLoginEntry(const QString &server, const QString &user);
    // The entry of a saved profile: its name, user and server, and which of
    // the profiles with those three it is (0 for the first), since the
    // profile list does not keep names unique.
    static QString profileEntry(const UserProfile &profile, int occurrence);
    // The one entry per server and user that the remembered login and the
    // profiles used to share; read only to carry the remembered password over.
    static QString sharedEntry(const QString &server, const QString &user);
};

// Passwords for this run only.
class MemoryCredentialStore : public CredentialStore
{
public:
    QString readPassword(const QString &entry) override;
    void writePassword(const QString &entry, const QString &password) override;
    void removePassword(const QString &entry) override;

private:
    QHash<QString, QString> m_entries;
};

// The operating system's credential store through QtKeychain. When no store
// answers (a headless machine), passwords are kept in memory for the run;
// QtKeychain's plain-text fallback is never enabled.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(const QString &service = QStringLiteral("SentrovaClient"));

    QString readPassword(const QString &entry) override;
    void writePassword(const QString &entry, const QString &password) override;
    void removePassword(const QString &entry) override;

    bool usesSystemStore() const { return m_systemStore; }

private:
    void fallBackToMemory();

    QString m_service;
    bool m_systemStore = true;
    MemoryCredentialStore m_memory;
};
