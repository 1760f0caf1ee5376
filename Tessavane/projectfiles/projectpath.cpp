#include "projectfiles/projectpath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

bool isInside(const QString &folder, const QString &path)
{
    return path == folder ||
           path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// The canonical form of path, resolving links through its deepest existing
// ancestor, so that a file not yet written is judged by the folder it goes in.
// Empty when a link on the way leads nowhere.
QString canonicalOf(const QString &path)
{
    QString existing = path;
    QString rest;
    while (!QFileInfo::exists(existing)) {
        // A dangling link would be followed when the file is made.
        if (QFileInfo(existing).isSymLink())
            return QString();
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QString();
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return canonical.isEmpty() ? QString() : canonical + rest;
}

} // namespace

QString ProjectPath::resolveInside(const QString &projectFolder, const QString &relativePath)
{
    if (projectFolder.isEmpty() || relativePath.isEmpty() || relativePath.contains(QChar(0)))
        return QString();
    // Files made on other systems may separate with "\"; judge both forms.
    const QString path = QString(relativePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char(':')) ||
        drive.match(path).hasMatch() || QDir::isAbsolutePath(path))
        return QString();
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return QString();

    const QString folder = QDir::cleanPath(QDir(projectFolder).absolutePath());
    const QString joined = QDir::cleanPath(folder + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    if (!isInside(folder, joined) || joined == folder)
        return QString();

    // Links: compare where the path really leads with where the folder really is.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return joined; // the folder does not exist yet, so nothing in it can be a link
    const QString canonical = canonicalOf(joined);
    if (canonical.isEmpty() || !isInside(canonicalFolder, canonical) || canonical == canonicalFolder)
        return QString();
    return joined;
}
