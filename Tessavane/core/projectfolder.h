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
    // different inputs: unsafe characters (and '~' and a leading '.') are
    // percent-encoded, "", "." and ".." are replaced, and very long names are
    // shortened to a prefix, '~' and a digest.
    static QString safeFolderName(const QString &name);
    // Ends with the platform's separator, in native separators.
    static QString projectPath(const QString &userName, const QString &projectName);
    static QString userSettingsPath(const QString &userName, const QString &projectName);
    // True when path lies strictly inside rootPath().
    static bool isInsideRoot(const QString &path);
    // Removes the folder with everything in it, only when it lies inside
    // rootPath(); false otherwise or when removing fails.
    static bool removeFolder(const QString &path);

    // A name for the folder a load unpacks a download into before it
    // replaces the project folder: beside it, with six random characters.
    // The load locks it (lockPath) before it makes the folder, and takes
    // another name when either fails.
    static QString newStagingPath(const QString &projectFolder);
    // The lock a client holds on a staging folder, or on a project folder a
    // swap has set aside, for as long as it uses it.
    static QString lockPath(const QString &folder);
    // Removes what loads cut short by a kill or power cut left beside the
    // projects: staging folders and project folders a swap set aside, each
    // only when no running client holds its lock. Looks only one level below
    // each user folder inside rootPath(); with a project folder, only at
    // that project's. Returns how many entries went.
    static int removeLeftovers(const QString &projectFolder = QString());
};
