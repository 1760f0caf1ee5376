/*
 * Drives the report query editors through their child widgets, found by object name, and checks
 * the definitions they hand back. Where a definition belongs to a query, it is put into a
 * ReportQueryData and compared after a trip through JSON text, so a field lost in either the
 * editor or the text fails the test. The value and report type tests run once per data row, and
 * every test builds its own widgets, so no state passes between them. Tests that need tags or
 * alarms take them from a PickerFixture, and filter results that arrive in slices are waited for.
 */
#include "alarms/alarmfiltermodel.h"
#include "pickerfixture.h"
#include "reports/pickers/alarmcolumnswidget.h"
#include "reports/pickers/alarmfilterwidget.h"
#include "reports/pickers/alarmselectdialog.h"
#include "reports/pickers/datarangewidget.h"
#include "reports/pickers/filterpopup.h"
#include "reports/pickers/pickeditemlist.h"
#include "reports/pickers/reporttypewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {
// Looks a child up through the whole widget tree and ends the run with qFatal if it is absent, so
// callers can use the pointer without a null check.
template <typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("missing %s", name);
    return found;
}

// Round trip through the query's JSON text, as the query travels.
ReportQueryData viaJson(const ReportQueryData &query)
{
    ReportQueryData back;
    back.fromJsonString(query.toJsonString());
    return back;
}
} // namespace

class TestQueryEditors : public QObject
{
    Q_OBJECT
private slots:
    void valueCondition_data();
    void valueCondition();
    void popupKeepsButtonForKindItLacks();
    void reportType_data();
    void reportType();
    void reportTypeSelects();
    void alarmPickerAddsAlarmsOnceAndNeverClasses();
    void alarmFilterEditor();
    void alarmColumns();
};

void TestQueryEditors::valueCondition_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("ftip");
    QTest::addColumn<bool>("limitOn");
    QTest::addColumn<bool>("rangeOn");
    // The kind numbers do not follow the order of the rows: "not equal" is 6, after both range
    // kinds. Kind 0 enables neither group; the others enable exactly one of the two.
    QTest::newRow("none") << "radioButton_no" << 0 << false << false;
    QTest::newRow("equal") << "radioButton_equal" << 1 << true << false;
    QTest::newRow("not equal") << "radioButton_notEqual" << 6 << true << false;
    QTest::newRow("smaller") << "radioButton_smaller" << 2 << true << false;
    QTest::newRow("greater") << "radioButton_greater" << 3 << true << false;
    QTest::newRow("in range") << "radioButton_range" << 4 << false << true;
    QTest::newRow("out of range") << "radioButton_orange" << 5 << false << true;
}

void TestQueryEditors::valueCondition()
{
    QFETCH(QString, button);
    QFETCH(int, ftip);
    QFETCH(bool, limitOn);
    QFETCH(bool, rangeOn);

    DataRangeWidget editor;
    // The three numbers differ from each other so that a mix-up of fields would show, and 7.5, 10
    // and 20 are exact as floats, so the comparison below needs no tolerance.
    child<QDoubleSpinBox>(&editor, "doubleSpinBox_limit")->setValue(7.5);
    child<QDoubleSpinBox>(&editor, "doubleSpinBox_from")->setValue(10);
    child<QDoubleSpinBox>(&editor, "doubleSpinBox_to")->setValue(20);
    // click() acts like a user's press: it unchecks the sibling buttons and sends the signals the
    // editor reacts to.
    editor.findChild<QRadioButton *>(button)->click();
    QCOMPARE(child<QGroupBox>(&editor, "groupBox_limit")->isEnabled(), limitOn);
    QCOMPARE(child<QGroupBox>(&editor, "groupBox_range")->isEnabled(), rangeOn);

    ReportQueryData query;
    query.datarange = editor.filterDef();
    const DataRangeDef sent = viaJson(query).datarange;
    // Every value is read whatever the kind.
    QCOMPARE(sent, (DataRangeDef{ftip, 7.5f, 10.0f, 20.0f}));
    // With a minimum of 0 the spin box would clamp a negative limit, for example -2 to 0.
    QCOMPARE(child<QDoubleSpinBox>(&editor, "doubleSpinBox_limit")->minimum(), 0.0);

    DataRangeWidget shown;
    // A second, fresh editor is used so that the checked button can come from the definition alone
    // and not from the earlier click.
    shown.setFilterDef(sent);
    QVERIFY(shown.findChild<QRadioButton *>(button)->isChecked());
    QCOMPARE(shown.filterDef().ftip, ftip);
}

