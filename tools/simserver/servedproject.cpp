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

QByteArray ServedProject::folderDigest(const QString &folder)
{
    const QDir base(folder);
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << base.relativeFilePath(it.next());
    std::sort(names.begin(), names.end());
    QCryptographicHash hash(QCryptographicHash::Sha1);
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

ServedProject ServedProject::load(const QString &path)
{
    ServedProject record;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return record;
    // Three lines: version, digest, folder.
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    if (lines.size() < 3)
        return record;
    bool ok = false;
    record.version = lines.at(0).trimmed().toULongLong(&ok);
    record.digest = lines.at(1).trimmed();
    record.folder = QString::fromUtf8(lines.at(2).trimmed());
    return ok && record.isValid() ? record : ServedProject();
}

bool ServedProject::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    const QByteArray text = QByteArray::number(version) + '\n' + digest + '\n' + folder.toUtf8() + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace simserver
