/*
 * Qt Test cases for TagChannelItemModel, which keeps channels, tags, alarms, alarm logs and a
 * user's alarms in item models and finds them by id or name. Several tests start from a Fixture
 * with duplicate ids, a missing channel and extreme values; others fill a model of their own.
 * Results are checked from two sides: through the look-up methods, and through the cells, row
 * counts and signals a view would get. Added rows reach a watched model late and in blocks, so the
 * order of adding, turning the event loop and fetching a model matters in the tests that count
 * signals.
 */
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Fields not set here keep the defaults of pKanalDef_t, so rows made from such a record also show
// those defaults.
pKanalDef_t channel(int id, const QString &name, int protocol, bool enabled)
{
    pKanalDef_t c;
    c.Id = id;
    c.Name = name;
    c.ProtokolType = protocol;
    c.Enabled = enabled;
    return c;
}

// Callers keep the result in a named variable before addTag, because addTag writes the channel's
// name back into the record it is given.
pEtiketDef_t tag(int id, const QString &name, int channelId)
{
    pEtiketDef_t t;
    t.Id = id;
    t.Name = name;
    t.Kanal_Id = channelId;
    return t;
}

// The description is derived from the name, so alarm "A2" gets "A2 desc", the text the look-up
// tests expect.
pAlarmItem_t alarm(int id, const QString &name, const QString &className)
{
    pAlarmItem_t a;
    a.Id = id;
    a.alarm_name = name;
    a.alarm_desc = name + " desc";
    a.alarm_class = className;
    return a;
}

// The column count is asked of the parent, so the same helper reads a channel row with 22 cells
// and a tag row below it with 31.
QStringList rowTexts(QAbstractItemModel *model, int row, const QModelIndex &parent = QModelIndex())
{
    QStringList texts;
    for (int column = 0; column < model->columnCount(parent); ++column)
        texts << model->index(row, column, parent).data().toString();
    return texts;
}

// Reads column 0 only: the id in the channel model, the class name in the two models grouped by
// alarm class.
QStringList topLevelTexts(QAbstractItemModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

// An invalid index also gives an empty string here, so tests that a cell is absent check isValid()
// instead of its text.
QString text(const QModelIndex &cell)
{
    return cell.data().toString();
}

bool editable(const QModelIndex &cell)
{
    return cell.flags() & Qt::ItemIsEditable;
}

// First and last row of a rowsInserted signal.
QPair<int, int> spanOf(const QList<QVariant> &insert)
{
    return {insert.at(1).toInt(), insert.at(2).toInt()};
}

// A cell without a background gives a default QBrush, whose style is Qt::NoBrush; channelRows
// relies on this to tell plain cells from coloured ones.
QBrush background(const QModelIndex &cell)
{
    return cell.data(Qt::BackgroundRole).value<QBrush>();
}

// A small project as CoreApp loads it: channels ("None" first), tags, alarms.
// Holds duplicate ids on purpose; look-ups must give the first row.
struct Fixture
{
    TagChannelItemModel model;
    // These two records are members so that a test can read them after addTag has run and see
    // whether KanalName was changed. No channel in the fixture has id 9.
    pEtiketDef_t noChannelTag = tag(102, "T102", 9);
    pEtiketDef_t firstTag = tag(100, "T100", 1);

    // Channels go in before the tags, since a tag gets its channel's name and its place under that
    // channel while it is being added.
    Fixture()
    {
        // A clear takes the columns away as well, so the first rows below have to bring them back;
        // the column counts in channelRows and tagRows depend on that.
        model.clear();
        model.addChannel(channel(-1, "None", 0, true));
        model.addChannel(channel(1, "Line 1", 2, true));
        model.addChannel(channel(2, "Line 2", 14, false));
        model.addChannel(channel(1, "Dup", 3, true));

        firstTag.PollFrequency = 4294967295u; // shown as signed 32-bit
        // This and the next value come out unsigned and 8 bits wide: -1 + 256 = 255 and -2 + 256 =
        // 254 in tagRows. Protocolobjecttype keeps its sign and shows -3.
        firstTag.TagType = -1;
        firstTag.SchedulerIndex = -2;
        firstTag.Protocolobjecttype = -3;
        // Above 127, so a signed 8-bit reading would show -56 instead of the 200 that tagRows
        // expects.
        firstTag.IsLogging = 200;
        // Shown with six significant digits, as 0.123457.
        firstTag.LoggingFreq = 0.1234567;
        // The smallest signed 64-bit number. It is written as a subtraction because
        // 9223372036854775808 alone does not fit a long long.
        firstTag.ReadRight1 = -9223372036854775807LL - 1;
        // 2 to the power of 40, 1099511627776, which would be lost if the value passed through 32
        // bits.
        firstTag.Option = 1LL << 40;
        firstTag.Enabled = false;
        firstTag.SpareText2 = "spare";
        firstTag.KanalName = "stale";
        // The order of adding fixes the rows of the flat tag model: 100 in row 0, 101 in row 1,
        // 102 in row 2, 103 in row 3 and the second 100 in row 4. The look-up tests use these
        // numbers.
        model.addTag(firstTag);
        pEtiketDef_t noneTag = tag(101, "T101", -1);
        model.addTag(noneTag);
        noChannelTag.KanalName = "given";
        model.addTag(noChannelTag);
        // An empty name tells a tag that was found but has no name, which gives "", from an absent
        // one, which gives "None".
        pEtiketDef_t emptyName = tag(103, "", 2);
        model.addTag(emptyName);
        // Same id as firstTag but under another channel, so removing the first 100 must bring this
        // row forward in both the flat and the channel model.
        pEtiketDef_t second = tag(100, "Second100", 2);
        model.addTag(second);

        pAlarmItem_t a1 = alarm(1, "A1", "Pumps");
        // Shown as one cell, "{ 5,7 }"; an alarm without subscribers shows the braces with two
        // spaces between them.
        a1.subscribers = {5, 7};
        a1.enabled = -1;
        a1.limitVal = 1e-05;
        // 2 to the power of 62, shown in full as 4611686018427387904.
        a1.readRight2 = 1LL << 62;
        // With false the alarm goes to the flat alarm model and to the model grouped by class;
        // with true it goes to the user's alarms instead.
        model.addAlarm(a1, false);
        model.addAlarm(alarm(2, "A2", ""), false);
        model.addAlarm(alarm(3, "A3", "Pumps"), false);
        // Id 1 again, in a class that comes after "Pumps", so A1 answers for the id until it is
        // removed.
        model.addAlarm(alarm(1, "Other1", "Valves"), false);
        // Class "Zeta" exists before "Alpha": the later alarm 60 in Zeta comes
        // first in class order and must win the look-up.
        model.addAlarm(alarm(70, "Z70", "Zeta"), false);
        model.addAlarm(alarm(60, "early", "Alpha"), false);
        model.addAlarm(alarm(60, "late", "Zeta"), false);
    }
};

} // namespace

