/*
 * Tests a table item end to end through its fixture: each test fills a record of rows, lets
 * build() turn it into an item with a QTableWidget inside, and then compares what the cells show.
 * Cell texts are plain text, tag references such as ${31}, or formulas starting with "=", and an
 * update pass brings them up to the current tag values. Tests that need other spans, widths or
 * styles change the record before build(). Tag values are set through static functions of the
 * shared environment, so they are not tied to one test's fixture.
 */
#include "support/paintedarea.h"
#include "tabletestenv.h"

#include "charts/table/cell.h"
#include "reports/reportexporter.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QPaintEvent>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

class TstTableItem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyRecordGetsThreeByThree();
    void construction();
    void columnWidths_data();
    void columnWidths();
    void unevenRows();
    void refreshFollowsTags();
    void refreshRepaintsOnlyChangedCells();
    void copyText();
    void exportFiles();
    void cellRoles();
    void cellStreamRoundTrip();
    void styleSheet();

private:
    // Made once in initTestCase() and kept until the test object goes, so that it outlives the
    // fixtures, which are locals of the test functions.
    std::unique_ptr<tvtest::TagTestEnv> m_env;
};

void TstTableItem::initTestCase()
{
    m_env = std::make_unique<tvtest::TagTestEnv>();
    // The table export goes through the export library, registered as the program does.
    registerReportExports();
}

void TstTableItem::emptyRecordGetsThreeByThree()
{
    // The item does not only show a default grid: the three rows of three empty cells are written
    // into the record itself, which is why the record is checked along with the counts.
    TableFixture table({});
    TableItem *item = table.build();
    QCOMPARE(item->rowCount(), 3);
    QCOMPARE(item->columnCount(), 3);
    QCOMPARE(table.data().rows.size(), 3);
    for (const auto &row : table.data().rows) {
        QCOMPARE(row.size(), 3);
        QVERIFY(row.first().text.isEmpty());
    }
    QCOMPARE(table.shown(1, 1), QString());
}

