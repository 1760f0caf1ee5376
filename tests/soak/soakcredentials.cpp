/*
 * Keeps passwords in an INI file that each call opens anew by path, so a later process reads what
 * an earlier one stored.
 */
#include "soakcredentials.h"

#include <QSettings>

namespace {

// An entry holds "@", "/" and ":", which a settings key would take apart.
QString keyOf(const QString &entry)
{
    // Hex digits only: "a@b" becomes "entries/614062".
    return QStringLiteral("entries/") + QString::fromLatin1(entry.toUtf8().toHex());
}

} // namespace

FileCredentialStore::FileCredentialStore(const QString &path)
    : m_path(path)
{}

QString FileCredentialStore::readPassword(const QString &entry)
{
    return QSettings(m_path, QSettings::IniFormat).value(keyOf(entry)).toString();
}

void FileCredentialStore::writePassword(const QString &entry, const QString &password)
{
    // A missing entry also reads back as an empty string, so removing it loses nothing.
    if (password.isEmpty()) {
        removePassword(entry);
        return;
    }
    QSettings file(m_path, QSettings::IniFormat);
    file.setValue(keyOf(entry), password);
    file.sync();
}

void FileCredentialStore::removePassword(const QString &entry)
{
    QSettings file(m_path, QSettings::IniFormat);
    file.remove(keyOf(entry));
    file.sync();
}