// Qt Test runs the private slots as test functions and feeds a slot from the one named the same
// plus "_data". The models are locals of the test functions, so no test depends on what another
// left behind.
class TestTagChannelItemModel : public QObject
{
    Q_OBJECT
private slots:
    void channelRows();
    void protocolIcons_data();
    void protocolIcons();
    void tagRows();
    void tagsFindTheirChannel();
    void alarmRowsAndClasses();
    void alarmLogAndUserAlarms();
    void lookups_data();
    void lookups();
    void itemLookupsGiveCellsOfTheFirstRow();
    void lookupsFollowRemovalsAndUpdates();
    void lookupsFollowOutsideEdits();
    void lookupsInALargeProject();
    void lookupsOfIdsAndNamesOfAnyShape();
    void alarmNamesFoundBeforeAndAfterTheFirstLookUp();
    void clearEmptiesAllButUserAlarms();
    void modelsKeepTheItemModelRules();
    void eventPassEvery500RowsRefusesChanges();
    void rowsAreAnnouncedInBlocks();
    void aLoadAfterAClearKeepsItsKeysAsRowsCome();
    void rowsAddedUnwatchedAreThereForALaterView();
};

void TestTagChannelItemModel::channelRows()
{
    Fixture f;
    TagDatabaseItemModel *channels = f.model.getChModel();
    QCOMPARE(channels->columnCount(), 22);
    QCOMPARE(topLevelTexts(channels), (QStringList{"-1", "1", "2", "1"}));

    pKanalDef_t full;
    full.Id = 7;
    full.Name = "Full";
    // Above 2147483647, so it must be shown as unsigned, unlike a tag's PollFrequency, which turns
    // negative.
    full.ServerPORT = 4000000000u;
    full.Paritybit = -2;
    full.Description = "d";
    f.model.addChannel(full);
    // The model is fetched again because asking for it also announces rows still waiting. Row 4
    // follows the fixture's four channels, and the fields not set above show the record's
    // defaults.
    QCOMPARE(rowTexts(f.model.getChModel(), 4),
             (QStringList{"7",       "Full", "0",      "0", "0", "127.0.0.1", "4000000000", "1081",
                          "0.0.0.0", "11",   "115200", "8", "1", "-2",        "6000",       "6000",
                          "3000",    "-1",   " ",      "1", "",  "d"}));

    const QModelIndex enabledName = channels->index(1, 1);
    QCOMPARE(enabledName.data(Qt::ToolTipRole).toString(), QString("ChID: 1"));
    QVERIFY(!editable(enabledName));
    QVERIFY(!editable(channels->index(1, 0)));
    QVERIFY(editable(channels->index(1, 2)));
    QCOMPARE(background(channels->index(1, 0)).color(), QColor("#c6fbc6"));
    QCOMPARE(background(channels->index(2, 1)).color(), QColor("#d3d3d3"));
    // The colour alone would not prove much: a brush with a colour but style NoBrush paints
    // nothing.
    QCOMPARE(background(channels->index(2, 1)).style(), Qt::SolidPattern);
    QCOMPARE(text(channels->index(2, 19)), QString("0"));
    // The colour marks the id and name only, so the other twenty cells must have no brush at all,
    // even for a disabled channel.
    for (int column = 2; column < 22; ++column)
        QCOMPARE(background(channels->index(2, column)).style(), Qt::NoBrush);
}

// Numbers without an icon of their own get satDish3.png. 14 is among them although 13 and 15 have
// icons, and 18 and -1 lie past both ends of the listed numbers.
void TestTagChannelItemModel::protocolIcons_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("icon");
    QTest::newRow("0") << 0 << "modbus-icon.png";
    QTest::newRow("2") << 2 << "modbus-icon.png";
    QTest::newRow("3") << 3 << "satDish3.png";
    QTest::newRow("5") << 5 << "iec-icon.png";
    QTest::newRow("12") << 12 << "script-icon.png";
    QTest::newRow("13") << 13 << "database-icon.png";
    QTest::newRow("14") << 14 << "satDish3.png";
    QTest::newRow("15") << 15 << "odbc-icon.png";
    QTest::newRow("16") << 16 << "dnp3-icon.png";
    QTest::newRow("17") << 17 << "jscript-icon.png";
    QTest::newRow("18") << 18 << "satDish3.png";
    QTest::newRow("-1") << -1 << "satDish3.png";
}

void TestTagChannelItemModel::protocolIcons()
{
    QFETCH(int, protocol);
    QFETCH(QString, icon);
    // The path comes from a function that needs no model, so this test builds no Fixture.
    QCOMPARE(TagDatabaseRows::protocolIconPath(protocol), ":/tageditor/images/" + icon);
}

void TestTagChannelItemModel::tagRows()
{
    Fixture f;
    TagDatabaseItemModel *tags = f.model.getTagModel();
    QCOMPARE(tags->columnCount(), 31);
    // One text per column, in column order. Values the fixture left alone show the defaults of
    // pEtiketDef_t, among them the JSON text of an empty filter; the last column holds the
    // channel's name.
    const QStringList expected{
        "100",
        "T100",
        "1",
        "-1",
        "1",
        "0",
        "4",
        "2",
        "",
        "200",
        "0",
        "255",
        "254",
        "0.123457",
        "0",
        "-9223372036854775808",
        "0",
        "0",
        "0",
        "",
        "0",
        "",
        "",
        "-3",
        "1099511627776",
        "{\n    \"filtertype\": 0,\n    \"refval1\": null,\n    \"refval2\": null\n}\n",
        "",
        "",
        "",
        "spare",
        "Line 1"};
    QCOMPARE(rowTexts(tags, 0), expected);
    QVERIFY(!editable(tags->index(0, 0)));
    QVERIFY(!editable(tags->index(0, 1)));
    QVERIFY(editable(tags->index(0, 2)));

    // The same row hangs under the first channel with id 1.
    const QModelIndex line1 = f.model.getChModel()->index(1, 0);
    // Just one child row: the other tag with id 100 belongs to channel 2.
    QCOMPARE(f.model.getChModel()->rowCount(line1), 1);
    QCOMPARE(rowTexts(f.model.getChModel(), 0, line1), expected);
}

