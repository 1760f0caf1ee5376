/*
 * Checks what the report engine makes of a table model as CSV, HTML, XML and XLSX, both as bytes
 * in memory and as a file. Small models built here go through exportModelTo; text results are
 * compared with literals, while sheets are unpacked with the external unzip tool and searched. The
 * later tests act in the middle of an export: a zero timer set beforehand fires once the export
 * lets the event loop run, and then cancels it, asks for a teardown or changes the model. The
 * tests share one temporary folder, so their file names must stay distinct.
 */
#include "reports/exportprogressdialog.h"
#include "reports/reportengine.h"
#include "widgets/kit/nestedloop.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

using Format = ReportEngine::ExportFormat;

// Gives empty bytes both for a file that cannot be opened and for an empty one; a test that cares
// about the difference has to ask whether the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A model with a header, a child row (must not be exported) and texts that need care.
QStandardItemModel *makeAlarmModel(QObject *parent)
{
    // Owned by the parent, here the test object, so a model lives on after the test function that
    // made it unless it is deleted explicitly.
    auto *model = new QStandardItemModel(0, 3, parent);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Event Time"), QStringLiteral("Value")});
    // Stores a double and not its text, so the exporters get a real number to format and the sheet
    // can keep it as one.
    auto numberItem = [](double value) {
        auto *item = new QStandardItem;
        item->setData(value, Qt::DisplayRole);
        return item;
    };
    model->appendRow({new QStandardItem(QStringLiteral("Pump <1> & \"A\"")),
                      new QStandardItem(QStringLiteral("10:00")), numberItem(12.5)});
    // Hangs below the first cell, so it is not among the top-level rows that an export goes
    // through.
    model->item(0, 0)->appendRow(
        {new QStandardItem(QStringLiteral("child")), new QStandardItem(QStringLiteral("x")), numberItem(1)});
    // The middle item has no text at all, which covers an empty cell: an empty field between two
    // separators in CSV.
    model->appendRow({new QStandardItem(QStringLiteral("Tank")), new QStandardItem, numberItem(-3)});
    return model;
}

// A one-column model whose single cell holds the text.
QStandardItemModel *makeCellModel(const QString &text, QObject *parent)
{
    // One column means no separator in the output, so a CSV test sees just the field and the row
    // ending.
    auto *model = new QStandardItemModel(0, 1, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("H")});
    model->appendRow(new QStandardItem(text));
    return model;
}

// With -p the tool writes the entry's content to standard output and no file is unpacked. A tool
// that does not start, runs too long or ends with an error gives empty bytes, so callers' contains
// checks fail while their negated ones would pass.
QByteArray unzipEntry(const QString &archive, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    if (!unzip.waitForFinished(TestWait::Ms) || unzip.exitCode() != 0)
        return QByteArray();
    return unzip.readAllStandardOutput();
}

} // namespace

class TestModelExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void csvLayout_data();
    void csvLayout();
    void csvCellsAreSafe_data();
    void csvCellsAreSafe();
    void htmlLayout();
    void xmlLayout();
    void xmlNamesAndValues();
    void xlsxCellsKeepTheirKind();
    void xlsxEmptyModelHasHeaderOnly();
    void typedValuesGoToTheSheetOnly();
    void fileFormsWriteEveryFormat();
    void nullModelAndUnknownFormat();
    void resultWithoutColumnsWritesNoFile();
    void writeFailureIsReported_data();
    void writeFailureIsReported();
    void cancelKeepsTheOldFile();
    void teardownWaitsForTheExport();
    void listChangingDuringExport_data();
    void listChangingDuringExport();

private:
    // Created once for the whole run, not per test, and removed with the test object.
    QTemporaryDir m_dir;
    // Set in initTestCase. Without the tool the sheet tests still write their file, then skip the
    // look inside.
    bool m_haveUnzip = false;
};

void TestModelExports::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_haveUnzip = !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
}

