#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>

// One entry of a project's page order.
struct PageOrderData
{
    qint32 Position = 0; // index of the entry in the PAGE_ORDER text, from 0
    qint32 PageId = 0;   // 0 when the entry is no number
    QString Label;
};

// The loaded project's settings outside its pages. The application core fills
// one per project load and hands out copies.
struct ProjectInformation
{
    qint32 SizeH = 0; // height of a page without a custom size
    qint32 SizeW = 0;
    qint32 FullScreen = 0;
    qint32 Debug = 0;
    QString PAGE_ORDER; // page ids separated by "-"
    QString MAP_APIKEY;
    QColor BG_COLOR;
    QString EtiketFile;    // full path of the definitions file, inside ProjectFolder
    QString ProjectFolder; // ends with the directory separator
    QList<PageOrderData> PageOrder;

    // Sets PAGE_ORDER and splits it into PageOrder, keeping empty parts, so an
    // empty text gives the single entry {0, 0}.
    void setPageOrderText(const QString &text);

    // Reads "TolvarinScada.ini" of the given folder (defaults for absent keys).
    // The definitions file setting is resolved inside the folder only; a value
    // that points elsewhere is refused with a warning and leaves EtiketFile
    // equal to the folder.
    static ProjectInformation fromSettingsFile(const QString &projectFolder);
};