void TestTagChannelItemModel::tagsFindTheirChannel()
{
    Fixture f;
    TagDatabaseItemModel *channels = f.model.getChModel();
    QCOMPARE(f.firstTag.KanalName, QString("Line 1")); // the caller's record is updated

    // -1 hangs under "None" and shows its name.
    QCOMPARE(channels->rowCount(channels->index(0, 0)), 1);
    // The child rows have the tag's columns, so column 1 is the tag's name here, not the
    // channel's.
    QCOMPARE(text(channels->index(0, 1, channels->index(0, 0))), QString("T101"));
    QCOMPARE(text(f.model.getTagModelItem(101, 30)), QString("None"));

    // An unknown channel: flat model only, name as given.
    QCOMPARE(f.noChannelTag.KanalName, QString("given"));
    QCOMPARE(text(f.model.getTagModelItem(102, 30)), QString("given"));
    // getChannelModelItemTag searches the rows below the channels, where a tag without a known
    // channel has no row.
    QVERIFY(!f.model.getChannelModelItemTag(102, 0).isValid());
    // The total counts flat rows, so it includes the tag without a channel and both tags with id
    // 100.
    QCOMPARE(f.model.getTotalTagCount(), 5);

    // The duplicate channel id 1 ("Dup") gets no tags; "Line 2" gets two.
    QCOMPARE(channels->rowCount(channels->index(3, 0)), 0);
    QCOMPARE(channels->rowCount(channels->index(2, 0)), 2);
}

void TestTagChannelItemModel::alarmRowsAndClasses()
{
    Fixture f;
    TagDatabaseItemModel *classes = f.model.getAlarmClassModel();
    // Classes stand in the order in which an alarm first used them, not sorted by name, and an
    // alarm with an empty class name gets a class row of its own.
    QCOMPARE(topLevelTexts(classes), (QStringList{"Pumps", "", "Valves", "Zeta", "Alpha"}));
    QVERIFY(!editable(classes->index(0, 0)));
    // "Pumps" holds A1 and A3, and "Zeta" holds Z70 and "late", though neither pair was added one
    // right after the other.
    QCOMPARE(classes->rowCount(classes->index(0, 0)), 2);
    QCOMPARE(classes->rowCount(classes->index(3, 0)), 2);

    const QStringList a1{"1",       "A1", "A1 desc", "Pumps", "-1", "1",  "1",  "-1", "0",
                         "0",       "0",  "1e-05",   "0",     "0",  "-1", "-1", "0",  "4611686018427387904",
                         "{ 5,7 }", "0"};
    QCOMPARE(rowTexts(classes, 0, classes->index(0, 0)), a1);
    // The flat model and the row below the class must show the same texts for the same alarm.
    QCOMPARE(rowTexts(f.model.getAlarmModel(), 0), a1);
    QCOMPARE(text(classes->index(0, 18, classes->index(1, 0))), QString("{  }"));
    QCOMPARE(f.model.getAlarmModel()->rowCount(), 7);
    // The class rows have as many columns as the alarm rows below them, although only their first
    // cell is read here.
    QCOMPARE(classes->columnCount(), 20);
}

void TestTagChannelItemModel::alarmLogAndUserAlarms()
{
    Fixture f;
    AlarmLog log;
    log.logId = 9;
    log.alarmId = 3;
    log.value = 2.5;
    log.state = AlarmTriggered;
    // Too large for 32 bits, so the time has to be carried as a 64-bit number. The two times left
    // unset show -1.
    log.time1 = 1700000000000;
    f.model.addAlarmLog(log);
    TagDatabaseItemModel *logs = f.model.getAlarmLogModel();
    QCOMPARE(rowTexts(logs, 0), (QStringList{"9", "3", "2.5", "1", "1700000000000", "-1", "-1"}));
    // The display role hands out a number, not its text; comparing texts alone would not notice a
    // change of type.
    QCOMPARE(logs->index(0, 1).data(Qt::DisplayRole).type(), QVariant::Int);

    TagDatabaseItemModel *user = f.model.getAlarmsOfUserModel();
    f.model.addUserAlarm(99); // unknown: nothing
    QCOMPARE(user->rowCount(), 0);
    // Each of the two calls copies an alarm from the class model into the user's model. For the
    // duplicate id 60 the copy comes from "Zeta", since that class stands before "Alpha".
    f.model.addUserAlarm(3);
    f.model.addUserAlarm(60);
    QCOMPARE(topLevelTexts(user), (QStringList{"Pumps", "Zeta"}));
    // The same alarm sits in different rows: A3 is second under "Pumps" in the class model, but
    // first in the user's model, where A1 was not added.
    QCOMPARE(rowTexts(user, 0, user->index(0, 0)),
             rowTexts(f.model.getAlarmClassModel(), 1, f.model.getAlarmClassModel()->index(0, 0)));
    QVERIFY(editable(user->index(0, 0, user->index(0, 0)))); // copies carry text only
    // getClassModelItemAlarm searches the user's alarms, while the similarly named
    // getAlarmClassModelItem searches the model of all classes. The checks on alarm 80 below show
    // the difference.
    QCOMPARE(text(f.model.getClassModelItemAlarm(60, 1)), QString("late"));

    f.model.addAlarm(alarm(80, "mine", "Pumps"), true); // user flag: not in the other models
    QCOMPARE(f.model.getAlarmsOfUserModel()->rowCount(user->index(0, 0)), 2);
    QVERIFY(!f.model.getAlarmClassModelItem(80, 0).isValid());
    QCOMPARE(f.model.getAlarmModel()->rowCount(), 7);

    // Takes out one alarm and leaves its class in place, so "mine", in the same class, must still
    // be found.
    f.model.removeUserAlarm(3);
    QCOMPARE(text(f.model.getClassModelItemAlarm(80, 1)), QString("mine"));
    QVERIFY(!f.model.getClassModelItemAlarm(3, 0).isValid());
}

