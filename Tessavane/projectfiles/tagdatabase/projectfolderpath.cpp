#include "projectfolderpath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool looksAbsolute(const QString &path)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char('/')) ||
           path.startsWith(QLatin1Char('\\')) || drive.match(path).hasMatch();
}

bool climbsOut(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = path.split(separators);
    return parts.contains(QStringLiteral(".."));
}

// Canonical path of the deepest part of the path that exists.
QString canonicalExistingPart(QString path)
{
    while (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink()) {
            const QString canonical = info.canonicalFilePath();
            // A dangling link has no canonical path: treat it as leading nowhere safe.
            return canonical.isEmpty() ? QStringLiteral("/") : canonical;
        }
        const QString parent = info.path();
        if (parent == path)
            break;
        path = parent;
    }
    return QString();
}

} // namespace

QString ProjectFolderPath::withSeparator(const QString &projectFolder)
{
    QString folder = QDir::fromNativeSeparators(projectFolder);
    if (folder.isEmpty())
        return folder;
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString ProjectFolderPath::resolve(const QString &projectFolder, const QString &relativePath)
{
    const QString folder = withSeparator(projectFolder);
    if (relativePath.isEmpty())
        return folder;
    if (looksAbsolute(relativePath) || climbsOut(relativePath))
        return QString();

    const QString joined = folder + relativePath;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return joined; // no folder yet, so no link inside it either
    const QString target = canonicalExistingPart(QDir::cleanPath(joined));
    const bool inside = target == canonicalFolder || target.startsWith(withSeparator(canonicalFolder));
    return inside ? joined : QString();
}
