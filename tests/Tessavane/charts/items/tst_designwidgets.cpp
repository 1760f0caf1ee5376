/*
 * Checks the design-time table and the chart dialog without showing a window. The table builds a
 * style text from its record, or from a standard when the record gives none, and puts it on itself
 * when painted; grab() triggers that painting. The positions of its handles and tabs come from
 * static functions of a rectangle, so they are compared without a table. The dialog is checked for
 * its names, its buttons and the result of pressing Ok.
 */
#include "charts/items/rtchartitemdialog.h"
#include "charts/items/tableitem_p.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

class TstDesignWidgets : public QObject
{
    Q_OBJECT
private slots:
    void tableStyleFromRecord_data();
    void tableStyleFromRecord();
    void styleAppliedOnce();
    void handlesAndTabs_data();
    void handlesAndTabs();
    void chartDialogForm();
};

void TstDesignWidgets::tableStyleFromRecord_data()
{
    QTest::addColumn<bool>("hasRecord");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("body");
    const QString standard = "alternate-background-color: #F8F8F8;background-color: #FFFFFF;";
    QTest::newRow("no record") << false << "" << standard;
    // An empty sheet in the record counts as none, while a filled one replaces the standard body
    // and is not added to it.
    QTest::newRow("empty sheet") << true << "" << standard;
    QTest::newRow("own sheet") << true << "color: red;"
                               << "color: red;";
}

void TstDesignWidgets::tableStyleFromRecord()
{
    QFETCH(bool, hasRecord);
    QFETCH(QString, sheet);
    QFETCH(QString, body);
    TableItemLoadData_t record;
    record.StyleSheet = sheet;
    TableItem_p table;
    if (hasRecord)
        table.setParent_lData(&record);
    // Only the start of the style is compared; the rules inside the QTableView::item block are
    // left open.
    QVERIFY(table.tableStyle().startsWith("QTableView{" + body + "}QTableView::item {"));
}

void TstDesignWidgets::styleAppliedOnce()
{
    TableItem_p table;
    table.resize(200, 100);
    table.setSelected(true);
    table.grab();
    QCOMPARE(table.styleSheet(), table.tableStyle());
    // An unchanged style is not set again (setting it would re-polish the table).
    table.setStyleSheet(QString());
    table.grab();
    // The sheet stays empty although it now differs from tableStyle(), so the table goes by the
    // style it last applied and not by what the widget holds.
    QCOMPARE(table.styleSheet(), QString());
    TableItemLoadData_t record;
    record.StyleSheet = "color: blue;";
    // The new record changes the text of tableStyle(), so the next painting sets the sheet again.
    table.setParent_lData(&record);
    table.grab();
    QCOMPARE(table.styleSheet(), table.tableStyle());
}

void TstDesignWidgets::handlesAndTabs_data()
{
    QTest::addColumn<QRectF>("actual");
    QTest::addColumn<QRectF>("expected");
    const QRectF r(0, 0, 200, 100);
    QTest::newRow("bottom right") << TableItem_p::resizeRect(r, 0) << QRectF(192, 92, 8, 8);
    // Handles are 8 by 8 and end at the middle of a side instead of being centred on it: 200 / 2 -
    // 8 = 92 across, and 100 / 2 - 8 = 42 down.
    QTest::newRow("bottom middle") << TableItem_p::resizeRect(r, 1) << QRectF(92, 92, 8, 8);
    QTest::newRow("left middle") << TableItem_p::resizeRect(r, 3) << QRectF(0, 42, 8, 8);
    QTest::newRow("top left") << TableItem_p::resizeRect(r, 4) << QRectF(0, 0, 8, 8);
    QTest::newRow("right middle") << TableItem_p::resizeRect(r, 7) << QRectF(192, 42, 8, 8);
    // Valid handle numbers stop at 7; a number past that gives an empty rectangle.
    QTest::newRow("no such handle") << TableItem_p::resizeRect(r, 8) << QRectF();
    // The two tabs of a side meet at its middle: on the right edge add covers 30 to 50 and remove
    // 50 to 70, on the bottom edge add covers 80 to 100 and remove 100 to 120.
    QTest::newRow("add column") << TableItem_p::addColRect(r) << QRectF(190, 30, 10, 20);
    QTest::newRow("remove column") << TableItem_p::removeColRect(r) << QRectF(190, 50, 10, 20);
    QTest::newRow("add row") << TableItem_p::addRowRect(r) << QRectF(80, 90, 20, 10);
    QTest::newRow("remove row") << TableItem_p::removeRowRect(r) << QRectF(100, 90, 20, 10);
}

void TstDesignWidgets::handlesAndTabs()
{
    QFETCH(QRectF, actual);
    QFETCH(QRectF, expected);
    QCOMPARE(actual, expected);
}

void TstDesignWidgets::chartDialogForm()
{
    RTChartItemDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("RTChartItemDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    auto *box = dialog.findChild<QDialogButtonBox *>("buttonBox");
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The dialog is never run, so the result can only come from the button box being connected to
    // accept().
    box->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TstDesignWidgets)
#include "tst_designwidgets.moc"