// Arguments and results are passed as text so that one table can serve look-ups by id, by name and
// by row.
void TestTagChannelItemModel::lookups_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tag name, first of duplicates") << "tagName"
                                                   << "100"
                                                   << "T100";
    QTest::newRow("tag name") << "tagName"
                              << "101"
                              << "T101";
    QTest::newRow("tag name, empty name") << "tagName"
                                          << "103"
                                          << "";
    QTest::newRow("tag name, absent") << "tagName"
                                      << "999"
                                      << "None";
    // The name belongs to one row only, so it is found even though a look-up by its id 100 leads
    // to another tag.
    QTest::newRow("tag id") << "tagId"
                            << "Second100"
                            << "100";
    // Names are matched with their case: "t101" does not find "T101".
    QTest::newRow("tag id, case") << "tagId"
                                  << "t101"
                                  << "-1";
    QTest::newRow("tag id, absent") << "tagId"
                                    << "nobody"
                                    << "-1";
    QTest::newRow("tag index") << "tagIndex"
                               << "102"
                               << "2";
    // getTagIndexWithID falls back to a tag with id -1 when the id is absent. The fixture has
    // none, so the result is -1.
    QTest::newRow("tag index, absent, no -1 tag") << "tagIndex"
                                                  << "999"
                                                  << "-1";
    QTest::newRow("tag id by row") << "tagIdAt"
                                   << "4"
                                   << "100";
    QTest::newRow("tag id by row, out of range") << "tagIdAt"
                                                 << "40"
                                                 << "-1";
    QTest::newRow("channel name, first of duplicates") << "channelName"
                                                       << "1"
                                                       << "Line 1";
    QTest::newRow("channel name, pseudo") << "channelName"
                                          << "-1"
                                          << "None";
    QTest::newRow("channel name, absent") << "channelName"
                                          << "55"
                                          << "None";
    QTest::newRow("channel id") << "channelId"
                                << "Dup"
                                << "1";
    QTest::newRow("channel id, absent") << "channelId"
                                        << "Line 9"
                                        << "-1";
    QTest::newRow("alarm name, first in class order") << "alarmName"
                                                      << "1"
                                                      << "A1";
    QTest::newRow("alarm name, class order not add order") << "alarmName"
                                                           << "60"
                                                           << "late";
    // An absent alarm gives an empty string, whereas absent tags and channels give "None".
    QTest::newRow("alarm name, absent") << "alarmName"
                                        << "99"
                                        << "";
    QTest::newRow("alarm desc") << "alarmDesc"
                                << "2"
                                << "A2 desc";
    QTest::newRow("alarm desc, absent") << "alarmDesc"
                                        << "99"
                                        << "";
    QTest::newRow("alarm id") << "alarmId"
                              << "Other1"
                              << "1";
    QTest::newRow("alarm id, absent") << "alarmId"
                                      << "nope"
                                      << "-1";
}

void TestTagChannelItemModel::lookups()
{
    QFETCH(QString, lookup);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    // Built anew for each row of the table, so the look-ups cannot influence one another.
    Fixture f;
    TagChannelItemModel &m = f.model;
    // toInt gives 0 for a name; the branches that look up by name use the argument itself and
    // ignore this value.
    const int id = argument.toInt();
    QString result;
    if (lookup == "tagName")
        result = m.getTagNameWithID(id);
    else if (lookup == "tagId")
        result = QString::number(m.getTagIDWithName(argument));
    else if (lookup == "tagIndex")
        result = QString::number(m.getTagIndexWithID(id));
    else if (lookup == "tagIdAt")
        result = QString::number(m.getTagIDWithIndex(id));
    else if (lookup == "channelName")
        result = m.getChannelNameWithID(id);
    else if (lookup == "channelId")
        result = QString::number(m.getChannelIDWithName(argument));
    else if (lookup == "alarmName")
        result = m.getAlarmNameWithId(id);
    else if (lookup == "alarmDesc")
        result = m.getAlarmDescWithId(id);
    else if (lookup == "alarmId")
        result = QString::number(m.getAlarmIDWithName(argument));
    else
        QFAIL("unknown look-up");
    QCOMPARE(result, expected);
}

void TestTagChannelItemModel::itemLookupsGiveCellsOfTheFirstRow()
{
    Fixture f;
    // Compares indexes rather than texts, which proves the cell comes from row 1 and not from
    // "Dup" in row 3 with the same id.
    QCOMPARE(f.model.getChannelModelItem(1, 21), f.model.getChModel()->index(1, 21));
    QCOMPARE(text(f.model.getTagModelItem(100, 1)), QString("T100"));
    QCOMPARE(text(f.model.getChannelModelItemTag(100, 30)), QString("Line 1"));
    QCOMPARE(text(f.model.getAlarmClassModelItem(60, 3)), QString("Zeta"));
    QVERIFY(!f.model.getTagModelItem(999, 0).isValid());
    QVERIFY(!f.model.getTagModelItem(100, 31).isValid()); // no such column

    // A tag with id -1 is what getTagIndexWithID falls back to.
    pEtiketDef_t unnumbered = tag(-1, "unnumbered", -1);
    f.model.addTag(unnumbered);
    // The fixture has five tags in rows 0 to 4, so the tag just added is in row 5, and the absent
    // id 999 leads there.
    QCOMPARE(f.model.getTagIndexWithID(999), 5);
}

