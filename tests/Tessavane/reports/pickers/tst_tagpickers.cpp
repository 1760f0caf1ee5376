/*
 * Checks the tag and channel filter models, the list of picked items, the tag picker dialog and
 * the tag filter editor, first alone and then together. Tags flow from the PickerFixture's model
 * through a TagFilterModel into the dialog, from there into a favourites list of id and name, and
 * from the checked favourites into the query's tag filter. The filter model and the favourites
 * belong to the caller and outlive the dialog, so several tests look at their state after it has
 * closed. Filtering runs in slices, which is why results are mostly awaited with QTRY_COMPARE.
 */
#include "pickerfixture.h"
#include "reports/pickers/channelfiltermodel.h"
#include "reports/pickers/pickeditemlist.h"
#include "reports/pickers/tagfiltermodel.h"
#include "reports/pickers/tagfilterwidget.h"
#include "reports/pickers/tagselectdialog.h"

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestTagPickers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void channelFilter();
    void tagFilter_data();
    void tagFilter();
    void pickedListAddsOncePerIdAndRemovesExactRows();
    void pickerKeepsCheckStatesAndResetsSharedFilter();
    void filterEditorKindsAndTexts();
    void filterEditorWritesQuery();
    void chosenTagsComeFromCheckedFavourites();

private:
    // Lives as long as the test object, so the folder exists for all tests and is removed after
    // them. initTestCase makes it the working folder of the whole process.
    QTemporaryDir m_dir;
};

