#pragma once

#include "pagerecord.h"

#include <QList>
#include <QString>

struct ProjectInformation;

// The project's own settings file "TolvarinScada.ini", which arrives with the
// downloaded project and is only read by the client.
class ProjectSettingsFile
{
public:
    static QString fileName() { return QStringLiteral("TolvarinScada.ini"); }
    // projectFolder ends with the directory separator.
    static QString path(const QString &projectFolder) { return projectFolder + fileName(); }
    static bool exists(const QString &projectFolder);

    // Groups "Proje", "EkranSize" and "EtiketDosyasi"; false (info untouched)
    // when the file does not exist.
    static bool readInformation(const QString &projectFolder, ProjectInformation *info);

    // The array "EkranDosyasi" in file order. A missing or wrong-typed id list
    // gives an empty list; a missing header gives a tab page with id 0.
    static QList<PageRecord> readPageRecords(const QString &projectFolder);
};
