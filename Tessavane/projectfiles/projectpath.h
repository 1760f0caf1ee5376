#ifndef PROJECTPATH_H
#define PROJECTPATH_H

#include <QString>

// Paths named by project files (page images, backgrounds, tab icons) come from
// the server: they are only ever resolved inside the project folder.
class ProjectPath
{
public:
    // The absolute, cleaned path of relativePath inside projectFolder, or an
    // empty string when it would lead elsewhere: an absolute path, a drive or
    // resource prefix, a ".." part, the folder itself, or a symbolic link that
    // points out of the folder or to nothing. The file itself need not exist
    // yet (it may still be requested).
    static QString resolveInside(const QString &projectFolder, const QString &relativePath);
};

#endif // PROJECTPATH_H
