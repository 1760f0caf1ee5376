#ifndef SCAFILEPROCESSOR_H
#define SCAFILEPROCESSOR_H

#include "projectfiles/scafiledata.h"
#include "projectfiles/xmlnestingguard.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QDomElement;

// Reader and writer of page files (".sca", XML). Static operations only; no
// instance is needed.
//
// Writing a page (tools, editor side):
//
//     ScaFileData page;
//     page.sceneData.pageName = "Overview";
//     page.sceneData.pageID = 1;
//     auto *text = new TextItemLoadData_t;
//     text->rootData = new RootScadaData;
//     text->ItemText = "Level: ${12,%.1f}";
//     page.textItems.append(text);
//     bool ok = ScaFileProcessor::saveFileData(&page, "pages/overview.sca");
//     page.deleteAllItemRecords(); // the page does not own its records
//
// Each item's layer (RootScadaData::LayerId) should be listed in page.layers;
// the reader generates a layer "New Layer_<id>" for every used id the list lacks
// and drops listed layers no item uses.
class ScaFileProcessor : public QObject
{
    Q_OBJECT
public:
    // Larger page files are refused unread.
    static constexpr int MaxPageFileSize = 64 * 1024 * 1024;
    // Files nesting elements deeper are refused unread (pages need fewer than ten).
    static constexpr int MaxPageNesting = XmlNestingGuard::MaxDepth;

    explicit ScaFileProcessor(QObject *parent = nullptr);

    // A new page read from the bytes of a page file; the caller owns it and all
    // its records. Null when the bytes are not well-formed XML, or (with a log
    // line) larger than MaxPageFileSize or nested deeper than MaxPageNesting.
    // A non-null fileName replaces the file's own "fileName".
    static ScaFileData *loadFileData(const QByteArray &bytes, QString fileName = QString());

    // Writes the page to fileName (created or replaced as a whole): true on
    // success; false when the file cannot be written, leaving an existing file
    // unchanged. The caller keeps the page. Strips "," and ";" from the layer
    // names of the page's records, as the layer list cannot hold them.
    static bool saveFileData(ScaFileData *data, QString fileName);

    // Readers of one "Item" element each; they return a new record with a new
    // geometry record, never null. A null element reads as all defaults.
    static ScadaObjectLoadData_t *scadaObjectFromXML(QDomElement *item);
    static TextItemLoadData_t *textItemFromXML(QDomElement *item);
    static ScheduleItemLoadData_t *schItemFromXML(QDomElement *item);
    static RealTimeChartItemLoadData_t *rtchartItemFromXML(QDomElement *item);
    static DbQueryTextItemLoadData_t *dbqTextItemFromXML(QDomElement *item);
    static TableItemLoadData_t *tableItemFromXML(QDomElement *item);
    static GaugeItemLoadData_t *gaugeItemFromXML(QDomElement *item);
    static ImageItemLoadData_t *imageItemFromXML(QDomElement *item);
    static WebFrameItemLoadData_t *webFrameItemFromXML(QDomElement *item);
};

#endif // SCAFILEPROCESSOR_H