// The expected text is exact to the blank: a data row ends with a blank before the line break, the
// header row does not. A separator goes with the visible column before it, so hiding the last
// column leaves "Name ; Event Time ; " with an open end, and hiding all of them leaves no
// separator.
void TestModelExports::csvLayout_data()
{
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("all columns") << QList<int>()
                                 << QByteArray("Name ; Event Time ; Value\n"
                                               "\"Pump <1> & \"\"A\"\"\" ; 10:00 ; 12.5 \n"
                                               "Tank ;  ; -3 \n");
    // Column 7 does not exist in the model and must be ignored.
    QTest::newRow("last hidden") << QList<int>{2, 7}
                                 << QByteArray("Name ; Event Time ; \n"
                                               "\"Pump <1> & \"\"A\"\"\" ; 10:00 ;  \n"
                                               "Tank ;  ;  \n");
    // Unsorted and with 1 given twice, so neither the order nor a repeat may matter. The header
    // and both data rows still produce their line endings.
    QTest::newRow("all hidden") << QList<int>{2, 1, 0, 1} << QByteArray("\n \n \n");
}

void TestModelExports::csvLayout()
{
    QFETCH(QList<int>, hidden);
    QFETCH(QByteArray, expected);
    QStandardItemModel *model = makeAlarmModel(this);
    QCOMPARE(ReportEngine::exportModelTo(ModelExporter::Csv, model, hidden), expected);
}

// Three treatments meet here. Text with a separator, line break or quote is put in quotes, with
// inner quotes doubled; text that starts like a formula gets a leading apostrophe; the rest goes
// out unchanged, markup signs included.
void TestModelExports::csvCellsAreSafe_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << QStringLiteral("a<b&c") << QByteArray("a<b&c");
    QTest::newRow("separator") << QStringLiteral("a ; b") << QByteArray("\"a ; b\"");
    QTest::newRow("line break") << QStringLiteral("a\nb") << QByteArray("\"a\nb\"");
    // Two inner quotes become four, and the enclosing pair makes six.
    QTest::newRow("quote") << QStringLiteral("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
    // The apostrophe keeps a spreadsheet from taking the field as a formula.
    QTest::newRow("formula") << QStringLiteral("=1+2") << QByteArray("'=1+2");
    QTest::newRow("at formula") << QStringLiteral("@SUM(A1)") << QByteArray("'@SUM(A1)");
    QTest::newRow("minus formula") << QStringLiteral("-2+3") << QByteArray("'-2+3");
    // Starts with a minus like the row above, but the whole text reads as a number, so it gets no
    // apostrophe.
    QTest::newRow("negative number") << QStringLiteral("-2.5") << QByteArray("-2.5");
    // One letter, two bytes in UTF-8. The hex escape ends at the l, which is no hex digit.
    QTest::newRow("umlaut utf8") << QStringLiteral("Öl") << QByteArray("\xc3\x96l");
}

void TestModelExports::csvCellsAreSafe()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    // Header "H" and the blank before the line break frame the field in the comparison below.
    QStandardItemModel *model = makeCellModel(text, this);
    QCOMPARE(ReportEngine::exportModelTo(ModelExporter::Csv, model, QList<int>()),
             QByteArray("H\n") + field + " \n");
}

