#include "projectfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char RootName[] = "ScadaProjects";
constexpr int MaxNameBytes = 200;

bool needsEscape(QChar c)
{
    const ushort u = c.unicode();
    return u < 0x20 || u == 0x7F || c == QLatin1Char('%') || c == QLatin1Char('/') ||
           c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*') ||
           c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
           c == QLatin1Char('|');
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString ProjectFolder::rootPath()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    // Without an application data location the projects stay below the
    // working folder rather than at the file system's root.
    const QString base = locations.isEmpty() ? QDir::currentPath() : locations.first();
    return QDir::toNativeSeparators(QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(RootName)));
}

QString ProjectFolder::safeFolderName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("%"); // cannot come out of the encoding below
    if (name == QLatin1String("."))
        return QStringLiteral("%2E");
    if (name == QLatin1String(".."))
        return QStringLiteral("%2E%2E");
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (needsEscape(c))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    if (out.toUtf8().size() > MaxNameBytes) {
        const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex();
        out = out.left(120) + QLatin1Char('~') + QString::fromLatin1(digest.left(16));
    }
    return out;
}

QString ProjectFolder::projectPath(const QString &userName, const QString &projectName)
{
    const QString path = rootPath() + QLatin1Char('/') + safeFolderName(userName) + QLatin1Char('/') +
                         safeFolderName(projectName) + QLatin1Char('/');
    return QDir::toNativeSeparators(path);
}

QString ProjectFolder::userSettingsPath(const QString &userName, const QString &projectName)
{
    return projectPath(userName, projectName) + QStringLiteral("user__%1.ini").arg(safeFolderName(userName));
}

bool ProjectFolder::isInsideRoot(const QString &path)
{
    const QString root = cleanAbsolute(rootPath());
    const QString target = cleanAbsolute(path);
    return target.startsWith(root + QLatin1Char('/')) && target.size() > root.size() + 1;
}

bool ProjectFolder::removeFolder(const QString &path)
{
    if (path.isEmpty() || !isInsideRoot(path))
        return false;
    QDir dir(path);
    if (!dir.exists())
        return true;
    return dir.removeRecursively();
}
