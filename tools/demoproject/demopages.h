#ifndef DEMOPROJECT_DEMOPAGES_H
#define DEMOPROJECT_DEMOPAGES_H

#include <QByteArray>
#include <QList>
#include <QString>

class ScaFileData;
struct RootScadaData;
struct ScadaObjectLoadData_t;
struct TextItemLoadData_t;
struct RealTimeChartItemLoadData_t;
struct GaugeItemLoadData_t;
struct TableItemLoadData_t;
struct ImageItemLoadData_t;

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
// The pages of the changed plant: the legacy page gone, the trends page renamed; the
// others as they were (still reading the tag the variant no longer defines).
QList<Page> variantPages();

// The item builders the pages are made of, for generated plants: each adds its record
// to the page, which owns it.
RootScadaData *geometry(const QString &name, int x, int y, int w, int h, quint64 layer = 1, int z = 1);
ScaFileData *newPage(int id, const QString &name, const QString &file, int type, int w = 1280, int h = 800);
ScadaObjectLoadData_t *object(ScaFileData *page, const QString &name, const char *uid, int x, int y,
                              int uidNo, quint64 layer = 1);
TextItemLoadData_t *text(ScaFileData *page, const QString &content, int x, int y, int w, int h,
                         quint64 layer = 1);
RealTimeChartItemLoadData_t *chart(ScaFileData *page, const QString &title, int type, int orientation, int x,
                                   int y, QList<int> tags);
GaugeItemLoadData_t *gauge(ScaFileData *page, int tag, int x, int y);
TableItemLoadData_t *table(ScaFileData *page, int x, int y);
ImageItemLoadData_t *image(ScaFileData *page, const QString &file, int x, int y, int w, int h,
                           quint64 layer = 1);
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
