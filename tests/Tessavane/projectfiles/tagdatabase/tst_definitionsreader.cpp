/*
 * Tests how a definitions document becomes records: the reading of each kind of value, absent
 * elements, which lists and names count, and documents that do not parse. Most tests build a small
 * document as text, parse it through read() and compare either one field or a whole record by
 * means of field maps. An absent element, an empty one and an unreadable one can give different
 * results, and the tables pin down these differences. The last tests cover the log filter's JSON
 * form by itself, in both directions.
 */
#include "recordfields.h"

#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include <QRegularExpression>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Tree = QScopedPointer<FileDataTree>;

// Encodes the text first so that the overload for document bytes is chosen; a QString argument
// would be taken as a file path. The caller owns the returned tree.
FileDataTree *read(const QString &xml)
{
    return TgchFileProcessor::loadFileData(xml.toUtf8());
}

// A document with one record of the given kind holding the given children.
QString oneRecord(const QString &kind, const QString &children)
{
    // Any kind other than "channel" and "tag" falls through to an alarm, here and in
    // onlyRecordOf().
    if (kind == "channel")
        return "<CTDefinitions><ChannelList><Channel>" + children +
               "</Channel></ChannelList></CTDefinitions>";
    if (kind == "tag")
        return "<CTDefinitions><TagList><Tag>" + children + "</Tag></TagList></CTDefinitions>";
    return "<CTDefinitions><AlarmList><Alarm>" + children + "</Alarm></AlarmList></CTDefinitions>";
}

// Returns an empty map when the tree does not hold exactly the one record, which the callers then
// see as a missing field.
Fields onlyRecordOf(const QString &kind, const FileDataTree &tree)
{
    // Two channels are expected, because the reader puts the pseudo channel "None" at index 0 and
    // the record from the document follows it.
    if (kind == "channel")
        return tree.channels.size() == 2 ? fieldsOf(*tree.channels.at(1)) : Fields();
    if (kind == "tag")
        return tree.tags.size() == 1 ? fieldsOf(*tree.tags.at(0)) : Fields();
    return tree.alarms.size() == 1 ? fieldsOf(*tree.alarms.at(0)) : Fields();
}

// Compares the only channel with a default record named "None", so any field taken from the
// document would show.
void expectOnlyNone(const FileDataTree *tree)
{
    QVERIFY(tree);
    QCOMPARE(tree->channels.size(), 1);
    pKanalDef_t none;
    none.Name = "None";
    QCOMPARE(firstDifference(fieldsOf(*tree->channels.at(0)), fieldsOf(none)), QString());
    QVERIFY(tree->tags.isEmpty());
    QVERIFY(tree->alarms.isEmpty());
}

} // namespace

class TestDefinitionsReader : public QObject
{
    Q_OBJECT
private slots:
    void fieldReading_data();
    void fieldReading();
    void wholeRecordWithNoChildren_data();
    void wholeRecordWithNoChildren();
    void pseudoChannelNone_data();
    void pseudoChannelNone();
    void unparsableDocumentGivesOnlyNoneAndLogsPosition_data();
    void unparsableDocumentGivesOnlyNoneAndLogsPosition();
    void onlyFirstListsAndExactNamesAreRead();
    void recordsKeepDocumentOrderAndDuplicates();
    void subscribers_data();
    void subscribers();
    void missingFileGivesNull();
    void logFilterFromJson_data();
    void logFilterFromJson();
    void logFilterWritesNonFiniteAsNull();
};

