#include "reportengine.h"
#include "core/modelexporter.h"
#include "projectfiles/safefilewriter.h"

#include "exportprogressdialog.h"
#include "exporttext.h"
#include "widgets/kit/dialoghost.h"
#include "widgets/kit/nestedloop.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QVector>

#include <memory>

static void initReportExportResources()
{
    // The template lives in this static library: register it before the first read.
    static const bool done = [] {
        Q_INIT_RESOURCE(reportexports);
        return true;
    }();
    Q_UNUSED(done)
}

namespace {

const QString kHtmlTemplate = QStringLiteral(":/scripts/filter.htm");
const QString kXmlRoot = QStringLiteral("ExportXML");

// One run of a device writer: the visible columns, the texts of the model, buffered
// writes that remember a failure, the progress window and the end of the device.
//
// With the window shown, events run between rows and the model may change under the
// export (the alarm list in a storm): the rows are followed by identity, so each row
// that was there at the start goes out once, wherever it has moved, rows that left are
// left out, and a model replaced as a whole (reset, columns changed) fails the export.
class ExportRun
{
public:
    ExportRun(QIODevice *device, QAbstractItemModel *model, bool showProgress, const QList<int> &hidden)
        : m_device(device)
        , m_model(model)
        , m_rows(model->rowCount())
    {
        const int columnCount = model->columnCount();
        for (int c = 0; c < columnCount; ++c) {
            if (!hidden.contains(c))
                m_columns.append(c);
        }
        m_lastColumn = columnCount - 1;
        m_step = qMax(1, m_rows / 100);
        // The window needs a widget application; without one the export simply runs.
        if (showProgress && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            m_dialog.reset(new ExportProgressDialog(DialogHost::mainWindow()));
            m_dialog->show();
            followRows(columnCount);
        }
    }

    ~ExportRun()
    {
        for (const QMetaObject::Connection &watch : qAsConst(m_watches))
            QObject::disconnect(watch);
    }

    ExportRun(const ExportRun &) = delete;
    ExportRun &operator=(const ExportRun &) = delete;

    bool open()
    {
        if (!m_device)
            return false;
        return m_device->open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

    const QVector<int> &columns() const { return m_columns; }
    int rows() const { return m_rows; }
    bool isLastColumn(int column) const { return column == m_lastColumn; }

    QString header(int column) const
    {
        return m_model ? m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    }

    // The column's name where other programs read it: not the header in the operator's language.
    QString columnName(int column) const
    {
        const QVariant name =
            m_model ? m_model->headerData(column, Qt::Horizontal, ModelExporter::ColumnNameRole) : QVariant();
        return name.isValid() ? name.toString() : header(column);
    }

    // The row left the model since the export started: it is not written.
    bool rowGone(int row) const { return !m_rowIndexes.isEmpty() && !m_rowIndexes.at(row).isValid(); }

    QString cell(int row, int column) const
    {
        if (!m_model)
            return QString();
        const int now = m_rowIndexes.isEmpty() ? row : m_rowIndexes.at(row).row();
        const QVariant value = m_model->index(now, column).data(Qt::DisplayRole);
        return value.isNull() ? QString() : value.toString();
    }

    // Writes the buffer and empties it; a short write marks the run as failed.
    void write(QString &buffer)
    {
        const QByteArray bytes = buffer.toUtf8();
        if (m_device->write(bytes) != bytes.size())
            m_failed = true;
        buffer.clear();
    }

    // At every step-th row: shows progress and lets pending events run. False when the
    // operator cancelled or the model went away meanwhile.
    bool progressPoint(int row)
    {
        if (!m_dialog || row % m_step != 0)
            return true;
        m_dialog->setProgressState(row, m_rows);
        // Counted as a nested loop: a teardown asked for meanwhile ends the export as
        // cancelled and runs once it has returned, not under it.
        const bool ran = NestedLoop::processEvents(m_model.data());
        return ran && !m_dialog->isCancelled() && !m_model.isNull() && !m_replaced;
    }

    // Ends a complete run: commits a save file, else flushes and closes.
    bool finish()
    {
        if (SafeFileWriter::isSafeDevice(m_device)) {
            if (m_failed) {
                SafeFileWriter::cancelDevice(m_device);
                return false;
            }
            return SafeFileWriter::commitDevice(m_device);
        }
        if (auto *file = qobject_cast<QFileDevice *>(m_device)) {
            if (!file->flush())
                m_failed = true;
        }
        m_device->close();
        return !m_failed;
    }

    // Ends a cancelled run: a save file leaves the target as it was.
    bool abandon()
    {
        if (SafeFileWriter::isSafeDevice(m_device)) {
            SafeFileWriter::cancelDevice(m_device);
            return false; // the target stays as it was
        }
        m_device->close();
        return false;
    }

private:
    void followRows(int columnCount)
    {
        if (columnCount > 0) {
            m_rowIndexes.reserve(m_rows);
            for (int r = 0; r < m_rows; ++r)
                m_rowIndexes.append(QPersistentModelIndex(m_model->index(r, 0)));
        }
        const auto replaced = [this] {
            m_replaced = true;
        };
        QAbstractItemModel *model = m_model.data();
        m_watches << QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, replaced)
                  << QObject::connect(model, &QAbstractItemModel::columnsAboutToBeInserted, replaced)
                  << QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, replaced);
    }

