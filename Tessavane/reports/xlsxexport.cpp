// The XLSX writer of ReportEngine, on libxlsxwriter.
#include "projectfiles/safefilewriter.h"
#include "reportengine.h"

#include "widgets/kit/numericsort.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>

#include <xlsxwriter.h>

namespace {

// Excel keeps at most this many characters in one cell.
constexpr int kMaxCellText = 32767;
// Before this day the spreadsheet's day numbers are off by one (its 1900 leap-year quirk).
const QDate kFirstSerialDate(1900, 3, 1);

struct SheetFormats
{
    lxw_format *date = nullptr;
    lxw_format *dateTime = nullptr;
    lxw_format *time = nullptr;
};

double daySerial(const QDate &date)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

double dayFraction(const QTime &time)
{
    return time.msecsSinceStartOfDay() / 86400000.0;
}

lxw_error writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, QString text, lxw_format *format)
{
    if (text.size() > kMaxCellText) {
        text.truncate(kMaxCellText);
        if (text.at(text.size() - 1).isHighSurrogate())
            text.chop(1);
    }
    return worksheet_write_string(sheet, row, col, text.toUtf8().constData(), format);
}

// One cell with the kind of its value: numbers, truth values and dates stay what they are,
// everything else goes in as text (never as a formula). A null value leaves the cell blank.
lxw_error writeValue(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QVariant &value,
                     lxw_format *format, const SheetFormats &formats)
{
    if (value.isNull())
        return LXW_NO_ERROR;
    const int type = value.userType();
    if (type == QMetaType::Bool)
        return worksheet_write_boolean(sheet, row, col, value.toBool(), format);
    if (NumericSort::isNumberType(type)) {
        const double number = value.toDouble();
        if (qIsFinite(number))
            return worksheet_write_number(sheet, row, col, number, format);
    } else if (type == QMetaType::QDate && value.toDate() >= kFirstSerialDate) {
        return worksheet_write_number(sheet, row, col, daySerial(value.toDate()), formats.date);
    } else if (type == QMetaType::QDateTime && value.toDateTime().date() >= kFirstSerialDate) {
        const QDateTime dateTime = value.toDateTime();
        return worksheet_write_number(
            sheet, row, col, daySerial(dateTime.date()) + dayFraction(dateTime.time()), formats.dateTime);
    } else if (type == QMetaType::QTime) {
        return worksheet_write_number(sheet, row, col, dayFraction(value.toTime()), formats.time);
    }
    return writeText(sheet, row, col, value.toString(), format);
}

lxw_format *numberFormat(lxw_workbook *workbook, const char *pattern)
{
    lxw_format *format = workbook_add_format(workbook);
    format_set_num_format(format, pattern);
    return format;
}

// Builds the workbook into a file of its own; false when a cell or the save fails.
bool buildWorkbook(QAbstractItemModel *model, const QVector<int> &columns, const QByteArray &path)
{
    lxw_workbook *workbook = workbook_new(path.constData());
    if (!workbook)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_font_color(header, 0x0000FF);
    format_set_font_size(header, 12);
    SheetFormats formats;
    formats.date = numberFormat(workbook, "yyyy-mm-dd");
    formats.dateTime = numberFormat(workbook, "yyyy-mm-dd hh:mm:ss");
    formats.time = numberFormat(workbook, "hh:mm:ss");

    bool cellsWritten = sheet != nullptr;
    for (int i = 0; cellsWritten && i < columns.size(); ++i) {
        QVariant value = model->headerData(columns.at(i), Qt::Horizontal, ReportEngine::CellValueRole);
        if (!value.isValid())
            value = model->headerData(columns.at(i), Qt::Horizontal, Qt::DisplayRole);
        cellsWritten =
            writeValue(sheet, 0, static_cast<lxw_col_t>(i), value, header, formats) == LXW_NO_ERROR;
    }
    const int rows = model->rowCount();
    for (int r = 0; cellsWritten && r < rows; ++r) {
        for (int i = 0; cellsWritten && i < columns.size(); ++i) {
            const QModelIndex index = model->index(r, columns.at(i));
            QVariant value = index.data(ReportEngine::CellValueRole);
            if (!value.isValid())
                value = index.data(Qt::DisplayRole);
            cellsWritten = writeValue(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(i), value,
                                      nullptr, formats) == LXW_NO_ERROR;
        }
    }
    // Closing also frees the workbook, so it runs even after a failed cell.
    const lxw_error saved = workbook_close(workbook);
    return cellsWritten && saved == LXW_NO_ERROR;
}

} // namespace

bool ReportEngine::writeXlsxToFile(QAbstractItemModel *model, const QString &fileName,
                                   const QList<int> &hiddenColumns)
{
    if (!hasColumnsToWrite(model, hiddenColumns))
        return false;
    QVector<int> columns;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!hiddenColumns.contains(c))
            columns.append(c);
    }
    // A sheet too small for the model would silently lose data.
    if (model->rowCount() + 1 > LXW_ROW_MAX || columns.size() > LXW_COL_MAX)
        return false;

    // The library writes to a path of its own; the finished workbook is then copied
    // into place, so a failed export never leaves a broken file under the name.
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    const QString built = work.filePath(QStringLiteral("export.xlsx"));
    if (!buildWorkbook(model, columns, QFile::encodeName(built)))
        return false;

    QString error;
    if (!SafeFileWriter::copyFile(built, fileName, &error)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}
