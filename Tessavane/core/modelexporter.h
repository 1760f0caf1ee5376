#pragma once

#include <QList>
#include <QString>
#include <QtCore/qnamespace.h>

class QAbstractItemModel;

// The exports as the layers below them see them: the alarm list and the page tables
// write their models through this interface, and the export library (reports), which
// sits above them, sets its implementation here at start-up. Further export kinds
// those layers need (alarm logs and the like) are added here as methods of their own.
class ModelExporter
{
public:
    // The client's export formats, the export library's too (ReportEngine::ExportFormat).
    // A fixed underlying type: values outside the list reach the writers as "unknown".
    // A new format is one value here and one entry of the export library's writer table.
    enum Format : int
    {
        Csv = 0,
        Html = 1,
        Xml = 2,
        Xlsx = 3
    };

    // The header role of a column's name in the files whose names other programs read
    // (the XML attribute names): the same in every interface language. A model whose
    // header texts are translated answers it; for others the header text serves.
    static constexpr int ColumnNameRole = Qt::UserRole + 0x4e41;
    // A model may carry each cell's typed value (a number, a date-time) in this role
    // beside the text it shows, and a column's plain name beside a header text padded
    // for the screen. The XLSX export prefers it, so a spreadsheet can sum and plot;
    // the text exports keep writing the shown text.
    static constexpr int CellValueRole = Qt::UserRole + 100;

    virtual ~ModelExporter() = default;

    // Writes the model's top-level rows to the file, leaving out the hidden columns.
    // False on any failure or Cancel; the named file is then left as it was.
    virtual bool exportModel(Format format, QAbstractItemModel *model, const QString &fileName,
                             const QList<int> &hiddenColumns) = 0;

    // The implementation set at start-up, or null while there is none.
    static ModelExporter *instance();
    // Takes no ownership; null clears it.
    static void setInstance(ModelExporter *exporter);

    // The export through the instance; false (with a log line) while none is set.
    static bool exportModelTo(Format format, QAbstractItemModel *model, const QString &fileName,
                              const QList<int> &hiddenColumns = QList<int>());
};