void TestQueryEditors::popupKeepsButtonForKindItLacks()
{
    FilterPopup popup;
    child<QRadioButton>(&popup, "radioButton_greater")->click();
    // The popup has no button for kind 5, so the kind has to be kept apart from the buttons. The
    // clicked button stays checked, yet 5 must come back; deriving the kind from the checked
    // button would silently change the user's filter.
    popup.setFilterDef(DataRangeDef{5, 0, 1, 2});
    QVERIFY(child<QRadioButton>(&popup, "radioButton_greater")->isChecked());
    QCOMPARE(popup.filterDef().ftip, 5);
}

void TestQueryEditors::reportType_data()
{
    QTest::addColumn<int>("repTip");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QDateTime>("target");
    // The time of 14:27 matters for the day, month and year rows: their target must return to the
    // millisecond although those editors pick coarser dates.
    const QDateTime minute(QDate(2024, 3, 5), QTime(14, 27));
    QTest::newRow("changes on minute") << 3 << "dateEdit_hour" << minute;
    QTest::newRow("changes on day") << 5 << "dateEdit_target" << minute;
    QTest::newRow("changes on month") << 7 << "dateEdit_month" << minute;
    QTest::newRow("changes on year") << 8 << "dateEdit_year" << minute;
}

void TestQueryEditors::reportType()
{
    QFETCH(int, repTip);
    QFETCH(QString, edit);
    QFETCH(QDateTime, target);

    ReportTypeWidget editor;
    // The initialiser order is periodTip, repTip, timeFactor, targetDatetime, as the checks below
    // show: 4 is the period and 12 the factor.
    editor.setRepdef(ReportTypeDef{4, repTip, 12, target.toMSecsSinceEpoch()});
    QCOMPARE(editor.findChild<QDateTimeEdit *>(edit)->date(), target.date());

    ReportQueryData query;
    query.reptypedef = editor.repdef();
    const ReportTypeDef sent = viaJson(query).reptypedef;
    QCOMPARE(sent.repTip, repTip);
    QCOMPARE(sent.periodTip, 4);
    QCOMPARE(sent.timeFactor, 12);
    QCOMPARE(sent.targetDatetime, target.toMSecsSinceEpoch());
}

void TestQueryEditors::reportTypeSelects()
{
    ReportTypeWidget editor;
    const ReportTypeDef fresh = editor.repdef();
    QCOMPARE(fresh.repTip, 0);
    QCOMPARE(fresh.periodTip, 1);
    QCOMPARE(fresh.timeFactor, 0);
    // isHidden() is asked because the editor is not shown on screen: isVisible() would be false
    // for its children whatever the report type.
    for (const char *select : {"widget_timePeriod", "widget_hourSelect", "widget_dateSelect",
                               "widget_monthSelect", "widget_yearSelect"})
        QVERIFY(child<QWidget>(&editor, select)->isHidden());

    auto *types = child<QComboBox>(&editor, "comboBox_reportType");
    auto *hour = child<QDateTimeEdit>(&editor, "dateEdit_hour");
    // Types 4 and 3 share dateEdit_hour and differ in its format: the first fixes the minutes at
    // 00, the second lets them be edited. Going from 4 to 3 shows that the format is set anew on a
    // switch.
    types->setCurrentIndex(4);
    QVERIFY(!child<QWidget>(&editor, "widget_hourSelect")->isHidden());
    QCOMPARE(hour->displayFormat(), QStringLiteral("hh:00 / dd.MM.yyyy"));
    types->setCurrentIndex(3);
    QCOMPARE(hour->displayFormat(), QStringLiteral("hh:mm / dd.MM.yyyy"));

    // "Latest Values" keeps the date of the last reading.
    const qint64 read = editor.repdef().targetDatetime;
    types->setCurrentIndex(21);
    QCOMPARE(editor.repdef().targetDatetime, read);
}