    QIODevice *m_device;
    QPointer<QAbstractItemModel> m_model;
    QVector<QPersistentModelIndex> m_rowIndexes;
    QList<QMetaObject::Connection> m_watches;
    bool m_replaced = false;
    QVector<int> m_columns;
    int m_rows;
    int m_lastColumn = -1;
    int m_step = 1;
    bool m_failed = false;
    std::unique_ptr<ExportProgressDialog> m_dialog;
};

} // namespace

bool ReportEngine::hasColumnsToWrite(const QAbstractItemModel *model, const QList<int> &hiddenColumns)
{
    for (int c = 0; model && c < model->columnCount(); ++c) {
        if (!hiddenColumns.contains(c))
            return true;
    }
    return false;
}

namespace {

// One entry a format: how it is written and what the save dialog offers for it. A text
// format writes to a device (a file or memory); a format that builds its own file has
// no memory form.
struct FormatWriter
{
    ReportEngine::ExportFormat format;
    bool (*toDevice)(QIODevice *, QAbstractItemModel *, bool, const QList<int> &);
    bool (*toFile)(QAbstractItemModel *, const QString &, const QList<int> &);
    const char *fileFilter;
};

const FormatWriter kFormatWriters[] = {
    {ModelExporter::Csv, &ReportEngine::writeCVSToDevice, nullptr,
     QT_TRANSLATE_NOOP("ReportEngine", "CSV File (*.csv)")},
    {ModelExporter::Html, &ReportEngine::writeHtmlToDevice, nullptr,
     QT_TRANSLATE_NOOP("ReportEngine", "HTML File (*.html)")},
    {ModelExporter::Xml, &ReportEngine::writeXmlToDevice, nullptr,
     QT_TRANSLATE_NOOP("ReportEngine", "XML File (*.xml)")},
    {ModelExporter::Xlsx, nullptr, &ReportEngine::writeXlsxToFile,
     QT_TRANSLATE_NOOP("ReportEngine", "Excell File (*.xlsx)")},
};

const FormatWriter *formatWriter(ReportEngine::ExportFormat format)
{
    for (const FormatWriter &writer : kFormatWriters) {
        if (writer.format == format)
            return &writer;
    }
    return nullptr;
}

} // namespace

QString ReportEngine::fileFilter(ExportFormat format)
{
    const FormatWriter *writer = formatWriter(format);
    return writer ? QCoreApplication::translate("ReportEngine", writer->fileFilter) : QString();
}

bool ReportEngine::exportModelTo(ExportFormat format, QAbstractItemModel *model, const QString &fileName,
                                 const QList<int> &hiddenColumns)
{
    const FormatWriter *writer = formatWriter(format);
    if (!writer || !hasColumnsToWrite(model, hiddenColumns))
        return false;
    if (writer->toFile)
        return writer->toFile(model, fileName, hiddenColumns);
    // The named file is replaced only when the writer commits a complete export.
    SafeFileWriter file(fileName);
    return writer->toDevice(file.device(), model, true, hiddenColumns);
}

QByteArray ReportEngine::exportModelTo(ExportFormat format, QAbstractItemModel *model,
                                       const QList<int> &hiddenColumns)
{
    const QByteArray exportError("Export Error");
    if (!model)
        return exportError;
    const FormatWriter *writer = formatWriter(format);
    if (!writer)
        return QByteArray();
    if (!writer->toDevice)
        return exportError;
    QBuffer buffer;
    writer->toDevice(&buffer, model, false, hiddenColumns);
    return buffer.data();
}

bool ReportEngine::writeCVSToDevice(QIODevice *device, QAbstractItemModel *model, bool showProgress,
                                    const QList<int> &hiddenColumns)
{
    if (!model)
        return false;
    ExportRun run(device, model, showProgress, hiddenColumns);
    if (!run.open())
        return false;

    const QString separator = QStringLiteral(" ; ");
    QString buffer;
    for (int c : run.columns()) {
        buffer += ExportText::csvField(run.header(c));
        if (!run.isLastColumn(c))
            buffer += separator;
    }
    buffer += QLatin1Char('\n');
    run.write(buffer);

    for (int r = 0; r < run.rows(); ++r) {
        if (run.rowGone(r))
            continue;
        for (int c : run.columns()) {
            buffer += ExportText::csvField(run.cell(r, c));
            if (!run.isLastColumn(c))
                buffer += separator;
        }
        buffer += QLatin1String(" \n");
        run.write(buffer);
        if (!run.progressPoint(r))
            return run.abandon();
    }
    return run.finish();
}

