/*
 * Keeps the users of the simulated server, checks their logins and reads and writes the users
 * file. A password passes through two stages: clientDigest makes the hex digest a client sends,
 * and derive stretches that with the entry's salt and iteration count into the stored key. setUser
 * runs both stages, while authenticate gets the digest ready made and runs only the second. Both
 * have to go through the same derive, or no login would match.
 */
#include "userstore.h"
#include "QorvexApi/message/jsontext.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>

namespace simserver {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// Each login repeats the stretching, so this cap bounds how long a count from the users file can
// make it take. setUser clamps to the limit, while load refuses a higher count.
constexpr int kMaxIterations = 10000000;

// A fresh salt for each setUser call gives two users with the same password different keys.
QByteArray randomSalt()
{
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator *rng = QRandomGenerator::system();
    for (char &c : salt) {
        c = static_cast<char>(rng->bounded(256));
    }
    return salt;
}

// Compares without an early exit, so the time taken says nothing about the stored key.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i) {
        // A bit that differs once stays set in diff, so only equal arrays end at 0.
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

// Upper case is refused as well: derive works on the text of the digest, so other letters would
// give another key.
bool isDigestHex(const QByteArray &digest)
{
    if (digest.size() != 40) {
        return false;
    }
    for (char c : digest) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray UserStore::clientDigest(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex();
}

QByteArray UserStore::derive(const QByteArray &digestHex, const QByteArray &salt, int iterations)
{
    // The input is the 40 hex characters themselves, not the 20 bytes they stand for. Changing the
    // input, the hash or kKeyBytes would make the keys in existing users files useless.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, digestHex, salt, iterations,
                                              kKeyBytes);
}

void UserStore::setUser(const UserGrant &grant, const QString &password, int iterations)
{
    Entry entry;
    entry.grant = grant;
    entry.salt = randomSalt();
    entry.iterations = qBound(1, iterations, kMaxIterations);
    entry.key = derive(clientDigest(password), entry.salt, entry.iterations);
    // A known name is replaced in place, so it keeps its position in the list and in the saved
    // file.
    for (Entry &existing : mEntries) {
        if (existing.grant.name == grant.name) {
            existing = entry;
            return;
        }
    }
    mEntries.append(entry);
}

bool UserStore::setGrant(const QString &name, qint64 rights, qint64 rights2, int roles)
{
    for (Entry &entry : mEntries) {
        if (entry.grant.name == name) {
            entry.grant.rights = rights;
            entry.grant.rights2 = rights2;
            entry.grant.roles = roles;
            return true;
        }
    }
    return false;
}

const UserGrant *UserStore::authenticate(const QString &name, const QByteArray &digestHex) const
{
    // Anything but the client's 40 lower-case hex characters cannot be a valid login.
    if (!isDigestHex(digestHex)) {
        return nullptr;
    }
    for (const Entry &entry : mEntries) {
        if (entry.grant.name == name) {
            // The entry's own salt and count are used, so users with different counts can live
            // side by side. The returned pointer leads into mEntries and must not be kept across a
            // change of that list.
            return sameBytes(derive(digestHex, entry.salt, entry.iterations), entry.key) ? &entry.grant
                                                                                         : nullptr;
        }
    }
    return nullptr;
}

QList<UserGrant> UserStore::users() const
{
    QList<UserGrant> out;
    for (const Entry &entry : mEntries) {
        out.append(entry.grant);
    }
    return out;
}

UserStore UserStore::demoUsers(int iterations)
{
    UserStore store;
    // This user has no mask bits at all; RoleAllPages alone makes allows() pass.
    store.setUser({QStringLiteral("admin"), 0, 0, UserGrant::RoleReports | UserGrant::RoleAllPages},
                  QStringLiteral("admin"), iterations);
    // Rights 0x3 cover the masks 0x1, 0x2 and 0x3, but a resource that needs 0x4 is refused.
    store.setUser({QStringLiteral("operator"), 0x3, 0, UserGrant::RoleReports}, QStringLiteral("operator"),
                  iterations);
    store.setUser({QStringLiteral("viewer"), 0x1, 0, UserGrant::RoleNoWrites}, QStringLiteral("viewer"),
                  iterations);
    return store;
}

bool UserStore::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open users file %1: %2").arg(path, file.errorString());
        return false;
    }
    QString parseError;
    const QJsonDocument doc = JsonText::read(file.readAll(), &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("users file %1 is not a JSON object: %2").arg(path, parseError);
        return false;
    }
    // Entries are gathered aside and assigned only at the end, so a bad one leaves the present
    // users in place. A file without a "users" array loads as an empty list and counts as success.
    QList<Entry> entries;
    const QJsonArray users = doc.object().value(QStringLiteral("users")).toArray();
    for (const QJsonValue &value : users) {
        const QJsonObject o = value.toObject();
        Entry entry;
        entry.grant.name = o.value(QStringLiteral("name")).toString();
        // Base 0 goes by the prefix: "0x3" gives 3 and "12" gives twelve. Missing or unreadable
        // text gives 0, which grants no mask bits.
        entry.grant.rights = o.value(QStringLiteral("rights")).toString().toLongLong(nullptr, 0);
        entry.grant.rights2 = o.value(QStringLiteral("rights2")).toString().toLongLong(nullptr, 0);
        entry.grant.roles = o.value(QStringLiteral("roles")).toInt();
        entry.salt = QByteArray::fromHex(o.value(QStringLiteral("salt")).toString().toLatin1());
        entry.iterations = o.value(QStringLiteral("iterations")).toInt();
        entry.key = QByteArray::fromHex(o.value(QStringLiteral("pbkdf2_sha256")).toString().toLatin1());
        // derive yields kKeyBytes bytes, so a key of another length could never match in
        // sameBytes.
        if (entry.grant.name.isEmpty() || entry.salt.isEmpty() || entry.key.size() != kKeyBytes ||
            entry.iterations < 1 || entry.iterations > kMaxIterations) {
            *error = QStringLiteral("users file %1: incomplete entry \"%2\"").arg(path, entry.grant.name);
            return false;
        }
        entries.append(entry);
    }
    mEntries = entries;
    return true;
}

bool UserStore::save(const QString &path, QString *error) const
{
    QJsonArray users;
    for (const Entry &entry : mEntries) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), entry.grant.name);
        // The prefix makes load read the digits as hex; without it, sixteen would be saved as "10"
        // and come back as ten.
        o.insert(QStringLiteral("rights"), QStringLiteral("0x%1").arg(entry.grant.rights, 0, 16));
        o.insert(QStringLiteral("rights2"), QStringLiteral("0x%1").arg(entry.grant.rights2, 0, 16));
        o.insert(QStringLiteral("roles"), entry.grant.roles);
        o.insert(QStringLiteral("salt"), QString::fromLatin1(entry.salt.toHex()));
        o.insert(QStringLiteral("iterations"), entry.iterations);
        o.insert(QStringLiteral("pbkdf2_sha256"), QString::fromLatin1(entry.key.toHex()));
        users.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("users"), users);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write users file %1: %2").arg(path, file.errorString());
        return false;
    }
    // The result needs no test here, because QSaveFile remembers a failed write and makes commit()
    // fail. The old file is replaced only when commit() succeeds.
    file.write(QJsonDocument(root).toJson());
    if (!file.commit()) {
        *error = QStringLiteral("cannot write users file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace simserver