void TestTagChannelItemModel::lookupsFollowRemovalsAndUpdates()
{
    Fixture f;
    TagChannelItemModel &m = f.model;
    pEtiketDef_t unnumbered = tag(-1, "unnumbered", -1);
    // With a tag of id -1 present, a removal that used the fallback of getTagIndexWithID would
    // delete it for an absent id.
    m.addTag(unnumbered);

    // Removes only the first row with id 100, in the flat model and under its channel. The next
    // 100 then answers, and the tags behind the removed row move up by one.
    m.removeTag(100);
    QCOMPARE(m.getTagNameWithID(100), QString("Second100"));
    QCOMPARE(text(m.getChannelModelItemTag(100, 1)), QString("Second100"));
    QCOMPARE(m.getTagIDWithName("T100"), -1);
    QCOMPARE(m.getTagIndexWithID(102), 1);

    // An absent id removes nothing, not even the tag with id -1.
    m.removeTag(999);
    m.removeFromTagModel(999);
    // Six tags less the one removed; the two calls for 999 changed nothing.
    QCOMPARE(m.getTotalTagCount(), 5);
    QCOMPARE(m.getTagNameWithID(-1), QString("unnumbered"));

    // The arguments are id, column and new value. Unlike an edit through a view, this changes the
    // flat row and the row under the channel together.
    m.updateTagData(101, 1, "Renamed");
    QCOMPARE(m.getTagIDWithName("Renamed"), 101);
    QCOMPARE(text(m.getChannelModelItemTag(101, 1)), QString("Renamed"));
    // Column 0 is the id itself, so the tag must be found under 555 in both models from now on and
    // no longer under 101.
    m.updateTagData(101, 0, 555);
    QCOMPARE(m.getTagNameWithID(555), QString("Renamed"));
    QCOMPARE(text(m.getChannelModelItemTag(555, 1)), QString("Renamed"));
    QCOMPARE(m.getTagNameWithID(101), QString("None"));
    m.updateTagData(4242, 1, "nobody"); // absent: nothing

    m.removeChannel(1);
    QCOMPARE(m.getChannelNameWithID(1), QString("Dup"));
    QCOMPARE(m.getTagNameWithID(100), QString("Second100")); // flat tags stay

    // Removes the first alarm with id 1 in class order, A1. A3 stays under "Pumps", and "Other1"
    // now answers for the id.
    m.removeAlarm(1);
    QCOMPARE(m.getAlarmNameWithId(1), QString("Other1"));
    QCOMPARE(m.getAlarmClassModel()->rowCount(m.getAlarmClassModel()->index(0, 0)), 1);
    // Takes alarms 70 and 60 of "Zeta" with it, so the other alarm 60, in "Alpha", becomes the
    // first.
    m.removeAlarmClass("Zeta");
    QCOMPARE(m.getAlarmNameWithId(60), QString("early"));
    QCOMPARE(m.getAlarmNameWithId(70), QString());
    QCOMPARE(topLevelTexts(m.getAlarmClassModel()), (QStringList{"Pumps", "", "Valves", "Alpha"}));
    m.removeAlarmClass("Nope");
    m.removeAlarm(999);
    QCOMPARE(m.getAlarmModel()->rowCount(), 7); // the flat alarm model keeps its rows

    // A class row added after removals is found again.
    m.addAlarm(alarm(90, "new", "Zeta"), false);
    QCOMPARE(text(m.getAlarmClassModelItem(90, 3)), QString("Zeta"));
}

void TestTagChannelItemModel::lookupsFollowOutsideEdits()
{
    Fixture f;
    TagDatabaseItemModel *tags = f.model.getTagModel();
    // A view editing cells: the edit shows in that model only, and the
    // look-ups follow it.
    QVERIFY(tags->setData(tags->index(0, 1), "Edited"));
    // The look-up by name must drop the old text and take the new one, without any call to the tag
    // database about the edit.
    QCOMPARE(f.model.getTagIDWithName("Edited"), 100);
    QCOMPARE(f.model.getTagIDWithName("T100"), -1);
    QCOMPARE(text(f.model.getChannelModelItemTag(100, 1)), QString("T100"));
    QVERIFY(tags->setData(tags->index(1, 0), "0101"));
    QCOMPARE(f.model.getTagNameWithID(101), QString("None"));         // the text is not the id's
    QCOMPARE(text(f.model.getTagModelItem(101, 1)), QString("T101")); // but it reads as the id

    // A view removing rows.
    QVERIFY(tags->removeRows(0, 2));
    // Rows 0 and 1 were the edited tags 100 and 101. Tag 102 moves to row 0, and the second 100 is
    // the only one left with its id.
    QCOMPARE(f.model.getTagNameWithID(100), QString("Second100"));
    QCOMPARE(f.model.getTagIndexWithID(102), 0);
    QCOMPARE(f.model.getTagIDWithName("Edited"), -1);

    // Edits are dropped with the rows at a clear.
    f.model.clear();
    f.model.addChannel(channel(1, "Line 1", 0, true));
    // Lands in row 0, the row whose name cell was edited before the clear, and must show its own
    // name there.
    pEtiketDef_t again = tag(100, "Again", 1);
    f.model.addTag(again);
    QCOMPARE(text(f.model.getTagModel()->index(0, 1)), QString("Again"));
}

// Thousands of rows whose ids differ only in their high bits, each id and
// name twice: every look-up still gives the first row, and a first row whose
// id text is not the id's number leaves the name to the next row whose is.
void TestTagChannelItemModel::lookupsInALargeProject()
{
    TagChannelItemModel model;
    model.addChannel(channel(1, "Line 1", 0, true));
    constexpr int count = 3000;
    // A tag "T" + i of the first round is in row 2 * i, with its "R0" partner right behind it. The
    // second round repeats the ids and the "T" names 6000 rows later.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i) {
            // The low 16 bits of these ids are all 0, so a table that used only the low bits would
            // put every id in one place. The largest, 2999 * 65536 = 196542464, still fits an int.
            pEtiketDef_t record = tag(i << 16, QStringLiteral("T%1").arg(i), 1);
            // The description holds the round, so "0" in a record found later proves that it is
            // the first row and not its double.
            record.Description = QString::number(round);
            model.addTag(record);
            pEtiketDef_t renamed = tag(i << 16, QStringLiteral("R%1.T%2").arg(round).arg(i), 1);
            model.addTag(renamed);
        }
    }
    TagDatabaseItemModel *tags = model.getTagModel();
    for (int i = 0; i < count; ++i) {
        QCOMPARE(model.getTagNameWithID(i << 16), QStringLiteral("T%1").arg(i));
        QCOMPARE(model.getTagIndexWithID(i << 16), 2 * i);
        // The "R1" names occur once, in the second half of the rows, so the look-up must also get
        // past thousands of earlier rows that share these ids.
        QCOMPARE(model.getTagIDWithName(QStringLiteral("R1.T%1").arg(i)), i << 16);
        QCOMPARE(model.tagRecordWithID(i << 16)->Description, QString("0"));
    }
    QCOMPARE(model.getTagNameWithID(1), QString("None"));
    QCOMPARE(model.getTagIDWithName("R2.T0"), -1);

    // Row 10 is "T5" of the first round, and its id text becomes "0327680". As a number that is
    // still 5 * 65536 = 327680, so the cell look-up stays with "T5", while the look-up of the name
    // goes on to row 11, "R0.T5".
    QVERIFY(tags->setData(tags->index(10, TagColumn::Id), "0" + QString::number(5 << 16)));
    QCOMPARE(model.getTagNameWithID(5 << 16), QString("R0.T5"));
    QCOMPARE(text(model.getTagModelItem(5 << 16, TagColumn::Name)), QString("T5"));
}