void TstTableItem::construction()
{
    TableFixture table({{"a", "b"}, {"c", "d"}}, 240, 120);
    table.data().rows[0][0].rowSpan = 2;
    TableItem *item = table.build();
    QCOMPARE(item->type(), 65547);
    QCOMPARE(item->scadaItemType(), SCADA_ITEM_TABLE);
    QCOMPARE(item->boundingRect(), QRectF(0, 0, 240, 120));
    // The qualified call reads the value that QGraphicsItem itself stores under the key, whatever
    // the item class declares under the same name.
    QCOMPARE(item->QGraphicsItem::data(259).toULongLong(), 77ull);
    QTableWidget *w = item->tableWidget();
    QCOMPARE(w->rowSpan(0, 0), 2);
    QCOMPARE(w->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(w->horizontalHeader()->isHidden());
    QVERIFY(w->verticalHeader()->isHidden());
    QVERIFY(dynamic_cast<Cell *>(w->item(1, 1)));
    QCOMPARE(w->item(1, 1)->data(Qt::ForegroundRole).value<QColor>(), QColor("#1F272E"));
    // The number needs more than 32 bits. Were the id narrowed on its way through key 0,
    // 0x34567890 would come back instead.
    item->setData(0, QVariant(quint64(0x1234567890ull)));
    QCOMPARE(item->scadaItemGroupID(), quint64(0x1234567890ull));
}

void TstTableItem::columnWidths_data()
{
    QTest::addColumn<QList<double>>("fractions");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("one per column") << QList<double>{0.1, 0.2, 0.3, 0.25, 0.15}
                                    << QList<int>{50, 100, 150, 125, 75};
    // Seven fractions for five columns: the first five give 250 and four times 50, and the last
    // two have no column to go to.
    QTest::newRow("more than columns")
        << QList<double>{0.5, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1} << QList<int>{250, 50, 50, 50, 50};
    // 0.3333 of 500 is 166.65. The width is cut to 166, where rounding would give 167. Only the
    // first column is compared in this row.
    QTest::newRow("cut toward zero") << QList<double>{0.3333} << QList<int>{166};
}

void TstTableItem::columnWidths()
{
    QFETCH(QList<double>, fractions);
    QFETCH(QList<int>, widths);
    TableFixture table({{"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "10"}}, 500, 80);
    table.data().TableWidth = 500;
    table.data().columnWidths = fractions;
    TableItem *item = table.build();
    for (int c = 0; c < qMin(widths.size(), 4); ++c) // the last section stretches
        QCOMPARE(item->tableWidget()->columnWidth(c), widths.at(c));
}

void TstTableItem::unevenRows()
{
    // Short rows get default cells, surplus cells are ignored.
    TableFixture table({{"a", "b", "c"}, {"d"}, {"e", "f", "g", "h"}});
    TableItem *item = table.build();
    QCOMPARE(item->columnCount(), 3);
    QCOMPARE(table.shown(1, 0), QStringLiteral("d"));
    QCOMPARE(table.shown(1, 2), QString());
    QCOMPARE(table.shown(2, 2), QStringLiteral("g"));
    // Nothing is compared afterwards. The call just has to get through rows of one and four cells
    // in a table of three columns.
    item->readTagValues();
}

void TstTableItem::refreshFollowsTags()
{
    tvtest::TagTestEnv::setDouble(31, 4);
    // The list type is spelled out so that the braces make one row with two cells.
    TableFixture table(QList<QStringList>{{"=${31}*2", "${31}"}});
    TableItem *item = table.build();
    item->scadaobj_update();
    // ValueRole holds the evaluated result, 4 * 2 = 8. After the tag changes to 10, the next pass
    // has to make it 20.
    QCOMPARE(item->tableWidget()->item(0, 0)->data(Cell::ValueRole).toInt(), 8);
    QCOMPARE(item->getItemTextWithTagValues(0, 1, Qt::DisplayRole), QStringLiteral("4"));
    tvtest::TagTestEnv::setDouble(31, 10);
    item->scadaobj_update();
    QCOMPARE(item->tableWidget()->item(0, 0)->data(Cell::ValueRole).toInt(), 20);
    QCOMPARE(table.shown(0, 1), QStringLiteral("10"));
    // A row or column outside the table, negative or past the end, gives an empty string.
    QCOMPARE(item->getItemText(-1, 0, Qt::DisplayRole), QString());
    QCOMPARE(item->getItemText(5, 5, Qt::DisplayRole), QString());
}

namespace {

using tvtest::PaintedArea;

// Handling one event can post others, such as the paint that follows an update request. Several
// passes let these run out before paints are counted or a counter is attached.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

void TstTableItem::refreshRepaintsOnlyChangedCells()
{
    // The table drawn on a page: a pass in which no cell changed renders
    // nothing, a changed cell renders that cell alone.
    tvtest::TagTestEnv::setDouble(32, 1);
    TableFixture table({{"${32}", "b", "=${32}*3"}, {"d", "e", "f"}}, 300, 120);
    TableItem *item = table.build();
    QGraphicsScene scene;
    scene.addItem(item);
    // A scene deletes the items it still holds. The guard is declared after the scene, so it runs
    // before the scene is destroyed, also when a failed check returns early.
    const auto detach = qScopeGuard([&] { scene.removeItem(item); });
    QGraphicsView view(&scene);
    view.resize(340, 160);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    item->scadaobj_update();
    settle();

    QTableWidget *widget = item->tableWidget();
    // Counting starts only here, after the first update pass and the paints of showing the view
    // have run, so neither is counted.
    PaintedArea painted(widget->viewport());
    for (int i = 0; i < 5; ++i) {
        item->scadaobj_update();
        settle();
    }
    QCOMPARE(painted.paints, 0);

    // Going from 1 to 2 changes two cells of the first row: column 0 to 2 and column 2 to 3 * 2 =
    // 6. Column 1 between them and the whole second row stay as they are.
    tvtest::TagTestEnv::setDouble(32, 2);
    item->scadaobj_update();
    settle();
    QCOMPARE(table.shown(0, 0), QStringLiteral("2"));
    QCOMPARE(table.shown(0, 2), QStringLiteral("6"));
    QVERIFY(painted.paints > 0);
    // The two cells may be joined into the rectangle around them, with the
    // pixel or two the view adds to an exposed rectangle, no more.
    const QRect around =
        (widget->visualItemRect(widget->item(0, 0)) | widget->visualItemRect(widget->item(0, 2)))
            .adjusted(-2, -2, 2, 2);
    // The joined rectangle also covers the unchanged cell between the two, so the allowance is
    // about one row. Painting the second row as well would exceed it.
    const qint64 cells = qint64(around.width()) * around.height();
    QVERIFY2(
        painted.area <= cells,
        qPrintable(QStringLiteral("%1 px rendered for cells within %2 px").arg(painted.area).arg(cells)));

    // The changed cells are painted with whatever else the pass changed on
    // the page, in one paint of the view.
    auto *other = scene.addRect(0, 130, 20, 20, Qt::NoPen, Qt::red);
    // The paint for the newly added rectangle has to be over before the page counter is attached,
    // or it would be counted too.
    settle();
    PaintedArea page(view.viewport());
    tvtest::TagTestEnv::setDouble(32, 3);
    item->scadaobj_update();
    // Changed before the event loop runs again, so that this change and the cells' wait for the
    // same paint. Settling in between would allow two.
    other->setBrush(Qt::blue);
    settle();
    QCOMPARE(table.shown(0, 0), QStringLiteral("3"));
    QCOMPARE(page.paints, 1);
}

void TstTableItem::copyText()
{
    TableFixture table({{"a", "b"}, {"c", "=1+1"}});
    TableItem *item = table.build();
    // Each cell is followed by a tab, the last of a row too, and each row by a line feed. Formulas
    // are copied as their result, so =1+1 becomes 2.
    QCOMPARE(item->tableDataText(), QStringLiteral("a\tb\t\nc\t2\t\n"));
}

void TstTableItem::exportFiles()
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const QString first = TableItem::exportFilePath();
    // The two names have to differ after a wait of only two milliseconds.
    QTest::qWait(2);
    const QString second = TableItem::exportFilePath();
    // Put back before the first check, because a failed check returns from the function and would
    // leave the changed HOME to later tests.
    qputenv("HOME", oldHome);
    // Nothing has been exported yet, so it is asking for a path that creates the folder.
    QVERIFY(QFileInfo(home.path() + "/DataExport").isDir());
    QVERIFY(QFileInfo(first).fileName().startsWith("tabledata_"));
    QVERIFY(first.endsWith(".xlsx"));
    QVERIFY(first != second);

    TableFixture table(QList<QStringList>{{"a", "=2*21"}});
    TableItem *item = table.build();
    QVERIFY(item->exportTableData(first));
    QVERIFY(QFileInfo(first).size() > 0);
    QVERIFY(!item->exportTableData(home.path() + "/missing/folder/t.xlsx"));
}

void TstTableItem::cellRoles()
{
    TableFixture table(QList<QStringList>{{"=2*3", "/=1+1"}});
    TableItem *item = table.build();
    QTableWidgetItem *cell = item->tableWidget()->item(0, 0);
    // The edit role keeps the formula as typed, while the display and tooltip roles give its
    // result.
    QCOMPARE(cell->data(Qt::EditRole).toString(), QStringLiteral("=2*3"));
    QCOMPARE(cell->data(Qt::DisplayRole).toString(), QStringLiteral("6"));
    QCOMPARE(cell->data(Qt::ToolTipRole).toString(), QStringLiteral("6"));
    // Setting the display role replaces the formula, not just the shown text: the edit role then
    // returns =4/2 and the cell shows 2.
    cell->setData(Qt::DisplayRole, QStringLiteral("=4/2"));
    QCOMPARE(cell->data(Qt::EditRole).toString(), QStringLiteral("=4/2"));
    QCOMPARE(table.shown(0, 0), QStringLiteral("2"));
    // A leading slash marks literal text. It is dropped, and the rest is shown without being
    // evaluated.
    QCOMPARE(table.shown(0, 1), QStringLiteral("=1+1"));
    QCOMPARE(item->calculatedCellData(QStringLiteral("/=x"), 0, 0), QStringLiteral("=x"));

    Cell loose(item); // in no table: no row or column to evaluate
    loose.setData(Qt::EditRole, QStringLiteral("=1+1"));
    QCOMPARE(loose.data(Qt::DisplayRole).toString(), QString());
    // clone() hands over a new item that belongs to no table, so the pointer here has to delete
    // it.
    std::unique_ptr<QTableWidgetItem> copy(cell->clone());
    QCOMPARE(copy->data(Qt::EditRole).toString(), QStringLiteral("=4/2"));
    QCOMPARE(static_cast<Cell *>(copy.get())->tableItem(), item);
}

void TstTableItem::cellStreamRoundTrip()
{
    TableFixture table({{"x"}});
    TableItem *item = table.build();
    Cell cell(item);
    cell.setData(Qt::EditRole, QStringLiteral("=A1"));
    // Set by hand and not computed from the formula, so reading 42 back shows that the value
    // itself went through the stream.
    cell.setData(Cell::ValueRole, 42);
    cell.setData(Qt::TextAlignmentRole, int(Qt::AlignRight));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << cell;
    }
    Cell back(item);
    QDataStream in(bytes);
    in >> back;
    QCOMPARE(back.data(Qt::EditRole).toString(), QStringLiteral("=A1"));
    QCOMPARE(back.data(Cell::ValueRole).toInt(), 42);
    QCOMPARE(back.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
}

void TstTableItem::styleSheet()
{
    TableFixture plain({{"a"}});
    QCOMPARE(plain.build()->tableStyle(),
             QStringLiteral(
                 "QTableView{alternate-background-color: #F8F8F8;background-color: #FFFFFF;}"
                 "QTableView::item { border-left: 1px solid #E4E4E4; border-top:  1px solid #E4E4E4; }"));
    TableFixture styled({{"a"}});
    styled.data().StyleSheet = QStringLiteral("color: red;");
    // The record's own style takes the place of the default background colours in the first block.
    QVERIFY(styled.build()->tableStyle().startsWith(QStringLiteral("QTableView{color: red;}")));
}

// Widgets and a graphics view need the full QApplication that this macro creates.
QTEST_MAIN(TstTableItem)
#include "tst_tableitem.moc"