bool ReportEngine::writeHtmlToDevice(QIODevice *device, QAbstractItemModel *model, bool showProgress,
                                     const QList<int> &hiddenColumns)
{
    if (!model)
        return false;
    initReportExportResources();
    QString buffer;
    QFile templateFile(kHtmlTemplate);
    if (templateFile.open(QIODevice::ReadOnly))
        buffer = QString::fromUtf8(templateFile.readAll());

    ExportRun run(device, model, showProgress, hiddenColumns);
    if (!run.open())
        return false;

    const QString title =
        tr("Data export of %1")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    buffer += QLatin1String("<h2>") + ExportText::htmlEscaped(title) + QLatin1String("</h2> \n");
    buffer += QLatin1String("<tr> \n");
    for (int c : run.columns()) {
        buffer += QLatin1String("      <th><strong>") + ExportText::htmlEscaped(run.header(c)) +
                  QLatin1String("</strong></th> \n");
    }
    buffer += QLatin1String("</tr> \n");

    for (int r = 0; r < run.rows(); ++r) {
        if (run.rowGone(r))
            continue;
        buffer += QLatin1String("  <tr> \n");
        for (int c : run.columns()) {
            const QString text = ExportText::htmlEscaped(run.cell(r, c));
            if (c == 0)
                buffer += QLatin1String("      <td><strong>") + text + QLatin1String("</strong></td> \n");
            else
                buffer += QLatin1String("<td> ") + text + QLatin1String(" </td> \n");
        }
        buffer += QLatin1String("  </tr> \n");
        if (!run.progressPoint(r))
            return run.abandon();
        run.write(buffer);
    }

    buffer += QLatin1String("</table>\t\t\t\t\n<script language=\"javascript\" type=\"text/javascript\"> \n"
                            "//<![CDATA[\t\n    setFilterGrid(\"table1\"); \n//]]> \n</script> \n</body> \n"
                            "</html> \n");
    run.write(buffer);
    return run.finish();
}

bool ReportEngine::writeXmlToDevice(QIODevice *device, QAbstractItemModel *model, bool showProgress,
                                    const QList<int> &hiddenColumns)
{
    if (!model)
        return false;
    ExportRun run(device, model, showProgress, hiddenColumns);
    if (!run.open())
        return false;

    QVector<QString> names;
    for (int c : run.columns())
        names.append(ExportText::xmlAttributeName(run.columnName(c), c));

    QString buffer =
        QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?> \n<") + kXmlRoot + QLatin1String("> \n");
    for (int r = 0; r < run.rows(); ++r) {
        if (run.rowGone(r))
            continue;
        buffer += QLatin1String("  <Row ");
        for (int i = 0; i < run.columns().size(); ++i) {
            buffer += names.at(i) + QLatin1String(" = \"") +
                      ExportText::xmlAttributeValue(run.cell(r, run.columns().at(i))) + QLatin1String("\" ");
        }
        buffer += QLatin1String(" /> \n");
        run.write(buffer);
        if (!run.progressPoint(r))
            return run.abandon();
    }
    buffer += QLatin1String("</") + kXmlRoot + QLatin1Char('>');
    run.write(buffer);
    return run.finish();
}

QByteArray ReportEngine::generateOutput(ExportFormat format, QAbstractItemModel *model,
                                        const QList<int> &hiddenColumns)
{
    if (!model)
        return QByteArrayLiteral("Report Generation Failure");
    return exportModelTo(format, model, hiddenColumns);
}

QByteArray ReportEngine::generateAlarmLogsHtml(QAbstractItemModel *model, const QList<int> &hiddenColumns)
{
    return generateOutput(ModelExporter::Html, model, hiddenColumns);
}

QByteArray ReportEngine::generateAlarmLogsXml(QAbstractItemModel *model, const QList<int> &hiddenColumns)
{
    return generateOutput(ModelExporter::Xml, model, hiddenColumns);
}

QByteArray ReportEngine::generateTagLogsHtml(QAbstractItemModel *model)
{
    return generateOutput(ModelExporter::Html, model, {});
}

QByteArray ReportEngine::generateTagLogsXml(QAbstractItemModel *model)
{
    return generateOutput(ModelExporter::Xml, model, {});
}

QByteArray ReportEngine::generateEventLogsXml(QAbstractItemModel *model)
{
    return generateOutput(ModelExporter::Xml, model, {});
}

bool ReportEngine::generateTagLogsCSV(QAbstractItemModel *model)
{
    return model && exportModelTo(ModelExporter::Csv, model, QStringLiteral("Cyclic Logs Data"), {});
}