// Ids far apart and near, negative and at the ends of the range, one far
// ahead of the ids counted up from 0 until those reach it; names of every
// length up to 40 characters, alike but for their last one, looked up with
// strings of their own: each look-up gives the first row.
void TestTagChannelItemModel::lookupsOfIdsAndNamesOfAnyShape()
{
    TagChannelItemModel model;
    model.addChannel(channel(1, "Line 1", 0, true));
    // addTag needs a record it can write to, hence the local variable.
    auto add = [&model](int id, const QString &name) {
        pEtiketDef_t record = tag(id, name, 1);
        model.addTag(record);
    };
    // 5000 and 3000 also come up in the count from 0 to 5999 below. They then get a second row,
    // and the first, named "apart", must go on answering.
    const QVector<int> apart = {5000, -7, INT_MAX, INT_MIN, 3000};
    for (int id : apart)
        add(id, QStringLiteral("apart %1").arg(id));
    // Lengths 0 to 40; each name comes back every 41 * 26 ids, the empty one every 41.
    auto nameOf = [](int id) {
        // For id 45 the length is 45 % 41 = 4 and the last letter number 45 / 41 = 1, which gives
        // "nnnb". Id 41 has length 0 and an empty name.
        const int length = id % 41;
        QString name(length, QChar('n'));
        if (length > 0)
            name[length - 1] = QChar('a' + (id / 41) % 26);
        return name;
    };
    // Names repeat after 41 * 26 = 1066 ids, so 6000 ids give each name at least five rows.
    constexpr int count = 6000;
    for (int id = 0; id < count; ++id)
        add(id, nameOf(id));

    for (int id : apart)
        QCOMPARE(model.getTagNameWithID(id), QStringLiteral("apart %1").arg(id));
    for (int id = 0; id < count; ++id) {
        if (!apart.contains(id))
            QCOMPARE(model.getTagNameWithID(id), nameOf(id));
        const QString name = nameOf(id);
        // Built from the characters, the copy shares no buffer with the name, so a match has to
        // compare contents and not addresses.
        const QString copy(name.constData(), name.size()); // characters of its own
        // The first row with a name has the id's remainder by 1066: id 2177 has the same name as
        // id 45, so 45 is expected. Empty names all lead to id 0.
        QCOMPARE(model.getTagIDWithName(copy), name.isEmpty() ? 0 : id % (41 * 26));
    }
    // One past the last id counted up, and next to the existing -7: neighbours of present ids must
    // not be taken for them.
    QCOMPARE(model.getTagNameWithID(count), QString("None"));
    QCOMPARE(model.getTagNameWithID(-8), QString("None"));
    // These have the length and leading letters of real names and differ only in the last
    // character, so a comparison that stopped early would find a tag.
    for (int length = 1; length <= 40; ++length)
        QCOMPARE(model.getTagIDWithName(QString(length - 1, QChar('n')) + QChar('#')), -1);
    QCOMPARE(model.getTagIndexWithID(5000), 0);
    // The five tags added first take rows 0 to 4, so id 4999 of the count is in row 5 + 4999 =
    // 5004.
    QCOMPARE(model.getTagIndexWithID(4999), 5 + 4999);
}

// The alarms' index by name is made at the first look-up by name: rows
// added before and after it, and after a clear, are all found, first in
// class order.
void TestTagChannelItemModel::alarmNamesFoundBeforeAndAfterTheFirstLookUp()
{
    TagChannelItemModel m;
    // "Late" is the first class used, so it stands before "Early" in class order, whatever the
    // names suggest.
    m.addAlarm(alarm(1, "A", "Late"), false);
    m.addAlarm(alarm(2, "B", "Early"), false);
    QCOMPARE(m.getAlarmIDWithName("A"), 1);
    m.addAlarm(alarm(3, "A", "Early"), false); // Early's rows come before Late's
    m.addAlarm(alarm(4, "C", "Late"), false);
    // Two alarms are now called "A"; alarm 1 is in the class made first and keeps the name.
    QCOMPARE(m.getAlarmIDWithName("A"), 1);
    QCOMPARE(m.getAlarmIDWithName("C"), 4);
    QCOMPARE(m.getAlarmNameWithId(3), QString("A"));
    m.clear();
    // The index exists by now, so the clear has to empty it too, or the name would lead to a row
    // that is gone.
    QCOMPARE(m.getAlarmIDWithName("C"), -1);
    m.addAlarm(alarm(5, "C", "Other"), false);
    QCOMPARE(m.getAlarmIDWithName("C"), 5);
}

void TestTagChannelItemModel::clearEmptiesAllButUserAlarms()
{
    Fixture f;
    TagChannelItemModel &m = f.model;
    // Copied into the user's model before the clear; the copy must outlive the row it was made
    // from.
    m.addUserAlarm(1);
    m.addAlarmLog(AlarmLog());
    m.clear();
    // These four lose their columns along with their rows, whereas the class model below keeps its
    // 20 columns.
    for (TagDatabaseItemModel *model :
         {m.getChModel(), m.getTagModel(), m.getAlarmModel(), m.getAlarmLogModel()}) {
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->columnCount(), 0);
    }
    QCOMPARE(m.getAlarmClassModel()->rowCount(), 0);
    QCOMPARE(m.getAlarmClassModel()->columnCount(), 20);
    // One class row, "Pumps", is left with the copied alarm.
    QCOMPARE(m.getAlarmsOfUserModel()->rowCount(), 1);

    QCOMPARE(m.getTagNameWithID(101), QString("None"));
    QCOMPARE(m.getChannelNameWithID(1), QString("None"));
    QCOMPARE(m.getAlarmIDWithName("A1"), -1);
    QVERIFY(!m.getChannelModelItemTag(100, 0).isValid());

    // The first row added after the clear brings the 22 columns back.
    m.addChannel(channel(1, "Again", 0, true));
    QCOMPARE(m.getChModel()->columnCount(), 22);
    pEtiketDef_t t = tag(100, "Back", 1);
    m.addTag(t);
    QCOMPARE(m.getTagNameWithID(100), QString("Back"));
    QCOMPARE(t.KanalName, QString("Again"));

    // The user's alarms have a clear of their own, which removes the rows and keeps the columns.
    m.clearAlarmsOfUser();
    QCOMPARE(m.getAlarmsOfUserModel()->rowCount(), 0);
    QCOMPARE(m.getAlarmsOfUserModel()->columnCount(), 20);
    QVERIFY(!m.getClassModelItemAlarm(1, 0).isValid());
}

