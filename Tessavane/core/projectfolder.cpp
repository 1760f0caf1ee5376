#include "projectfolder.h"

#include "projectfiles/foldercompressor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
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
        // No folder name starts with a dot: those are the names a load and a
        // swap give the folders they leave beside the projects.
        if (needsEscape(c) || (out.isEmpty() && c == QLatin1Char('.')))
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

QString ProjectFolder::newStagingPath(const QString &projectFolder)
{
    static const char Characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(Characters[QRandomGenerator::global()->bounded(int(sizeof Characters) - 1)]);
    const QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(projectFolder)));
    return info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String("-staging-") + suffix;
}

QString ProjectFolder::lockPath(const QString &folder)
{
    return FolderCompressor::folderLockPath(folder);
}

namespace {

// Removes one entry of a user folder: a real folder with what it holds, a
// link or file only itself (a link is never followed).
bool removeEntry(const QFileInfo &entry)
{
    if (!ProjectFolder::isInsideRoot(entry.absoluteFilePath()))
        return false;
    if (entry.isDir() && !entry.isSymLink())
        return QDir(entry.absoluteFilePath()).removeRecursively();
    return QFile::remove(entry.absoluteFilePath());
}

int removeLeftoversIn(const QString &userFolder, const QString &projectName)
{
    // The names a load gives its staging folder and a swap the folder it
    // sets aside; no project folder starts with a dot (safeFolderName), so
    // these are never a project's.
    static const QRegularExpression leftover(
        QStringLiteral("^\\.(.+)-(?:staging-[A-Za-z0-9]{6}|old-[0-9a-f]{32})(\\.lock)?$"));
    int removed = 0;
    const QFileInfoList entries =
        QDir(userFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = leftover.match(entry.fileName());
        if (!match.hasMatch() || (!projectName.isEmpty() && match.captured(1) != projectName))
            continue;
        const bool isLock = !match.captured(2).isEmpty();
        // A lock whose folder is there goes with its folder.
        if (isLock && QFileInfo::exists(entry.absoluteFilePath().chopped(5)))
            continue;
        // A client using the folder (here or another on this machine) holds
        // its lock; one whose client has ended holds nothing.
        const QString folder = isLock ? entry.absoluteFilePath().chopped(5) : entry.absoluteFilePath();
        QLockFile lock(ProjectFolder::lockPath(folder));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        if (!isLock)
            removed += removeEntry(entry) ? 1 : 0;
        lock.unlock(); // and its file goes
    }
    return removed;
}

} // namespace

int ProjectFolder::removeLeftovers(const QString &projectFolder)
{
    if (!projectFolder.isEmpty()) {
        const QFileInfo project(QDir::cleanPath(QDir::fromNativeSeparators(projectFolder)));
        if (!isInsideRoot(project.absoluteFilePath()))
            return 0;
        return removeLeftoversIn(project.absolutePath(), project.fileName());
    }
    int removed = 0;
    const QFileInfoList users =
        QDir(rootPath()).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &user : users)
        removed += removeLeftoversIn(user.absoluteFilePath(), QString());
    return removed;
}
