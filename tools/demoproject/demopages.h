#ifndef DEMOPROJECT_DEMOPAGES_H
#define DEMOPROJECT_DEMOPAGES_H

#include <QByteArray>
#include <QList>
#include <QString>

class ScaFileData;

// The pages of the demo plant. Together they use every item kind and feature of the page
// files: process objects on every tag slot and event action, a macro, placeholders,
// a schedule, the chart variants, a database-query text, a formula table, gauges, images,
// a web frame, scrolling texts, layers with zoom limits, a dialog page, a linked page, a
// page hidden by rights, a map page, a page in the older file forms and a page that is
// only sent on request.
namespace DemoPages {

struct Page
{
    int id = 0;
    QString relativePath;        // e.g. "pages/overview.sca"
    ScaFileData *data = nullptr; // owned; records freed by release()
    QList<int> tagIdsInUse;
    QList<int> linkedPageIds;
    bool requestOnly = false; // kept out of the archive
    bool legacyForm = false;  // rewritten in the older element forms after writing
};

// The component uids the pages use.
extern const char *const PumpUid;
extern const char *const ValveUid;
extern const char *const LampUid;
extern const char *const TankUid;

QList<Page> pages();
void release(QList<Page> &pages);

// A table cell text starting with this marker is written as plain text instead of the
// cell JSON (the reader takes such a cell's whole text as its content).
extern const char *const PlainCellMarker;

// The bytes of a page file written by the page writer, with plain-text cells put in their
// plain form and, with `legacyForm`, turned into the older forms: chart lines as "Tag"
// children, tables with absolute column widths and no table size, text items without
// "Width" and "Height".
QByteArray rewrite(const QByteArray &pageFile, bool legacyForm);

// Tags read by the items of the page, for its settings record.
QList<int> tagsUsedBy(const ScaFileData &page);

} // namespace DemoPages

#endif // DEMOPROJECT_DEMOPAGES_H