void TestTagPickers::initTestCase()
{
    // The pickers write "reporter.ini" into the working folder.
    QVERIFY(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
}

void TestTagPickers::channelFilter()
{
    PickerFixture f;
    ChannelFilterModel channels;
    channels.setSourceModel(f.tch.getChModel());
    channels.setFilterCaseSensitivity(Qt::CaseInsensitive);
    channels.setFilterRegExp(QString());
    // Only channels with tags, and with the station option on only "Boiler".
    QCOMPARE(names(&channels, QModelIndex()).size(), 1);
    QCOMPARE(channels.index(0, 0).data().toString(), QStringLiteral("Boiler"));
    QCOMPARE(channels.columnCount(), 3);

    // With the station option off, "pump" finds "Pumps", which the first check did not list. The
    // lower-case text also relies on the case-insensitive setting above.
    channels.hideChannelsWithNoStation(false);
    channels.setFilterRegExp(QStringLiteral("pump"));
    QTRY_COMPARE(channels.rowCount(), 1); // judged again in slices
    QTRY_COMPARE(channels.index(0, 0).data().toString(), QStringLiteral("Pumps"));
    // Switching the station option off does not let through a channel for this text, so the count
    // must fall from 1 to 0.
    channels.setFilterRegExp(QStringLiteral("empty"));
    QTRY_COMPARE(channels.rowCount(), 0);
}

void TestTagPickers::tagFilter_data()
{
    QTest::addColumn<int>("regexColumn");
    QTest::addColumn<bool>("hideEmpty");
    QTest::addColumn<int>("conditionColumn");
    QTest::addColumn<QVariant>("conditionValue");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("columns");

    // A condition column of -1 means no condition; the value beside it is then an empty QVariant.
    QTest::newRow("every logged tag")
        << 1 << false << -1 << QVariant() << QString() << QStringList{"Temp", "Pressure", "Flow"} << 2;
    // "RE" is found inside "Pressure" whatever the case, but in neither "Temp" nor "Flow".
    QTest::newRow("name contains, any case")
        << 1 << false << -1 << QVariant() << "RE" << QStringList{"Pressure"} << 2;
    // With column 19 searched and empty ones hidden, Pressure drops out, and the model has three
    // columns instead of two.
    QTest::newRow("keywords column, hide empty")
        << 19 << true << -1 << QVariant() << QString() << QStringList{"Temp", "Flow"} << 3;
    QTest::newRow("tags of channel 1 by integer id")
        << 1 << false << 2 << QVariant(1) << QString() << QStringList{"Temp", "Pressure"} << 2;
    QTest::newRow("channel without logged match")
        << 1 << false << 2 << QVariant(3) << QString() << QStringList{} << 2;
}

void TestTagPickers::tagFilter()
{
    QFETCH(int, regexColumn);
    QFETCH(bool, hideEmpty);
    QFETCH(int, conditionColumn);
    QFETCH(QVariant, conditionValue);
    QFETCH(QString, expression);
    QFETCH(QStringList, expected);
    QFETCH(int, columns);

    PickerFixture f;
    TagFilterModel tags;
    tags.setSourceModel(f.tch.getTagModel());
    tags.setFilterCaseSensitivity(Qt::CaseInsensitive);
    tags.setFilterRegexColumn(regexColumn);
    tags.hideTagsWithNoDescription(hideEmpty);
    tags.setFilterForColumn(conditionColumn, conditionValue);
    tags.setFilterRegExp(expression);
    // The setters above each change the filter, but just the final outcome is awaited: names() is
    // called again until it matches or the wait runs out. The column count is read after that.
    QTRY_COMPARE(names(&tags), expected);
    QCOMPARE(tags.columnCount(), columns);
}

void TestTagPickers::pickedListAddsOncePerIdAndRemovesExactRows()
{
    QStandardItemModel list;
    for (int id = 1; id <= 5; ++id)
        QVERIFY(PickedItemList::addItem(&list, QString::number(id), QStringLiteral("n%1").arg(id)));
    // The id decides what is a duplicate, not the name: id 3 is refused although "again" is a new
    // name.
    QVERIFY(!PickedItemList::addItem(&list, QStringLiteral("3"), QStringLiteral("again")));
    QCOMPARE(list.rowCount(), 5);
    QCOMPARE(list.columnCount(), 2);
    QVERIFY(!(list.item(0, 1)->flags() & Qt::ItemIsEditable));

    // Selected out of order, with two cells of one row.
    PickedItemList::removeRows(&list,
                               {list.index(1, 1), list.index(3, 1), list.index(1, 0), list.index(0, 1)});
    // Rows 0, 1 and 3 go, that is ids 1, 2 and 4. Row 1 was named twice and must count once.
    // Removing rows 1, 3, 1 and 0 one after another, with the rest moving up, would leave n4
    // instead.
    QCOMPARE(names(&list), (QStringList{"n3", "n5"}));

    // Stores the ids of the rows that remain, in list order, as a string list under the given key.
    PickedItemList::saveIds(&list, QStringLiteral("favtags"));
    QSettings ini(QStringLiteral("reporter.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("favtags")).toStringList(), (QStringList{"3", "5"}));
}

// The dialog borrows both models. While open it takes the check states off the favourites and
// filters the tag model; its destructor has to undo both, which the checks after the inner scope
// confirm.
void TestTagPickers::pickerKeepsCheckStatesAndResetsSharedFilter()
{
    PickerFixture f;
    TagFilterModel allTags;
    allTags.setSourceModel(f.tch.getTagModel());
    QStandardItemModel favourites;
    PickedItemList::addItem(&favourites, QStringLiteral("10"), QStringLiteral("Temp"));
    PickedItemList::addItem(&favourites, QStringLiteral("11"), QStringLiteral("Pressure"));
    favourites.item(0, 1)->setCheckState(Qt::Checked);
    favourites.item(1, 1)->setCheckState(Qt::Unchecked);
    {
        TagSelectDialog picker(&allTags, &favourites);
        // An invalid state, unlike an unchecked one, makes the view draw no check box.
        QVERIFY(!favourites.item(0, 1)->data(Qt::CheckStateRole).isValid());
        // The text is a regular expression: "m" matches Temp, "w" matches Flow, and Pressure has
        // neither. The wait that follows is needed because the selection below uses row numbers of
        // the filtered list.
        picker.on_lineEdit_filter_textChanged(QStringLiteral("m|w"));
        QTRY_COMPARE(names(&allTags), (QStringList{"Temp", "Flow"})); // judged in slices

        auto *view = picker.findChild<QListView *>(QStringLiteral("listView_alltags"));
        view->selectionModel()->select(allTags.index(0, 1), QItemSelectionModel::Select); // Temp, present
        view->selectionModel()->select(allTags.index(1, 1), QItemSelectionModel::Select); // Flow, new
        // Pressed twice with the same selection: the first press adds Flow and the second must add
        // nothing.
        picker.on_pushButton_addTags_clicked();
        picker.on_pushButton_addTags_clicked();
        QCOMPARE(names(&favourites), (QStringList{"Temp", "Pressure", "Flow"}));
        QCOMPARE(favourites.item(2, 0)->text(), QStringLiteral("12"));
        // Brings the saved states back while the dialog is still open. Temp alone was checked,
        // hence one checked tag.
        picker.hideChecks(false);
        QCOMPARE(picker.checkedTags().size(), 1);
    }
    QCOMPARE(favourites.item(0, 1)->checkState(), Qt::Checked);
    QCOMPARE(favourites.item(2, 1)->checkState(), Qt::Unchecked);
    // The row added inside the dialog never had a state to restore, so it must be made checkable
    // and unchecked.
    QVERIFY(favourites.item(2, 1)->isCheckable());
    QTRY_COMPARE(allTags.rowCount(), 3); // filter text reset for the next opener
}

void TestTagPickers::filterEditorKindsAndTexts()
{
    TagFilterWidget editor;
    auto *channelLine = editor.findChild<QLineEdit *>(QStringLiteral("lineEdit_tagsUnderCh"));
    auto *selectTags = editor.findChild<QToolButton *>(QStringLiteral("toolButton_selectTags"));
    editor.findChild<QLineEdit *>(QStringLiteral("lineEdit_tagsInSt"))->setText(QStringLiteral("North"));
    editor.findChild<QRadioButton *>(QStringLiteral("radioButton_tagsUnderCh"))->click();
    QVERIFY(channelLine->isEnabled());
    QVERIFY(!selectTags->isEnabled());
    channelLine->setText(QStringLiteral("Boiler"));
    editor.findChild<QRadioButton *>(QStringLiteral("radioButton_selectedTags"))->click();
    QVERIFY(!channelLine->isEnabled());
    QVERIFY(selectTags->isEnabled());

    // Kind 0 is now chosen, but the texts of the other kinds are read as well, including the one
    // in the disabled line, so switching kinds loses no input.
    const TagFilterDef filter = editor.tagfilter();
    QCOMPARE(filter.ftip, 0);
    QCOMPARE(filter.parentChannel, QStringLiteral("Boiler"));
    QCOMPARE(filter.parentStation, QStringLiteral("North"));
}

void TestTagPickers::filterEditorWritesQuery()
{
    PickerFixture f;
    TagFilterWidget editor;
    editor.setTchModel(&f.tch);
    TagFilterDef shown;
    shown.ftip = 2;
    // The fixture knows 12 as Flow but has no tag 99. The line shows "None" for it, while the id
    // itself must stay in the list, as the comparison of the whole definition at the end demands.
    shown.itemIdList = {12, 99};
    shown.parentStation = QStringLiteral("South");
    editor.setTagfilter(shown);
    QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("lineEdit_selectedTags"))->text(),
             QStringLiteral("Flow; None"));
    QVERIFY(editor.findChild<QRadioButton *>(QStringLiteral("radioButton_tagsInSt"))->isChecked());

    ReportQueryData query;
    query.tagfilter = editor.tagfilter();
    ReportQueryData back;
    QVERIFY(back.fromJsonString(query.toJsonString()));
    QCOMPARE(back.tagfilter, shown);
}

void TestTagPickers::chosenTagsComeFromCheckedFavourites()
{
    PickerFixture f;
    TagFilterModel allTags;
    allTags.setSourceModel(f.tch.getTagModel());
    QStandardItemModel favourites;
    PickedItemList::addItem(&favourites, QStringLiteral("12"), QStringLiteral("Flow"));
    PickedItemList::addItem(&favourites, QStringLiteral("10"), QStringLiteral("Temp"));
    PickedItemList::addItem(&favourites, QStringLiteral("77"), QStringLiteral("Gone"));
    // Gives each row a definite unchecked state first; then Flow and Gone are checked and Temp is
    // left out.
    PickedItemList::setAllChecked(&favourites, false);
    favourites.item(0, 1)->setCheckState(Qt::Checked);
    favourites.item(2, 1)->setCheckState(Qt::Checked);

    TagFilterWidget editor;
    editor.setTchModel(&f.tch);
    editor.setModel(&favourites);
    editor.setAllTagsModel(&allTags);
    // Stays -1 if the timer's function does not reach the dialog's list, so the later comparison
    // with 3 fails.
    int listed = -1;
    // The click below does not return while the modal dialog is open, so the dialog must be
    // inspected from inside its own event loop. The timer has to be started before the click.
    QTimer::singleShot(0, [&listed] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // The favourites carry no logging column: the dialog must still list them all.
        listed = dialog->findChild<QListView *>(QStringLiteral("listView_taglist"))->model()->rowCount();
        // Closing this way ends the dialog as rejected; the checked tags are expected in the
        // filter all the same.
        dialog->close();
    });
    editor.findChild<QToolButton *>(QStringLiteral("toolButton_selectTags"))->click();
    QCOMPARE(listed, 3);
    // A name the tag database does not hold gives -1.
    QCOMPARE(editor.tagfilter().itemIdList, (QList<int>{12, -1}));
    QCOMPARE(editor.findChild<QLineEdit *>(QStringLiteral("lineEdit_selectedTags"))->text(),
             QStringLiteral("Flow; Gone"));
}

QTEST_MAIN(TestTagPickers)
#include "tst_tagpickers.moc"
