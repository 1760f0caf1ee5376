#pragma once

#include <QString>

// Resolves a file name taken from the project's own settings against the
// project folder, so that a downloaded project can only name its own files.
class ProjectFolderPath
{
public:
    // The folder (with a trailing separator) followed by the relative path, or a
    // null string when the path is absolute, holds a ".." part, or leads outside
    // the folder through a symbolic link. An empty path gives the folder itself.
    static QString resolve(const QString &projectFolder, const QString &relativePath);

    // The folder's path with exactly one trailing "/".
    static QString withSeparator(const QString &projectFolder);
};