// One table for the value readings: absent elements, conversions and limits.
void TestDefinitionsReader::fieldReading_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("children");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Absent ids do not all read alike: -1 for a channel's Id and GroupID and a tag's Kanal_Id,
    // but 0 for the Id of a tag or an alarm.
    QTest::newRow("channel Id absent") << "channel"
                                       << "<Name>A</Name>"
                                       << "Id"
                                       << "-1";
    QTest::newRow("channel GroupID absent") << "channel"
                                            << "<Name>A</Name>"
                                            << "GroupID"
                                            << "-1";
    QTest::newRow("channel Enabled absent") << "channel"
                                            << "<Name>A</Name>"
                                            << "Enabled"
                                            << "0";
    // Absent gives an empty text, although a default record has a single blank here.
    QTest::newRow("channel Station absent") << "channel"
                                            << "<Name>A</Name>"
                                            << "Station"
                                            << "";
    // Texts are not trimmed: a lone blank stays, while blanks around a number do no harm, as " 12
    // " below shows.
    QTest::newRow("channel Station blank kept") << "channel"
                                                << "<Station> </Station>"
                                                << "Station"
                                                << " ";
    // Absent gives 0, not the 1080 of a default record.
    QTest::newRow("channel ServerPORT absent") << "channel"
                                               << ""
                                               << "ServerPORT"
                                               << "0";
    // Highest unsigned 32-bit value, which a signed int could not hold.
    QTest::newRow("channel ServerPORT max") << "channel"
                                            << "<ServerPORT>4294967295</ServerPORT>"
                                            << "ServerPORT"
                                            << "4294967295";
    QTest::newRow("channel Id blanks") << "channel"
                                       << "<Id> 12 </Id>"
                                       << "Id"
                                       << "12";
    // An element that is there but holds no number gives 0, not the -1 of an absent one. The empty
    // element in the next row behaves the same way.
    QTest::newRow("channel Id word") << "channel"
                                     << "<Id>twelve</Id>"
                                     << "Id"
                                     << "0";
    QTest::newRow("channel Id empty") << "channel"
                                      << "<Id></Id>"
                                      << "Id"
                                      << "0";
    // Any number but 0 would turn a bool on; 2 is stored as true and shows as 1.
    QTest::newRow("channel Enabled 2") << "channel"
                                       << "<Enabled>2</Enabled>"
                                       << "Enabled"
                                       << "1";
    // A CDATA section and the plain text after it are joined into one value, with the blank
    // between them kept.
    QTest::newRow("channel name CDATA+text") << "channel"
                                             << "<Name><![CDATA[a<b]]> c</Name>"
                                             << "Name"
                                             << "a<b c";
    // Of repeated elements the first one counts.
    QTest::newRow("channel first of two") << "channel"
                                          << "<Id>1</Id><Id>2</Id>"
                                          << "Id"
                                          << "1";

    QTest::newRow("tag Kanal_Id absent") << "tag"
                                         << ""
                                         << "Kanal_Id"
                                         << "-1";
    QTest::newRow("tag Id absent") << "tag"
                                   << ""
                                   << "Id"
                                   << "0";
    QTest::newRow("tag PollFrequency absent") << "tag"
                                              << ""
                                              << "PollFrequency"
                                              << "0";
    QTest::newRow("tag VariableType absent") << "tag"
                                             << ""
                                             << "VariableType"
                                             << "0";
    // The spare fields are not read from the document, so the default 1 of this flag remains.
    QTest::newRow("tag spare defaults stay") << "tag"
                                             << ""
                                             << "SpareFlag"
                                             << "1";
    // A negative size gives 0 and does not wrap round to a large number.
    QTest::newRow("tag VariableSize -1") << "tag"
                                         << "<VariableSize>-1</VariableSize>"
                                         << "VariableSize"
                                         << "0";
    // The number is cut to its low 8 bits: 257 - 256 = 1.
    QTest::newRow("tag IsLogging 257") << "tag"
                                       << "<IsLogging>257</IsLogging>"
                                       << "IsLogging"
                                       << "1";
    // Cut to 8 bits as well, but signed: 255 - 256 = -1.
    QTest::newRow("tag TagType 255") << "tag"
                                     << "<TagType>255</TagType>"
                                     << "TagType"
                                     << "-1";
    QTest::newRow("tag LoggingFreq 0.5") << "tag"
                                         << "<LoggingFreq>0.5</LoggingFreq>"
                                         << "LoggingFreq"
                                         << "0.5";
    // Only a point separates decimals, whatever the locale; with a comma the whole text is
    // unreadable and gives 0, not 0.5 and not an error.
    QTest::newRow("tag LoggingFreq comma") << "tag"
                                           << "<LoggingFreq>0,5</LoggingFreq>"
                                           << "LoggingFreq"
                                           << "0";
    QTest::newRow("tag ReadRight1 min") << "tag"
                                        << "<ReadRight1>-9223372036854775808</ReadRight1>"
                                        << "ReadRight1"
                                        << "-9223372036854775808";
    // One above the highest signed 64-bit value; it gives 0 and is not held at the limit.
    QTest::newRow("tag Option overflow") << "tag"
                                         << "<Option>9223372036854775808</Option>"
                                         << "Option"
                                         << "0";
    // Without a usable JSON object the filter keeps its defaults: type 0 and two NaN reference
    // values. The rows for an empty text and for plain words expect the same.
    QTest::newRow("tag filter absent") << "tag"
                                       << ""
                                       << "LogFilterOptions"
                                       << "0,nan,nan";
    QTest::newRow("tag filter empty") << "tag"
                                      << "<LogFilterOptions></LogFilterOptions>"
                                      << "LogFilterOptions"
                                      << "0,nan,nan";
    QTest::newRow("tag filter words") << "tag"
                                      << "<LogFilterOptions>plain words</LogFilterOptions>"
                                      << "LogFilterOptions"
                                      << "0,nan,nan";
    // Once an object is found, a missing refval2 gives 0, no longer the default NaN.
    QTest::newRow("tag filter object")
        << "tag"
        << R"(<LogFilterOptions>{"filtertype": 2, "refval1": 1.5}</LogFilterOptions>)"
        << "LogFilterOptions"
        << "2,1.5,0";

    QTest::newRow("alarm Id absent") << "alarm"
                                     << ""
                                     << "Id"
                                     << "0";
    QTest::newRow("alarm class absent") << "alarm"
                                        << ""
                                        << "alarm_class"
                                        << "";
    QTest::newRow("alarm ackrequired absent") << "alarm"
                                              << ""
                                              << "ackrequired"
                                              << "0";
    QTest::newRow("alarm limit_tag_id absent") << "alarm"
                                               << ""
                                               << "limit_tag_id"
                                               << "0";
    // limitVal has single precision, so 0.1 comes back as 0.10000000149011612. The expected text
    // goes through the same rounding.
    QTest::newRow("alarm limitVal single") << "alarm"
                                           << "<limitVal>0.1</limitVal>"
                                           << "limitVal" << fieldText(double(0.1f));
    // 1e39 is beyond the largest float, about 3.4e38, and gives 0 rather than infinity.
    QTest::newRow("alarm limitVal too big") << "alarm"
                                            << "<limitVal>1e39</limitVal>"
                                            << "limitVal"
                                            << "0";
    // Unlike a channel's Enabled, this field is a number and keeps -1.
    QTest::newRow("alarm enabled -1") << "alarm"
                                      << "<enabled>-1</enabled>"
                                      << "enabled"
                                      << "-1";
}