// Checks chosen pieces and not the whole page. The pieces are exact down to blanks and line
// endings, which mix CRLF and LF, so a change of layout in the writer shows here.
void TestModelExports::htmlLayout()
{
    QStandardItemModel *model = makeAlarmModel(this);
    const QString html =
        QString::fromUtf8(ReportEngine::exportModelTo(ModelExporter::Html, model, QList<int>()));
    QVERIFY(html.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")));
    QVERIFY(html.contains(QLatin1String("function setFilterGrid(")));
    QVERIFY(
        html.contains(QLatin1String("<table id=\"table1\" class=\"mytable\" cellspacing=\"0\">\r\n<h2>")));
    QVERIFY(html.contains(QLatin1String("<tr> \n      <th><strong>Name</strong></th> \n"
                                        "      <th><strong>Event Time</strong></th> \n"
                                        "      <th><strong>Value</strong></th> \n</tr> \n")));
    // Markup signs and quotes are escaped once. The cell of column 0 is bold and has its own
    // spacing; the other cells are plain.
    QVERIFY(html.contains(
        QLatin1String("  <tr> \n      <td><strong>Pump &lt;1&gt; &amp; &quot;A&quot;</strong></td> \n"
                      "<td> 10:00 </td> \n<td> 12.5 </td> \n  </tr> \n")));
    QVERIFY(!html.contains(QLatin1String("child")));
    QVERIFY(html.endsWith(
        QLatin1String("</table>\t\t\t\t\n<script language=\"javascript\" type=\"text/javascript\"> \n"
                      "//<![CDATA[\t\n    setFilterGrid(\"table1\"); \n//]]> \n</script> \n"
                      "</body> \n</html> \n")));

    // Column 0 hidden: no data cell is bold any more.
    const QString noFirst =
        QString::fromUtf8(ReportEngine::exportModelTo(ModelExporter::Html, model, QList<int>{0}));
    QVERIFY(!noFirst.contains(QLatin1String("<td><strong>")));
    QVERIFY(noFirst.contains(QLatin1String("  <tr> \n<td> 10:00 </td> \n<td> 12.5 </td> \n  </tr> \n")));
}

// Attribute names carry the model's column number, so with column 1 hidden the names run c0 and c2
// and do not close up.
void TestModelExports::xmlLayout()
{
    QStandardItemModel *model = makeAlarmModel(this);
    const QByteArray xml = ReportEngine::exportModelTo(ModelExporter::Xml, model, QList<int>{1});
    QCOMPARE(xml,
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?> \n<ExportXML> \n"
                        "  <Row c0.Name = \"Pump &lt;1&gt; &amp; &quot;A&quot;\" c2.Value = \"12.5\"  /> \n"
                        "  <Row c0.Name = \"Tank\" c2.Value = \"-3\"  /> \n"
                        "</ExportXML>"));

    // With both columns hidden the memory form still returns a well-formed empty root element,
    // whereas the file form refuses such an export, as resultWithoutColumnsWritesNoFile checks.
    QStandardItemModel empty(0, 2);
    QCOMPARE(ReportEngine::exportModelTo(ModelExporter::Xml, &empty, QList<int>{0, 1}),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?> \n<ExportXML> \n</ExportXML>"));
}

// Headers reduce to distinct, valid names; any cell text survives a round trip.
void TestModelExports::xmlNamesAndValues()
{
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("Sıcaklık Değeri"), QStringLiteral(" A-B "),
                                     QStringLiteral("A B"), QStringLiteral("tab\there")});
    // The literal is split because the e of "end" is a hex digit and would otherwise become part
    // of the \x01 escape.
    const QString tricky = QStringLiteral("line1\nline2\t<x> & \"q\" \x01") + QStringLiteral("end");
    model.appendRow({new QStandardItem(tricky), new QStandardItem(QStringLiteral("1")),
                     new QStandardItem(QStringLiteral("2")), new QStandardItem(QStringLiteral("3"))});

    // Reading the output back with an XML parser tests that it is well formed, not just that it
    // has the expected text.
    QDomDocument doc;
    QString error;
    QVERIFY2(doc.setContent(ReportEngine::exportModelTo(ModelExporter::Xml, &model, QList<int>()), &error),
             qPrintable(error));
    const QDomElement row = doc.documentElement().firstChildElement(QStringLiteral("Row"));
    // The blank and the dotless letters are dropped and the accented g becomes a plain one. In the
    // value, character 1 is gone because XML 1.0 does not allow it; the line break and tab return
    // intact, which takes character references, since a parser turns raw ones in attributes into
    // blanks.
    QCOMPARE(row.attribute(QStringLiteral("c0.ScaklkDegeri")),
             QStringLiteral("line1\nline2\t<x> & \"q\" end"));
    // " A-B " and "A B" both reduce to AB; the column number in front keeps the two attributes
    // apart.
    QCOMPARE(row.attribute(QStringLiteral("c1.AB")), QStringLiteral("1"));
    QCOMPARE(row.attribute(QStringLiteral("c2.AB")), QStringLiteral("2"));
    QCOMPARE(row.attribute(QStringLiteral("c3.tabhere")), QStringLiteral("3"));
}

