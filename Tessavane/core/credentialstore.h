#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

// Where login passwords live: one entry per server address and user name.
// Never a settings file.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    // Empty when nothing is stored.
    virtual QString readPassword(const QString &server, const QString &user) = 0;
    // An empty password removes the entry.
    virtual void writePassword(const QString &server, const QString &user, const QString &password) = 0;
    virtual void removePassword(const QString &server, const QString &user) = 0;

protected:
    // The user part is percent-encoded, so "a@b" on "c" and "a" on "b@c"
    // never share an entry.
    static QString entryKey(const QString &server, const QString &user)
    {
        return QString::fromLatin1(QUrl::toPercentEncoding(user)) + QLatin1Char('@') + server;
    }
};

// Passwords for this run only.
class MemoryCredentialStore : public CredentialStore
{
public:
    QString readPassword(const QString &server, const QString &user) override;
    void writePassword(const QString &server, const QString &user, const QString &password) override;
    void removePassword(const QString &server, const QString &user) override;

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

    QString readPassword(const QString &server, const QString &user) override;
    void writePassword(const QString &server, const QString &user, const QString &password) override;
    void removePassword(const QString &server, const QString &user) override;

    bool usesSystemStore() const { return m_systemStore; }

private:
    void fallBackToMemory();

    QString m_service;
    bool m_systemStore = true;
    MemoryCredentialStore m_memory;
};