void TestDefinitionsReader::fieldReading()
{
    QFETCH(QString, kind);
    QFETCH(QString, children);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    Tree tree(read(oneRecord(kind, children)));
    const Fields fields = onlyRecordOf(kind, *tree);
    // Tells a record that was not read from a field whose right value is an empty text; value()
    // alone would give an empty text for both.
    QVERIFY2(fields.contains(field), "record not read");
    QCOMPARE(fields.value(field), expected);
}

// A record element without children: every field is the absent reading.
void TestDefinitionsReader::wholeRecordWithNoChildren_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Fields>("expected");

    // Starts from a default record and changes only the fields whose absent reading differs from
    // the default. Those not named here, such as Id with its -1, must come out of the reader at
    // their defaults.
    pKanalDef_t channel;
    channel.Name = channel.ServerIP = channel.FilterIP = channel.Station = QString();
    channel.ServerPORT = channel.ListenPORT = channel.Comport = channel.Baudrate = 0;
    channel.Databit = channel.Stopbit = channel.ResponseTimeout = channel.ConnectionTimeout = 0;
    channel.FrameTimeout = 0;
    channel.Enabled = false;
    QTest::newRow("channel") << "channel" << fieldsOf(channel);

    // Kanal_Id, the spare fields and the log filter are left alone, since their absent reading is
    // the default.
    pEtiketDef_t tag;
    tag.Name = tag.DeviceAddress = tag.VariableAddress = QString();
    tag.Id = 0;
    tag.PollFrequency = 0;
    tag.VariableSize = 0;
    tag.VariableType = 0;
    tag.Enabled = false;
    QTest::newRow("tag") << "tag" << fieldsOf(tag);

    pAlarmItem_t alarm;
    alarm.Id = 0;
    alarm.alarm_class = QString();
    alarm.ackrequired = alarm.islogging = 0;
    alarm.tagID = alarm.limit_tag_id = alarm.limit_tag2_id = 0;
    QTest::newRow("alarm") << "alarm" << fieldsOf(alarm);
}