// Unlike CSV and XML, the sheet closes the gap of a hidden column: with column 1 left out, Value
// moves from C to B. Rows count from 1 with the header first, so the two data rows are 2 and 3.
void TestModelExports::xlsxCellsKeepTheirKind()
{
    QStandardItemModel *model = makeAlarmModel(this);
    model->setItem(1, 1, new QStandardItem(QStringLiteral("=HYPERLINK(\"x\")")));
    const QString path = m_dir.filePath(QStringLiteral("cells.xlsx"));
    QVERIFY(ReportEngine::writeXlsxToFile(model, path, QList<int>{1}));
    // A workbook is a zip archive, and those begin with these two letters; this much can be
    // checked without the tool.
    QVERIFY(readFile(path).startsWith("PK"));
    if (!m_haveUnzip)
        QSKIP("unzip is not installed: only the zip signature was checked");

    const QString sheet = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString strings = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
    const QString styles = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/styles.xml")));
    QVERIFY(!sheet.isEmpty());
    // Header row in its own style; numbers as numbers; texts as shared strings; no formula.
    QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A1\" s=\"[1-9]\" t=\"s\">"))));
    QVERIFY(sheet.contains(QLatin1String("<c r=\"B2\"><v>12.5</v></c>")));
    QVERIFY(sheet.contains(QLatin1String("<c r=\"B3\"><v>-3</v></c>")));
    QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A2\" t=\"s\">"))));
    QVERIFY(!sheet.contains(QLatin1String("<f>")));
    // Two visible columns fill A and B, so a cell in C would mean that the hidden column left a
    // gap or was written.
    QVERIFY(!sheet.contains(QLatin1String("r=\"C")));
    // Row 4 would be the child row exported by mistake.
    QVERIFY(!sheet.contains(QLatin1String("<row r=\"4\"")));
    QVERIFY(strings.contains(QLatin1String("Pump &lt;1&gt; &amp; \"A\"")));
    QVERIFY(!strings.contains(QLatin1String("child")));
    // Hiding a column takes its header out of the file as well, including the table of shared
    // strings.
    QVERIFY(!strings.contains(QLatin1String("Event Time")));
    QVERIFY(styles.contains(QLatin1String("<b/>")));
    QVERIFY(styles.contains(QLatin1String("<sz val=\"12\"/>")));
    QVERIFY(styles.contains(QLatin1String("FF0000FF")));
}

// A report cell shows the server's text and carries its value: the sheet gets numbers and
// date-times with a format; CSV keeps the text.
void TestModelExports::typedValuesGoToTheSheetOnly()
{
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Tag"), QStringLiteral("Value")});
    // Gives a cell two faces, the text it shows and the typed value under CellValueRole. The text
    // export uses the first and the sheet the second.
    const auto cell = [&model](int column, const QString &text, const QVariant &value) {
        auto *item = new QStandardItem(text);
        item->setData(value, ReportEngine::CellValueRole);
        model.setItem(0, column, item);
    };
    cell(0, QStringLiteral("05.03.2024 10:30:00"), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    cell(1, QStringLiteral("Pump"), QStringLiteral("Pump"));
    // Text and value differ on purpose: CSV must keep the trailing zero, while the sheet gets the
    // plain number 12.5.
    cell(2, QStringLiteral("12.50"), 12.5);

    const QByteArray csv = ReportEngine::exportModelTo(ModelExporter::Csv, &model, QList<int>());
    // Date, tag and number all appear exactly as shown, with no conversion from the typed values.
    QVERIFY(csv.contains("05.03.2024 10:30:00 ; Pump ; 12.50 \n"));

    const QString path = m_dir.filePath(QStringLiteral("typed.xlsx"));
    QVERIFY(ReportEngine::writeXlsxToFile(&model, path));
    if (!m_haveUnzip)
        QSKIP("unzip is not installed");
    const QString sheet = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString styles = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/styles.xml")));
    // 5 March 2024 10:30 is day 45356 and 0.4375 of a day since 30 December 1899.
    QVERIFY2(
        sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A2\" s=\"[1-9]\"><v>45356.4375</v></c>"))),
        qPrintable(sheet));
    QVERIFY(sheet.contains(QLatin1String("<c r=\"C2\"><v>12.5</v></c>")));
    // A value that is itself a string stays a shared string, without a style of its own.
    QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B2\" t=\"s\">"))));
    // The cell holds a bare day count, so this number format is what makes a spreadsheet show it
    // as a date and time.
    QVERIFY(styles.contains(QLatin1String("yyyy-mm-dd hh:mm:ss")));
}

