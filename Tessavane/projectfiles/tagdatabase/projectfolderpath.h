#pragma once

#include <QString>

// Resolves a file name taken from the project's own settings against the
// project folder, so that a downloaded project can only name its own files.
// The check itself is ProjectPath::resolveInside; this keeps the folder's
// spelling as given (with one trailing separator) and its empty-name meaning.
class ProjectFolderPath
{
public:
    // The folder (with a trailing separator) followed by the relative path, or a
    // null string when ProjectPath::resolveInside refuses the path (absolute,
    // a ".." part, a link leading out of the folder). An empty path gives the
    // folder itself.
    static QString resolve(const QString &projectFolder, const QString &relativePath);

    // The folder's path with exactly one trailing "/".
    static QString withSeparator(const QString &projectFolder);
};
