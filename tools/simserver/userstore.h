#ifndef SIMSERVER_USERSTORE_H
#define SIMSERVER_USERSTORE_H

#include <QByteArray>
#include <QList>
#include <QString>

namespace simserver {

// What a login grants; the same masks and role bits the login answer carries.
struct UserGrant
{
    // Role bits as the client reads them.
    static constexpr int RoleReports = 1;
    static constexpr int RoleAllPages = 2;
    static constexpr int RoleNoWrites = 4;

    QString name;
    qint64 rights = 0;
    qint64 rights2 = 0;
    int roles = 0;

    // A resource guarded by two masks is allowed when all its bits are granted;
    // the all-pages role grants everything.
    bool allows(qint64 mask1, qint64 mask2) const
    {
        return (roles & RoleAllPages) || ((mask1 & ~rights) == 0 && (mask2 & ~rights2) == 0);
    }
    bool mayWrite() const { return !(roles & RoleNoWrites); }
};

// The users file: per user a salt, an iteration count and the PBKDF2-SHA256 key of the
// 40-hex SHA-1 digest that the client sends as its password field. Neither the password
// nor the digest is stored, so the file is no replayable secret.
class UserStore
{
public:
    static constexpr int DefaultIterations = 20000;

    bool load(const QString &path, QString *error);
    bool save(const QString &path, QString *error) const;

    // Adds or replaces a user; `password` is the clear password, hashed here the same way
    // the client does before it is stretched.
    void setUser(const UserGrant &grant, const QString &password, int iterations = DefaultIterations);

    // Gives an existing user other rights and roles, from its next login on; its password
    // stays. False when there is no such user.
    bool setGrant(const QString &name, qint64 rights, qint64 rights2, int roles);

    // The grant of the user when `digestHex` (what the client sent) matches; else null.
    const UserGrant *authenticate(const QString &name, const QByteArray &digestHex) const;

    QList<UserGrant> users() const;

    // admin/admin (all pages, reports), operator/operator (rights 0x3, reports),
    // viewer/viewer (rights 0x1, no writes). For trying the system only.
    static UserStore demoUsers(int iterations = DefaultIterations);

    // The field the client sends for a password: lower-case hex SHA-1 of its UTF-8 bytes.
    static QByteArray clientDigest(const QString &password);

private:
    struct Entry
    {
        UserGrant grant;
        QByteArray salt;
        int iterations = 0;
        QByteArray key;
    };
    static QByteArray derive(const QByteArray &digestHex, const QByteArray &salt, int iterations);

    QList<Entry> mEntries;
};

} // namespace simserver

#endif // SIMSERVER_USERSTORE_H