// No rows is not the same as no columns: with headers known the export succeeds and writes row 1
// alone.
void TestModelExports::xlsxEmptyModelHasHeaderOnly()
{
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    const QString path = m_dir.filePath(QStringLiteral("empty.xlsx"));
    QVERIFY(ReportEngine::exportModelTo(ModelExporter::Xlsx, &model, path, QList<int>()));
    if (!m_haveUnzip)
        QSKIP("unzip is not installed");
    const QString sheet = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY(sheet.contains(QLatin1String("<row r=\"1\"")));
    QVERIFY(!sheet.contains(QLatin1String("<row r=\"2\"")));
}

// The file form runs with its progress window and writes what the memory form gives.
void TestModelExports::fileFormsWriteEveryFormat()
{
    QStandardItemModel *model = makeAlarmModel(this);
    for (Format format : {ModelExporter::Csv, ModelExporter::Xml}) {
        // The format number in the name keeps the two files apart in the shared folder.
        const QString path = m_dir.filePath(QStringLiteral("file%1").arg(int(format)));
        QVERIFY(ReportEngine::exportModelTo(format, model, path, QList<int>{2}));
        // Byte for byte, so the file may gain no byte order mark and no changed line endings over
        // the memory form.
        QCOMPARE(readFile(path), ReportEngine::exportModelTo(format, model, QList<int>{2}));
    }
    const QString html = m_dir.filePath(QStringLiteral("file.html"));
    QVERIFY(ReportEngine::exportModelTo(ModelExporter::Html, model, html, QList<int>()));
    // The closing tag is the last thing written, so finding it at the end shows that the file is
    // complete.
    QVERIFY(readFile(html).endsWith("</html> \n"));
}

// The two forms report failure differently: the file form returns false, the memory form returns
// the text "Export Error" as its content. Numbers 0 to 3 are the known formats and 4 lies just
// past them.
void TestModelExports::nullModelAndUnknownFormat()
{
    const QString path = m_dir.filePath(QStringLiteral("never"));
    QStandardItemModel *model = makeAlarmModel(this);
    for (int format = 0; format <= 3; ++format) {
        QVERIFY(!ReportEngine::exportModelTo(Format(format), nullptr, path, QList<int>()));
        QCOMPARE(ReportEngine::exportModelTo(Format(format), nullptr, QList<int>()),
                 QByteArray("Export Error"));
    }
    QVERIFY(!ReportEngine::exportModelTo(Format(4), model, path, QList<int>()));
    QVERIFY(!QFile::exists(path));
    // XLSX has no memory form, so even a good model gets the error text; the unknown format below
    // gives empty bytes instead.
    QCOMPARE(ReportEngine::exportModelTo(ModelExporter::Xlsx, model, QList<int>()),
             QByteArray("Export Error"));
    QCOMPARE(ReportEngine::exportModelTo(Format(4), model, QList<int>()), QByteArray());
}

// An answer with no rows knows no columns: its export writes no file (a file
// without a header row), and the caller says so; so does one whose every column is hidden.
void TestModelExports::resultWithoutColumnsWritesNoFile()
{
    // Has neither rows nor columns, as a fresh item model does.
    QStandardItemModel noColumns;
    QStandardItemModel *model = makeAlarmModel(this);
    // Becomes 0, 1, 2 for the alarm model, which leaves nothing visible although the model has
    // rows.
    QList<int> everyColumn;
    for (int c = 0; c < model->columnCount(); ++c)
        everyColumn << c;
    for (int format = 0; format <= 3; ++format) {
        const QString path = m_dir.filePath(QStringLiteral("nothing%1").arg(format));
        QVERIFY(!ReportEngine::exportModelTo(Format(format), &noColumns, path, QList<int>()));
        QVERIFY(!ReportEngine::exportModelTo(Format(format), model, path, everyColumn));
        // Neither refused export may leave an empty file behind.
        QVERIFY(!QFile::exists(path));
    }
}

