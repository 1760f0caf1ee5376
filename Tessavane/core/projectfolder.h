#pragma once

#include <QString>

// Where downloaded projects live: <app data>/ScadaProjects/<user>/<project>/.
// Names from outside (user name, server's project name) each become exactly
// one folder name, and nothing outside ScadaProjects is ever removed.
class ProjectFolder
{
public:
    static QString rootPath(); // without trailing separator
    // One folder name, the same for the same input and different for
    // different inputs: unsafe characters (and '~') are percent-encoded, "",
    // "." and ".." are replaced, and very long names are shortened to a
    // prefix, '~' and a digest.
    static QString safeFolderName(const QString &name);
    // Ends with the platform's separator, in native separators.
    static QString projectPath(const QString &userName, const QString &projectName);
    static QString userSettingsPath(const QString &userName, const QString &projectName);
    // True when path lies strictly inside rootPath().
    static bool isInsideRoot(const QString &path);
    // Removes the folder with everything in it, only when it lies inside
    // rootPath(); false otherwise or when removing fails.
    static bool removeFolder(const QString &path);
};
