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
           c == QLatin1Char('|') || c == QLatin1Char('~'); // '~' marks a shortened name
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
        // Keep whole characters up to a byte budget that leaves room for the
        // digest: a few wide characters can pass the limit in UTF-8 long
        // before the text is long in characters.
        constexpr int PrefixBytes = 120;
        int keep = 0;
        int bytes = 0;
        while (keep < out.size()) {
            const int width = out.at(keep).isHighSurrogate() && keep + 1 < out.size() ? 2 : 1;
            const int utf8 = out.mid(keep, width).toUtf8().size();
            if (bytes + utf8 > PrefixBytes)
                break;
            bytes += utf8;
            keep += width;
        }
        out = out.left(keep) + QLatin1Char('~') + QString::fromLatin1(digest.left(16));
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