// Four formats times three places make twelve rows, each named after both so that a failure tells
// the combination.
void TestModelExports::writeFailureIsReported_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("place");
    for (int format = 0; format <= 3; ++format) {
        for (const char *place : {"missing folder", "file as folder", "read-only folder"}) {
            QTest::addRow("%d %s", format, place) << format << QString::fromLatin1(place);
        }
    }
}

// Turns the name of a place into a path that cannot be written, then expects a false result and no
// file. Each branch breaks a different step: the folder is absent, a parent is a plain file, or
// the folder refuses new entries.
void TestModelExports::writeFailureIsReported()
{
    QFETCH(int, format);
    QFETCH(QString, place);
    QString path;
    if (place == QLatin1String("missing folder")) {
        // The export is not expected to create missing parent folders.
        path = m_dir.filePath(QStringLiteral("no/such/folder/out"));
    } else if (place == QLatin1String("file as folder")) {
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        path = blocker + QStringLiteral("/out");
    } else if (geteuid() == 0) {
        // Permissions do not stop root; the process file system refuses new files to anyone.
        path = QStringLiteral("/proc/tessavane_export_out");
    } else {
        const QString folder = m_dir.filePath(QStringLiteral("readonly"));
        // Also succeeds when the folder is already there, as it is from the second format on.
        QVERIFY(QDir().mkpath(folder));
        // Read and enter without write: the path can be looked up, but no file can be created in
        // it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        path = folder + QStringLiteral("/out");
    }
    QStandardItemModel *model = makeAlarmModel(this);
    QVERIFY(!ReportEngine::exportModelTo(Format(format), model, path, QList<int>()));
    QVERIFY(!QFile::exists(path));
}

// Cancel in the progress window fails the export and leaves the earlier file as it was.
void TestModelExports::cancelKeepsTheOldFile()
{
    const QString path = m_dir.filePath(QStringLiteral("cancel.csv"));
    {
        // The block closes the file, so the old content is on disk before the export starts.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QStandardItemModel *model = makeAlarmModel(this);
    bool clicked = false;
    // Nothing in this function runs an event loop before the export does, so the timer fires while
    // the progress window is up. The window belongs to the export, so it has to be found among the
    // top-level widgets.
    QTimer::singleShot(0, this, [&clicked] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<ExportProgressDialog *>(widget)) {
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_cancel")),
                                  Qt::LeftButton);
                clicked = true;
            }
        }
    });
    QVERIFY(!ReportEngine::exportModelTo(ModelExporter::Csv, model, path, QList<int>()));
    // Without this the test could pass on an export that failed for some other reason.
    QVERIFY(clicked);
    QCOMPARE(readFile(path), QByteArray("old"));
}