// Parents, row and column counts, indexes and signals of all six models
// stay consistent through a load, edits, removals and clears.
void TestTagChannelItemModel::modelsKeepTheItemModelRules()
{
    TagChannelItemModel m;
    // Attached while the models are empty, so the testers see every change from the first row on.
    // Being declared after m, they are destroyed before the models they watch.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (QAbstractItemModel *model : {m.getChModel(), m.getTagModel(), m.getAlarmModel(),
                                      m.getAlarmClassModel(), m.getAlarmLogModel(), m.getAlarmsOfUserModel()})
        testers.emplace_back(
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    // The second round starts with a clear of filled models. The user's alarms are not cleared in
    // between, so they carry over into it.
    for (int round = 0; round < 2; ++round) {
        m.clear();
        m.addChannel(channel(-1, "None", 0, true));
        m.addChannel(channel(1, "Line 1", 2, true));
        m.addChannel(channel(2, "Line 2", 14, false));
        for (int id = 0; id < 30; ++id) {
            // id % 4 - 1 gives -1, 0, 1 or 2. No channel has id 0, so a quarter or so of the tags
            // are in the flat model only.
            pEtiketDef_t t = tag(id, QString("T%1").arg(id), id % 4 - 1);
            m.addTag(t);
        }
        for (int id = 0; id < 12; ++id)
            m.addAlarm(alarm(id, QString("A%1").arg(id), QString("C%1").arg(id % 3)), false);
        m.addUserAlarm(4);
        m.addAlarm(alarm(50, "mine", "C1"), true);
        AlarmLog log;
        m.addAlarmLog(log);

        m.updateTagData(7, 21, "edited"); // under Line 2
        QCOMPARE(text(m.getTagModelItem(7, 21)), QString("edited"));
        QCOMPARE(text(m.getChannelModelItemTag(7, 21)), QString("edited"));
        m.removeTag(6);
        m.removeChannel(1); // its tags' child rows go with it
        QCOMPARE(text(m.getChannelModelItemTag(7, 1)), QString("T7"));
        QVERIFY(!m.getChannelModelItemTag(10, 1).isValid()); // was under Line 1
        QCOMPARE(m.getTagNameWithID(10), QString("T10"));
        m.removeAlarm(3);
        m.removeAlarmClass("C2");
        m.removeUserAlarm(4);
        QCOMPARE(m.getChModel()->rowCount(), 2);
        // 30 tags less the one removed by removeTag: removing a channel leaves its tags in the
        // flat model.
        QCOMPARE(m.getTotalTagCount(), 29);
    }
    m.clearAlarmsOfUser();
    m.clearTags();
    m.clearChannels();
    m.clearAlarms();
    m.clearAlarmLogs();
}

void TestTagChannelItemModel::eventPassEvery500RowsRefusesChanges()
{
    TagChannelItemModel m;
    // The pass its owner hands it (the client's goes through NestedLoop).
    m.setEventPass([] { QCoreApplication::processEvents(); });
    m.addChannel(channel(-1, "None", 0, true));
    int passes = 0;
    bool sawEventPass = false;
    // Runs inside the event pass, while addTag is still at work. Clearing or adding then would
    // change the rows under that call, so both must be refused.
    auto interfere = [&] {
        ++passes;
        sawEventPass = m.isInEventPass();
        m.clear(); // e.g. a log-out arriving mid-load
        pEtiketDef_t intruder = tag(-5, "intruder", -1);
        m.addTag(intruder);
    };
    // A timer of 0 ms fires only when events are processed, and here that first happens in the
    // pass at the 500th tag.
    QTimer::singleShot(0, this, interfere);
    for (int id = 1; id < 500; ++id) {
        pEtiketDef_t t = tag(id, QString("T%1").arg(id), -1);
        m.addTag(t);
    }
    QCOMPARE(passes, 0);

    // Both messages must be registered before the tag that starts the pass. Qt Test fails the test
    // if one of them does not come, so this also checks that the refusals are reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("clear refused"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("addTag refused"));
    pEtiketDef_t last = tag(500, "T500", -1);
    m.addTag(last);
    QCOMPARE(passes, 1);
    QVERIFY(sawEventPass);
    QVERIFY(!m.isInEventPass());
    // All 500 tags are there, the last one included: the clear did not run and the intruder was
    // not added.
    QCOMPARE(m.getTotalTagCount(), 500);
    QCOMPARE(m.getChModel()->rowCount(m.getChModel()->index(0, 0)), 500);
    QCOMPARE(m.getTagIDWithName("intruder"), -1);

    // The flat alarm model hands over at its 500th row as well.
    QTimer::singleShot(0, this, [&] { ++passes; });
    for (int id = 1; id <= 500; ++id)
        m.addAlarm(alarm(id, QString("A%1").arg(id), QString("C%1").arg(id % 3)), false);
    // The second timer fired during the adding of the alarms, which shows that their rows start a
    // pass too.
    QCOMPARE(passes, 2);
    QCOMPARE(m.getAlarmNameWithId(500), QString("A500"));
}

