/*
 * Joins a project folder and a relative name into one path with "/" separators, once
 * ProjectPath::resolveInside has accepted the name.
 */
#include "projectfolderpath.h"

#include "projectfiles/projectpath.h"

#include <QDir>

QString ProjectFolderPath::withSeparator(const QString &projectFolder)
{
    QString folder = QDir::fromNativeSeparators(projectFolder);
    // An empty folder stays empty; adding a separator would turn it into the root.
    if (folder.isEmpty())
        return folder;
    // The size check spares the root "/".
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString ProjectFolderPath::resolve(const QString &projectFolder, const QString &relativePath)
{
    const QString folder = withSeparator(projectFolder);
    if (relativePath.isEmpty())
        return folder;
    if (ProjectPath::resolveInside(folder, relativePath).isEmpty())
        return QString();
    // Name the file the check judged: a "\" separates here as it did there.
    return folder + QString(relativePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
}