// The export lets the event loop run between rows. A teardown asked for then (the report
// window's project unloaded, say) ends the export as cancelled and runs once it has
// returned, instead of freeing its model under it.
void TestModelExports::teardownWaitsForTheExport()
{
    const QString path = m_dir.filePath(QStringLiteral("teardown.csv"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Turns null when the model is deleted, which lets the test tell that the teardown really
    // freed it.
    QPointer<QStandardItemModel> model = makeAlarmModel(this);
    bool exporting = false;
    bool ran = false;
    bool ranDuringExport = false;
    QTimer::singleShot(0, this, [&] {
        // Called from inside the export's event loop. The job is handed over and not run on the
        // spot, because it deletes the model that the export is still reading.
        NestedLoop::tearDown(this, [&] {
            ran = true;
            // Copies the flag at the moment the job runs; true would mean that the model was freed
            // under the export.
            ranDuringExport = exporting;
            delete model;
        });
    });
    exporting = true;
    // False although nobody pressed cancel: the pending teardown ends the export early.
    QVERIFY(!ReportEngine::exportModelTo(ModelExporter::Csv, model, path, QList<int>()));
    exporting = false;
    // The job may need another turn of the event loop after the export has returned, so this waits
    // for it.
    QTRY_VERIFY(ran);
    QVERIFY(!ranDuringExport);
    QVERIFY(model.isNull());
    QCOMPARE(readFile(path), QByteArray("old"));
}

// The export lets events run between rows, and a live list (the alarm list in a storm)
// changes meanwhile: each row still goes out once, whole, wherever it moved, rows that
// left the list are left out, and a list replaced as a whole ends the export as failed.
void TestModelExports::listChangingDuringExport_data()
{
    // The format travels as a number because it also picks the pattern that reads the file back.
    // XLSX is absent from the rows, as those patterns read plain text.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("change");
    for (const Format format : {ModelExporter::Csv, ModelExporter::Html, ModelExporter::Xml}) {
        for (const char *change : {"remove", "sort", "insert", "reset"}) {
            QTest::addRow("%s %d", change, int(format)) << int(format) << QString::fromLatin1(change);
        }
    }
}

// Exports 200 named rows, changes the model once on the way and compares the names found in the
// file with those put in. The outcome depends on the change: 140 rows after the removal, 200 after
// sorting or inserting, and no file after a reset.
void TestModelExports::listChangingDuringExport()
{
    QFETCH(int, format);
    QFETCH(QString, change);
    constexpr int Rows = 200;
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    QSet<QString> names;
    for (int r = 0; r < Rows; ++r) {
        // Padded to three digits, "row 000" to "row 199", so sorting as text is the same as
        // sorting by number and each name is unique.
        const QString name = QStringLiteral("row %1").arg(r, 3, 10, QLatin1Char('0'));
        names.insert(name);
        model.appendRow({new QStandardItem(name), new QStandardItem(QString::number(r))});
    }
    // At the first progress point, after row 0 went out.
    QTimer::singleShot(0, this, [&model, change] {
        // The removal takes rows 10 to 69, none of them written yet. Sorting downwards sends the
        // written row 0 to the end, where it could go out twice. The insertion puts 30 blank rows
        // on top, shifting the rest by 30.
        if (change == QLatin1String("remove"))
            model.removeRows(10, 60);
        else if (change == QLatin1String("sort"))
            model.sort(0, Qt::DescendingOrder);
        else if (change == QLatin1String("insert"))
            model.insertRows(0, 30);
        else
            model.clear();
    });
    const QString path = m_dir.filePath(QStringLiteral("live-%1-%2").arg(change).arg(format));
    const bool written = ReportEngine::exportModelTo(Format(format), &model, path, QList<int>());
    if (change == QLatin1String("reset")) {
        QVERIFY(!written);
        // The failed export must not leave the rows it had already written as a partial file.
        QVERIFY(!QFile::exists(path));
        return;
    }
    QVERIFY(written);
    // The first column of every data row, as the format writes it.
    const QString text = QString::fromUtf8(readFile(path));
    // Indexed by the format number, so the order must be CSV, HTML, XML. Header cells do not
    // match: the CSV header line has no blank before its line break, the HTML header uses th and
    // not td, and the XML pattern needs a Row element.
    static const QRegularExpression firstCells[] = {
        QRegularExpression(QStringLiteral("^(.*?) ; .* \\n"), QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("<td><strong>(.*?)</strong></td>")),
        QRegularExpression(QStringLiteral("<Row c0.Name = \"(.*?)\"")),
    };
    QStringList rows;
    for (auto it = firstCells[format].globalMatch(text); it.hasNext();)
        rows << it.next().captured(1);
    QSet<QString> unique(rows.begin(), rows.end());
    QCOMPARE(unique.size(), rows.size()); // no row twice
    // What remains after taking away the known names is foreign, such as an inserted blank row.
    // The subtraction changes the set, so the size comparison has to come first.
    QVERIFY2(unique.subtract(names).isEmpty(), "only rows of the list, none blank");
    // Counts the rows lost: 200 - 60 = 140 after the removal, otherwise the full 200, since the 30
    // inserted rows do not go out.
    QCOMPARE(rows.size(), change == QLatin1String("remove") ? Rows - 60 : Rows);
}

QTEST_MAIN(TestModelExports)
#include "tst_modelexports.moc"