// Added rows reach a model's views in one insertion per parent: at the
// event pass, when the event loop turns, or when the tag database is asked
// for a model; until then a view holding the model sees the rows it was told of.
void TestTagChannelItemModel::rowsAreAnnouncedInBlocks()
{
    TagChannelItemModel m;
    m.setEventPass([] { QCoreApplication::processEvents(); });
    // Fetched before rows are added, since a later fetch would itself announce the waiting rows.
    // The plain pointers show what a view sees until then.
    TagDatabaseItemModel *tags = m.getTagModel();
    TagDatabaseItemModel *channels = m.getChModel();
    TagDatabaseItemModel *classes = m.getAlarmClassModel();
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (QAbstractItemModel *model : {tags, channels, classes})
        testers.emplace_back(
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    // The spies and testers also make these models watched; without a watcher there would be no
    // announcement to count.
    QSignalSpy tagInserts(tags, &QAbstractItemModel::rowsInserted);
    QSignalSpy channelInserts(channels, &QAbstractItemModel::rowsInserted);
    QSignalSpy classInserts(classes, &QAbstractItemModel::rowsInserted);

    m.addChannel(channel(-1, "None", 0, true));
    m.addChannel(channel(1, "Line 1", 0, true));
    for (int id = 1; id <= 3; ++id) {
        pEtiketDef_t t = tag(id, QString("T%1").arg(id), -1);
        m.addTag(t);
    }
    // Three tags have been added, yet the watched model still reports none, because its row count
    // must agree with the signals sent so far.
    QCOMPARE(tags->rowCount(), 0);
    QCOMPARE(tagInserts.count(), 0);
    QCOMPARE(m.getTagIDWithName("T3"), 3); // the records are there at once
    // One turn of the event loop announces what is waiting: the three tags as a single insertion
    // of rows 0 to 2.
    QCoreApplication::processEvents();
    QCOMPARE(tagInserts.count(), 1);
    QCOMPARE(spanOf(tagInserts.at(0)), qMakePair(0, 2));
    QCOMPARE(tags->rowCount(), 3);
    // The channel rows came with their tags in one insertion.
    QCOMPARE(channelInserts.count(), 1);
    QCOMPARE(channels->rowCount(channels->index(0, 0)), 3);

    // Tags under a channel already shown: one insertion under it.
    int seenAtEventPass = -1;
    QTimer::singleShot(0, this, [&] { seenAtEventPass = tags->rowCount(); });
    for (int id = 4; id <= 500; ++id) {
        pEtiketDef_t t = tag(id, QString("T%1").arg(id), id % 2 ? -1 : 1);
        m.addTag(t);
    }
    // The timer ran in the pass of the 500th tag and already saw all 500 rows, so the rows are
    // announced before events are handled.
    QCOMPARE(seenAtEventPass, 500);
    QCOMPARE(tagInserts.count(), 2);
    QCOMPARE(spanOf(tagInserts.at(1)), qMakePair(3, 499));
    // One insertion from before, plus one under each of the two channels.
    QCOMPARE(channelInserts.count(), 3);
    // Channel -1 has the 3 tags from before and the 248 odd ids from 5 to 499; channel 1 has the
    // 249 even ids from 4 to 500.
    QCOMPARE(channels->rowCount(channels->index(0, 0)), 251);
    QCOMPARE(channels->rowCount(channels->index(1, 0)), 249);

    // New classes come with their alarms; later alarms, one insertion per class.
    for (int id = 0; id < 6; ++id)
        m.addAlarm(alarm(id, QString("A%1").arg(id), QString("C%1").arg(id % 3)), false);
    QCoreApplication::processEvents();
    // Three new classes with two alarms each arrive as one insertion of class rows, with their
    // alarms already below them.
    QCOMPARE(classInserts.count(), 1);
    QCOMPARE(classes->rowCount(classes->index(2, 0)), 2);
    for (int id = 6; id < 12; ++id)
        m.addAlarm(alarm(id, QString("A%1").arg(id), QString("C%1").arg(id % 3)), false);
    // No event loop turns here; fetching the model is what announces the six new alarms. C1 then
    // has ids 1, 4, 7 and 10.
    QCOMPARE(m.getAlarmClassModel()->rowCount(classes->index(1, 0)), 4);
    // The one insertion of the classes, plus one under each of the three.
    QCOMPARE(classInserts.count(), 4);

    // A removal by a view first shows the rows behind the removed one.
    pEtiketDef_t late = tag(900, "late", -1);
    m.addTag(late);
    QVERIFY(tags->removeRows(0, 1));
    // 500 rows shown, one waiting and one removed. Had the waiting row not been shown first, the
    // view's row numbers and the records would no longer agree.
    QCOMPARE(tags->rowCount(), 500);
    QCOMPARE(text(tags->index(499, TagColumn::Name)), QString("late"));
    QCOMPARE(m.getTagIndexWithID(900), 499);
}

// After a clear the models grow their columns again with the first row: the
// indexes still take each row's keys from its record as it comes, so a
// look-up by id or name reads no cell and tells no view of rows (reading
// cells would announce them first).
void TestTagChannelItemModel::aLoadAfterAClearKeepsItsKeysAsRowsCome()
{
    TagChannelItemModel m;
    // The spies are connected before the clear, so the models are watched during the whole load
    // and any early announcement would be counted.
    QSignalSpy tagInserts(m.getTagModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy channelInserts(m.getChModel(), &QAbstractItemModel::rowsInserted);
    m.clear();
    m.addChannel(channel(-1, "None", 0, true));
    m.addChannel(channel(1, "Line 1", 0, true));
    for (int id = 1; id <= 3; ++id) {
        pEtiketDef_t t = tag(id, QString("T%1").arg(id), 1);
        m.addTag(t);
        // The channel is found while its own row is still waiting to be announced.
        QCOMPARE(t.KanalName, QString("Line 1"));
    }
    QCOMPARE(m.getTagIDWithName("T2"), 2);
    QCOMPARE(m.getTagNameWithID(3), QString("T3"));
    QCOMPARE(m.getChannelNameWithID(1), QString("Line 1"));
    // Three look-ups and three adds have passed without a signal, so none of them read a cell.
    QCOMPARE(tagInserts.count(), 0);
    QCOMPARE(channelInserts.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(tagInserts.count(), 1);
    // Both channels and the tags under the second come in one insertion, as the tags belong to
    // rows that were themselves new.
    QCOMPARE(channelInserts.count(), 1);
}

// Rows added while nothing watches a model are told to no one; a view
// that comes later finds them all, and is told of the rows after them.
void TestTagChannelItemModel::rowsAddedUnwatchedAreThereForALaterView()
{
    TagChannelItemModel m;
    m.addChannel(channel(1, "Line 1", 0, true));
    for (int id = 1; id <= 3; ++id) {
        pEtiketDef_t t = tag(id, QString("T%1").arg(id), 1);
        m.addTag(t);
    }
    TagDatabaseItemModel *tags = m.getTagModel();
    TagDatabaseItemModel *channels = m.getChModel();
    // With no watcher to keep in step with, the count is right at once, without a turn of the
    // event loop.
    QCOMPARE(tags->rowCount(), 3);
    QCOMPARE(channels->rowCount(channels->index(0, 0)), 3);

    // From here on the channel model is watched, so the next tag has to be announced there, while
    // the flat model still has no watcher.
    QAbstractItemModelTester tester(channels, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy channelInserts(channels, &QAbstractItemModel::rowsInserted);
    pEtiketDef_t t = tag(4, "T4", 1);
    m.addTag(t);
    QCoreApplication::processEvents();
    QCOMPARE(channelInserts.count(), 1);
    // Row 3 only: the three earlier tags were there before the spy and are not announced again.
    QCOMPARE(spanOf(channelInserts.at(0)), qMakePair(3, 3));
    QCOMPARE(text(channels->index(3, TagColumn::Name, channels->index(0, 0))), QString("T4"));
    QCOMPARE(tags->rowCount(), 4); // unwatched still
}

// Generates main() with an application object, which the timers and processEvents need. The moc
// file is included below because the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_MAIN(TestTagChannelItemModel)
#include "tst_tagchannelitemmodel.moc"
