#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QAbstractItemModel;
class QIODevice;

// The client's one export implementation: static writers that turn any item model
// into a CSV, HTML, XML or XLSX file (or bytes) and need no engine object. The report
// window's models and trend requests live in ReportDataEngine (reports/engine), which
// derives from this class: they need the trend plots, which this library must not.
class ReportEngine : public QObject
{
    Q_OBJECT
public:
    // A fixed underlying type: values outside the list reach the writers as "unknown".
    enum ExportFormat : int
    {
        ExportCsv = 0,
        ExportHtml = 1,
        ExportXml = 2,
        ExportXlsx = 3
    };
    Q_ENUM(ExportFormat)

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
    // commit it when it is a QSaveFile. False for a null model, a device that does not
    // open, a write error or Cancel.
    static bool writeCVSToDevice(QIODevice *device, QAbstractItemModel *model, bool showProgress,
                                 const QList<int> &hiddenColumns);
    static bool writeHtmlToDevice(QIODevice *device, QAbstractItemModel *model, bool showProgress,
                                  const QList<int> &hiddenColumns);
    static bool writeXmlToDevice(QIODevice *device, QAbstractItemModel *model, bool showProgress,
                                 const QList<int> &hiddenColumns);

    // An XLSX workbook with a bold blue header row; cells keep the kind of their display
    // value (text, number, date). True only when the file was saved.
    static bool writeXlsxToFile(QAbstractItemModel *model, const QString &fileName,
                                const QList<int> &hiddenColumns = QList<int>());
};