void TestQueryEditors::alarmPickerAddsAlarmsOnceAndNeverClasses()
{
    PickerFixture f;
    AlarmFilterModel allAlarms(nullptr, AlarmFilterModel::AllColumns);
    allAlarms.setSourceModel(f.tch.getAlarmClassModel());
    QStandardItemModel chosen;
    // This alarm is in the list, and checked, before the picker opens, so the test can tell both
    // that it is not added twice and that its check mark survives.
    PickedItemList::addItem(&chosen, QStringLiteral("101"), QStringLiteral("LowFlow"));
    chosen.item(0, 1)->setCheckState(Qt::Checked);
    {
        // The inner scope ends the dialog's life before the last checks, which look at what it
        // leaves behind in the two shared models.
        AlarmSelectDialog picker(&allAlarms, &chosen);
        auto *tree = child<QTreeView>(&picker, "treeView_alltags");
        QItemSelectionModel *selection = tree->selectionModel();
        QTRY_VERIFY(!allAlarms.isFilterPassPending()); // the list is judged and sorted in slices
        QModelIndex water;
        for (int row = 0; row < allAlarms.rowCount(); ++row) {
            selection->select(allAlarms.index(row, 0), QItemSelectionModel::Select); // class rows
            if (allAlarms.index(row, 0).data().toString() == QLatin1String("Water"))
                water = allAlarms.index(row, 0);
        }
        // Only class rows are selected at this point, so the list must keep its single row.
        picker.on_pushButton_addTags_clicked();
        QCOMPARE(chosen.rowCount(), 1);

        QVERIFY(water.isValid());
        selection->clearSelection();
        // Now the alarms below "Water" are selected as whole rows. The list must end with LowFlow
        // from before plus Leak, without a second LowFlow.
        for (int row = 0; row < allAlarms.rowCount(water); ++row)
            selection->select(allAlarms.index(row, 0, water),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        picker.on_pushButton_addTags_clicked();
        QCOMPARE(names(&chosen), (QStringList{"LowFlow", "Leak"}));
        picker.hideChecks(false);
        // Leaves a filter text in place on purpose: the shared model must be free of it once the
        // dialog is destroyed.
        picker.on_lineEdit_filter_textChanged(QStringLiteral("Leak"));
    }
    QCOMPARE(chosen.item(0, 1)->checkState(), Qt::Checked);
    // An added alarm gets a real unchecked state, not a missing one, so it can be ticked later.
    QCOMPARE(chosen.item(1, 1)->checkState(), Qt::Unchecked);
    QCOMPARE(chosen.item(1, 0)->text(), QStringLiteral("102"));
    QTRY_COMPARE(allAlarms.rowCount(), 2); // both classes again once the picker is gone
}

void TestQueryEditors::alarmFilterEditor()
{
    PickerFixture f;
    AlarmFilterWidget editor;
    editor.setTchModel(&f.tch);
    // Kind 1 selects by class, yet the ids 100 and 102 are still turned into names for the other
    // line. The names come from the model set just before, so that call has to come first.
    editor.setAlarmFilter(AlarmFilterDef{1, {100, 102}, QStringLiteral("Water")});
    QVERIFY(child<QRadioButton>(&editor, "radioButton_alarmsUnderClss")->isChecked());
    QVERIFY(!child<QToolButton>(&editor, "toolButton_selectAlarms")->isEnabled());
    QVERIFY(child<QLineEdit>(&editor, "lineEdit_alarmsUnderClass")->isEnabled());
    QCOMPARE(child<QLineEdit>(&editor, "lineEdit_selectedAlarms")->text(), QStringLiteral("HighTemp; Leak"));

    child<QLineEdit>(&editor, "lineEdit_alarmsUnderClass")->setText(QStringLiteral("Heat"));
    // Switching to kind 0 must not drop the class text typed above: "Heat" is still expected in
    // the query, next to the two ids.
    child<QRadioButton>(&editor, "radioButton_selectedAlarms")->click();
    QVERIFY(child<QToolButton>(&editor, "toolButton_selectAlarms")->isEnabled());

    ReportQueryData query;
    query.alarmfilter = editor.alarmFilter();
    QCOMPARE(query.alarmfilter.filterKind, 0);
    const AlarmFilterDef sent = viaJson(query).alarmfilter;
    QCOMPARE(sent.itemIdList, (QList<int>{100, 102}));
    QCOMPARE(sent.alarmclass, QStringLiteral("Heat"));
}

void TestQueryEditors::alarmColumns()
{
    QStandardItemModel table(1, 7);
    QTreeView view;
    view.setModel(&table);
    AlarmColumnsWidget columns;
    child<QCheckBox>(&columns, "checkBox_columnKanalName_2")->click(); // no view yet: nothing happens
    columns.setView(&view);
    // This box drives column 5. The click made before setView must leave no trace, so column 3 is
    // expected to be visible still.
    child<QCheckBox>(&columns, "checkBox_columnDataVal_2")->click();
    QVERIFY(view.isColumnHidden(5));
    QVERIFY(!view.isColumnHidden(3));
    child<QCheckBox>(&columns, "checkBox_columnDataVal_2")->click();
    QVERIFY(!view.isColumnHidden(5));
}

// The widgets need a QApplication, which QTEST_MAIN creates in a Qt Widgets build. The moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestQueryEditors)
#include "tst_queryeditors.moc"
