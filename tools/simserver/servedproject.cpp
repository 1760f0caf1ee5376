/*
 * Reads and writes the small text record of the published project and computes the digest that
 * tells one content of its folder from another. load() and save() share a fixed line order, so a
 * change to one needs the same change in the other.
 */
#include "servedproject.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace simserver {

QString ServedProject::cleanFolder(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QByteArray ServedProject::digestOf(const QString &folder, const QByteArray &shaping)
{
    const QDir base(folder);
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << base.relativeFilePath(it.next());
    // The iterator promises no order, and the hash depends on it: unsorted, the same files could
    // give different digests.
    std::sort(names.begin(), names.end());
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The length and zero byte mark where the shaping bytes end, so they cannot run into the first
    // file name: "ab" is hashed as "2", a zero byte, "ab".
    hash.addData(QByteArray::number(shaping.size()) + '\0' + shaping);
    for (const QString &name : qAsConst(names)) {
        QFile file(base.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        hash.addData(name.toUtf8());
        hash.addData(QByteArray::number(file.size()) + '\0');
        hash.addData(&file);
    }
    return hash.result().toHex();
}

ServedProject::LoadResult ServedProject::load(const QString &path, ServedProject *record)
{
    *record = ServedProject();
    QFile file(path);
    if (path.isEmpty() || !file.exists()) {
        return Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return NotARecord;
    }
    // Four lines: version, digest, folder, highest version given.
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    // save() ends each line with a line feed, so its text splits into five parts, the last one
    // empty; the first four are enough.
    if (lines.size() < 4) {
        return NotARecord;
    }
    bool versionOk = false;
    bool highestOk = false;
    // Parsed into a local first, so that a bad file leaves the caller's record at its defaults.
    ServedProject read;
    read.version = lines.at(0).trimmed().toULongLong(&versionOk);
    read.digest = lines.at(1).trimmed();
    read.folder = QString::fromUtf8(lines.at(2).trimmed());
    read.highest = lines.at(3).trimmed().toULongLong(&highestOk);
    if (!versionOk || !highestOk || !read.isValid()) {
        return NotARecord;
    }
    *record = read;
    return Loaded;
}

bool ServedProject::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    const QByteArray text = QByteArray::number(version) + '\n' + digest + '\n' + folder.toUtf8() + '\n' +
                            QByteArray::number(highest) + '\n';
    // commit() comes last because it replaces the old record; if opening or writing fails, it is
    // not reached and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace simserver