void TestDefinitionsReader::wholeRecordWithNoChildren()
{
    QFETCH(QString, kind);
    QFETCH(Fields, expected);
    Tree tree(read(oneRecord(kind, QString())));
    QCOMPARE(firstDifference(onlyRecordOf(kind, *tree), expected), QString());
}

void TestDefinitionsReader::pseudoChannelNone_data()
{
    QTest::addColumn<QString>("channels");
    QTest::addColumn<QStringList>("expectedNames");

    // A "None" in the document is dropped together with its Id 7 and Station "x"; it neither
    // doubles the leading record nor fills it.
    QTest::newRow("none in file dropped")
        << "<Channel><Name>None</Name><Id>7</Id><Station>x</Station></Channel>"
           "<Channel><Name>A</Name></Channel>"
        << QStringList{"None", "A"};
    // Only the exact name is dropped. Other case, or a blank in front as in the next row, makes it
    // an ordinary channel.
    QTest::newRow("lower case kept") << "<Channel><Name>none</Name></Channel>" << QStringList{"None", "none"};
    QTest::newRow("leading blank kept")
        << "<Channel><Name> None</Name></Channel>" << QStringList{"None", " None"};
    // The leading "None" is there even when the document has no channels.
    QTest::newRow("no channels") << "" << QStringList{"None"};
}

void TestDefinitionsReader::pseudoChannelNone()
{
    QFETCH(QString, channels);
    QFETCH(QStringList, expectedNames);
    Tree tree(read("<CTDefinitions><ChannelList>" + channels + "</ChannelList></CTDefinitions>"));
    QStringList names;
    for (const pKanalDef_t *c : tree->channels)
        names << c->Name;
    QCOMPARE(names, expectedNames);
    // The leading "None" is always a fresh default record, whatever the file says.
    QCOMPARE(tree->channels.at(0)->Id, -1);
    QCOMPARE(tree->channels.at(0)->Station, QString(" "));
    QCOMPARE(tree->channels.at(0)->ServerPORT, 1080u);
}

void TestDefinitionsReader::unparsableDocumentGivesOnlyNoneAndLogsPosition_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Holds the start of the position in the message; the pattern accepts more text after it, so
    // rows may give the line alone where the column is not pinned down.
    QTest::addColumn<QString>("position");
    QTest::newRow("empty") << QByteArray() << "line 1, column 0";
    QTest::newRow("not xml") << QByteArray("hello") << "line 1, column 1";
    QTest::newRow("cut") << QByteArray("<CTDefinitions>\n<TagList><Tag><Name>x</Name></Tag>") << "line 2";
    // The length 6 is given because the first byte is zero and would otherwise end the string at
    // once.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe<a>", 6) << "line";
    // Each tag takes 3 characters, so column 771 is the end of the 257th: parsing stops there
    // instead of going through all 100000 levels.
    QTest::newRow("nested too deep") << QByteArray("<a>").repeated(100000) << "line 1, column 771";
    // Entities that multiply: a0 has 10 characters and each level repeats the one before ten
    // times, so a7 would grow to 100 million characters. The parser has to give up before that.
    QByteArray laughs = "<!DOCTYPE r [<!ENTITY a0 \"aaaaaaaaaa\">";
    for (int level = 1; level < 8; ++level)
        laughs += "<!ENTITY a" + QByteArray::number(level) + " \"" +
                  ("&a" + QByteArray::number(level - 1) + ";").repeated(10) + "\">";
    laughs += "]><r><TagList><Tag><Name>&a7;</Name></Tag></TagList></r>";
    QTest::newRow("entity expansion") << laughs << "line 1";
}

