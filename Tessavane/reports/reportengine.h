#pragma once

#include "core/modelexporter.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QAbstractItemModel;
class QIODevice;

// The client's one export implementation: static writers that turn any item model
// into a CSV, HTML, XML or XLSX file (or bytes) and need no engine object. Each format
// is one entry of the writer table in reportengine.cpp. The report window's models and
// trend requests live in ReportDataEngine (reports/engine), which derives from this
// class and writes through these writers: it needs the trend plots, which this library
// must not.
class ReportEngine : public QObject
{
    Q_OBJECT
public:
    // The client's one list of formats (ModelExporter's): 0 CSV, 1 HTML, 2 XML, 3 XLSX.
    // Values outside the list reach the writers as "unknown".
    using ExportFormat = ModelExporter::Format;

    // The typed value of a cell or the plain name of a column (ModelExporter's).
    static constexpr int CellValueRole = ModelExporter::CellValueRole;

    explicit ReportEngine(QObject *parent = nullptr)
        : QObject(parent)
    {}

    // Writes the model's top-level rows to the file, leaving out the hidden columns.
    // CSV, HTML and XML show a progress window with Cancel. The file is replaced only
    // when the whole export succeeded; false on any failure or Cancel.
    static bool exportModelTo(ExportFormat format, QAbstractItemModel *model, const QString &fileName,
                              const QList<int> &hiddenColumns);
    // The same export into memory, without progress window. A null model and XLSX give
    // "Export Error", an unknown format an empty array.
    static QByteArray exportModelTo(ExportFormat format, QAbstractItemModel *model,
                                    const QList<int> &hiddenColumns);

    // Device writers: they open the device (write-only, truncating) and close it, or
    // commit it when it came from a SafeFileWriter. False for a null model, a device that does not
    // open, a write error or Cancel.
    static bool writeCVSToDevice(QIODevice *device, QAbstractItemModel *model, bool showProgress,
                                 const QList<int> &hiddenColumns);
    static bool writeHtmlToDevice(QIODevice *device, QAbstractItemModel *model, bool showProgress,
                                  const QList<int> &hiddenColumns);
    static bool writeXmlToDevice(QIODevice *device, QAbstractItemModel *model, bool showProgress,
                                 const QList<int> &hiddenColumns);

    // The save dialog's filter of the format ("CSV File (*.csv)"), translated; empty
    // for an unknown format.
    static QString fileFilter(ExportFormat format);

    // Whether the model has a column left to write: a result without one (an answer
    // with no rows knows no columns) has nothing to export, and a file of it would
    // have no header row.
    static bool hasColumnsToWrite(const QAbstractItemModel *model, const QList<int> &hiddenColumns);

    // An XLSX workbook with a bold blue header row; cells keep the kind of their value
    // (CellValueRole when the model gives one, else the display value: text, number,
    // date-time with a date format). True only when the file was saved.
    static bool writeXlsxToFile(QAbstractItemModel *model, const QString &fileName,
                                const QList<int> &hiddenColumns = QList<int>());

    // Memory exports of a given model. A null model gives "Report Generation Failure".
    static QByteArray generateOutput(ExportFormat format, QAbstractItemModel *model,
                                     const QList<int> &hiddenColumns);
    static QByteArray generateAlarmLogsHtml(QAbstractItemModel *model, const QList<int> &hiddenColumns);
    static QByteArray generateAlarmLogsXml(QAbstractItemModel *model, const QList<int> &hiddenColumns);
    static QByteArray generateTagLogsHtml(QAbstractItemModel *model);
    static QByteArray generateTagLogsXml(QAbstractItemModel *model);
    static QByteArray generateEventLogsXml(QAbstractItemModel *model);
    // The model as CSV in the file "Cyclic Logs Data" of the working folder.
    static bool generateTagLogsCSV(QAbstractItemModel *model);
};