void TestDefinitionsReader::unparsableDocumentGivesOnlyNoneAndLogsPosition()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, position);
    // Must be set before the call. It also makes the test fail if the warning does not come, so
    // the logged position is really checked.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Definitions file does not parse: .+\\(" + position + ".*\\)$"));
    Tree tree(TgchFileProcessor::loadFileData(bytes));
    // A document that does not parse still gives a tree, unlike a file that cannot be read, which
    // gives null.
    expectOnlyNone(tree.data());
}

void TestDefinitionsReader::onlyFirstListsAndExactNamesAreRead()
{
    // The name of the root element does not matter, but the lists must be its direct children. A
    // Tag outside a list, names in lower case, unknown elements and a second TagList are passed
    // over without ending the reading, so "second" is still found after them.
    Tree tree(read("<Root>"
                   "<Tag><Name>top-level</Name></Tag>"
                   "<channellist><Channel><Name>lower</Name></Channel></channellist>"
                   "<TagList><Tag><Name>first</Name></Tag><tag><Name>lower</Name></tag><Other/>"
                   "<Tag><Name>second</Name></Tag></TagList>"
                   "<TagList><Tag><Name>second list</Name></Tag></TagList>"
                   "</Root>"));
    // Only the pseudo channel: "channellist" does not match ChannelList.
    QCOMPARE(tree->channels.size(), 1);
    QCOMPARE(tree->tags.size(), 2);
    QCOMPARE(tree->tags.at(0)->Name, QString("first"));
    QCOMPARE(tree->tags.at(1)->Name, QString("second"));
}

void TestDefinitionsReader::recordsKeepDocumentOrderAndDuplicates()
{
    Tree tree(read("<CTDefinitions><AlarmList>"
                   "<Alarm><Id>2</Id></Alarm><Alarm><Id>1</Id></Alarm><Alarm><Id>2</Id></Alarm>"
                   "</AlarmList></CTDefinitions>"));
    QList<int> ids;
    for (const pAlarmItem_t *a : tree->alarms)
        ids << a->Id;
    // Neither sorted nor merged: the repeated Id 2 stays as a record of its own.
    QCOMPARE(ids, (QList<int>{2, 1, 2}));
}

void TestDefinitionsReader::subscribers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("writers' form") << "{1,2,3}" << QList<int>{1, 2, 3};
    QTest::newRow("blanks") << "{ 1 , 2 ,3 }" << QList<int>{1, 2, 3};
    QTest::newRow("empty braces") << "{}" << QList<int>{};
    QTest::newRow("empty text") << "" << QList<int>{};
    // A piece that is no number is left out, not read as 0 as a plain number field would be.
    QTest::newRow("bad pieces dropped") << "{1,,x,4}" << QList<int>{1, 4};
    // The braces are optional.
    QTest::newRow("single number") << "12" << QList<int>{12};
    QTest::newRow("negative") << "{-3}" << QList<int>{-3};
}

void TestDefinitionsReader::subscribers()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    Tree tree(read(oneRecord("alarm", "<subscribers>" + text + "</subscribers>")));
    QCOMPARE(tree->alarms.at(0)->subscribers, expected);

    // An absent element gives the same empty list as empty braces.
    Tree absent(read(oneRecord("alarm", "")));
    QVERIFY(absent->alarms.at(0)->subscribers.isEmpty());
}

void TestDefinitionsReader::missingFileGivesNull()
{
    QTemporaryDir dir;
    // A QString argument names a file here. Null says that it could not be read, so callers have
    // to check before using the tree.
    QVERIFY(!TgchFileProcessor::loadFileData(dir.filePath("absent.xml")));
    QVERIFY(!TgchFileProcessor::loadFileData(dir.path())); // a folder is no file

    // The file name has no extension, so loading does not depend on one.
    QFile file(dir.filePath("defs"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<CTDefinitions><TagList><Tag><Name>T</Name></Tag></TagList></CTDefinitions>");
    // Closing writes out the buffered bytes; without it the reader could find the file still
    // empty.
    file.close();
    Tree tree(TgchFileProcessor::loadFileData(dir.filePath("defs")));
    QVERIFY(tree);
    QCOMPARE(tree->tags.size(), 1);
}

void TestDefinitionsReader::logFilterFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("full") << R"({"filtertype": 3, "refval1": -1.25, "refval2": 8})" << true << "3,-1.25,8";
    QTest::newRow("missing refval2") << R"({"filtertype": 2, "refval1": 1.5})" << true << "2,1.5,0";
    // An explicit null reads as 0, the same as a missing key, and not as NaN.
    QTest::newRow("nulls read as 0") << R"({"filtertype": 0, "refval1": null, "refval2": null})" << true
                                     << "0,0,0";
    // A type that is no whole int gives 0 but does not refuse the object. The next rows do the
    // same for 3000000000, above the int limit 2147483647, and for a number given as text.
    QTest::newRow("fractional type") << R"({"filtertype": 2.5})" << true << "0,0,0";
    QTest::newRow("type too big") << R"({"filtertype": 3000000000})" << true << "0,0,0";
    QTest::newRow("type as text") << R"({"filtertype": "2"})" << true << "0,0,0";
    // Refused input, here valid JSON that is no object, leaves the filter untouched, so the values
    // set beforehand remain.
    QTest::newRow("array") << "[1, 2]" << false << "7,1,2";
    QTest::newRow("empty") << "" << false << "7,1,2";
    QTest::newRow("invalid") << "{filtertype: 1" << false << "7,1,2";
}

void TestDefinitionsReader::logFilterFromJson()
{
    QFETCH(QString, json);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);
    LogFilterDef filter;
    // Values that no row would give by itself: "7,1,2" afterwards shows that nothing was written,
    // while a 0 shows that an accepted object replaced the old value.
    filter.filtertype = 7;
    filter.refval1 = 1;
    filter.refval2 = 2;
    QCOMPARE(filter.fromJsonString(json), accepted);
    QCOMPARE(fieldText(filter), expected);
}

void TestDefinitionsReader::logFilterWritesNonFiniteAsNull()
{
    const LogFilterDef defaults;
    // The default reference values are NaN, for which JSON has no number, so they are written as
    // null.
    QCOMPARE(defaults.toJsonString(),
             QString("{\n    \"filtertype\": 0,\n    \"refval1\": null,\n    \"refval2\": null\n}\n"));

    LogFilterDef back;
    QVERIFY(back.fromJsonString(defaults.toJsonString()));
    // The round trip is not exact for such values: NaN goes out as null and comes back as 0.
    QCOMPARE(fieldText(back), QString("0,0,0"));

    LogFilterDef filter;
    filter.filtertype = -4;
    // Infinity is written as null as well and so also returns as 0, while -4 and 0.125 survive
    // unchanged.
    filter.refval1 = qInf();
    filter.refval2 = 0.125;
    QJsonObject object;
    filter.writeToJson(object);
    QVERIFY(object.value("refval1").isNull());
    // back still holds the values of the first round trip, and a successful read replaces all
    // three.
    QVERIFY(back.fromJsonString(filter.toJsonString()));
    QCOMPARE(fieldText(back), QString("-4,0,0.125"));
}

QTEST_GUILESS_MAIN(TestDefinitionsReader)
#include "tst_definitionsreader.moc"
