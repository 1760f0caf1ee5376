/*
 * Drives TgchFileProcessor in both directions: record trees and item models are written as XML,
 * read back through loadFileData and compared with their source, while semicolon-separated text
 * goes in through loadTagsFromCSV. Exact text is checked beside the round trips, because a writer
 * and a reader that changed together would still agree with each other. The two XML writers differ
 * in header, indent, element order and escaping, yet one reader takes both. Tests that touch files
 * use a temporary folder of their own, so they don't depend on the order they run in.
 */
#include "recordfields.h"
#include "samplerecords.h"

#include "projectfiles/tagdatabase/openedfile.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include <QRegularExpression>
#include <QScopedPointer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Tree = QScopedPointer<FileDataTree>;

// A file that can't be opened gives the same empty array as an empty file, so a caller that needs
// the difference must check for it.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns only from this helper: a failed open is recorded, but the calling test runs on.
// Opening for writing drops the old content, and the QFile destructor flushes the new bytes before
// the caller reads them.
void writeText(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data is no test itself; it supplies
// the rows for the slot of the same name.
class TestDefinitionsWriters : public QObject
{
    Q_OBJECT
private slots:
    void recordsWriterRoundTrip();
    void recordsWriterForms();
    void recordsWriterEmptyTree();
    void recordsWriterKeepsTheFileFormat();
    void modelWriterRoundTrip();
    void modelWriterEmptyModelsAndMissingCells();
    void writersReportFailure();
    void csvImport_data();
    void csvImport();
    void csvImportFileLevel();
};

void TestDefinitionsWriters::recordsWriterRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defs.xml");
    Tree tree(sampleTree());
    QVERIFY(TgchFileProcessor::writeToFile(tree.data(), path));
    Tree back(TgchFileProcessor::loadFileData(path));
    // Stops here on a failed load, before the null pointer is dereferenced below.
    QVERIFY(back);
    expectSameRecords(*back, *tree);

    // A second pass gives the same bytes: nothing drifts.
    QVERIFY(TgchFileProcessor::writeToFile(back.data(), dir.filePath("again.xml")));
    QCOMPARE(contents(dir.filePath("again.xml")), contents(path));
}

void TestDefinitionsWriters::recordsWriterForms()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defs.xml");
    Tree tree(sampleTree());
    // These three numbers bring out the six significant digits of the %g style: 0.1234567 is
    // rounded to 0.123457, 1e6 turns to 1e+06 because its exponent reaches the precision, and
    // 0.00001 turns to 1e-05 because its exponent is below -4.
    tree->tags.at(0)->LoggingFreq = 0.1234567;
    tree->alarms.at(1)->limitVal = 1e6;
    tree->alarms.at(1)->checkVal1 = 0.00001;
    QVERIFY(TgchFileProcessor::writeToFile(tree.data(), path));
    const QString xml = QString::fromUtf8(contents(path));

    QVERIFY(
        xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CTDefinitions>\n    <ChannelList>\n"));
    QVERIFY(xml.endsWith("</CTDefinitions>\n"));
    QVERIFY(xml.contains("        <Channel>\n            <Name><![CDATA[None]]></Name>\n"));
    // A CDATA section ends at the first "]]>", so that sequence in a name must be cut in two: "]]"
    // closes the first section's text and ">" starts the next one. A reader joins both to "Line
    // <1> & ]]> more".
    QVERIFY(xml.contains("<Name><![CDATA[Line <1> & ]]]]><![CDATA[> more]]></Name>"));
    QVERIFY(xml.contains("<FilterIP>a&lt;b</FilterIP>"));
    QVERIFY(xml.contains("<Enabled>0</Enabled>"));
    QVERIFY(xml.contains("<TagType>-1</TagType>"));
    QVERIFY(xml.contains("<IsLogging>200</IsLogging>"));
    QVERIFY(xml.contains("<LoggingFreq>0.123457</LoggingFreq>"));
    QVERIFY(xml.contains("<limitVal>1e+06</limitVal>"));
    QVERIFY(xml.contains("<checkVal1>1e-05</checkVal1>"));
    QVERIFY(xml.contains("<subscribers>{5,7}</subscribers>"));
    QVERIFY(xml.contains("<subscribers>{12}</subscribers>"));
    QVERIFY(xml.contains("<subscribers>{}</subscribers>"));
    // The filter options are JSON text inside an element, so their quotes are escaped while their
    // line breaks stay.
    QVERIFY(xml.contains("<LogFilterOptions>{\n    &quot;filtertype&quot;: 2,\n"));
    QVERIFY(!xml.contains("DOCTYPE"));

    // The tag's children come in the records writer's order.
    const QStringList order{"<Name>",         "<PollFrequency>",  "<KanalName>",
                            "<Kanal_Id>",     "<DeviceAddress>",  "<VariableAddress>",
                            "<VariableSize>", "<VariableType>",   "<Id>",
                            "<Macro>",        "<IsLogging>",      "<LogFilterOptions>",
                            "<Equipment>",    "<Measuredentity>", "<Location>"};
    // Each search starts at the previous hit, so an element that is missing (-1) or comes too
    // early fails the comparison. The brackets in the search text keep "<Id>" from matching inside
    // "<Kanal_Id>".
    int from = xml.indexOf("<Tag>");
    for (const QString &element : order) {
        const int at = xml.indexOf(element, from);
        QVERIFY2(at > from, qPrintable(element));
        from = at;
    }

    Tree back(TgchFileProcessor::loadFileData(path));
    // Only the six written digits come back, so a logging frequency can lose precision on its
    // first save; 1e6 survives exactly.
    QCOMPARE(back->tags.at(0)->LoggingFreq, 0.123457);
    QCOMPARE(back->alarms.at(1)->limitVal, 1e6);
}

void TestDefinitionsWriters::recordsWriterEmptyTree()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.xml");
    // This tree lives on the stack, so the writer may only borrow the pointer it gets.
    FileDataTree empty;
    QVERIFY(TgchFileProcessor::writeToFile(&empty, path));
    QCOMPARE(contents(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CTDefinitions>\n"
                                        "    <ChannelList/>\n    <TagList/>\n    <AlarmList/>\n"
                                        "</CTDefinitions>\n"));
    Tree back(TgchFileProcessor::loadFileData(path));
    // The reader supplies one channel when the list is empty, so zero channels go out and one
    // comes back. Tags and alarms get no such stand-by record.
    QCOMPARE(back->channels.size(), 1);
    QVERIFY(back->tags.isEmpty() && back->alarms.isEmpty());
}

// The written file is a format that other programs read: every element's
// name, order and form are pinned by a file written before, and that file
// reads back into the records it was written from.
void TestDefinitionsWriters::recordsWriterKeepsTheFileFormat()
{
    const QString pinned =
        QStringLiteral(TV_SOURCE_DIR "/tests/Tessavane/projectfiles/tagdatabase/sampledefinitions.xml");
    const QByteArray expected = contents(pinned);
    // A missing file reads as empty; the check reports its path instead of a puzzling difference
    // in the first line.
    QVERIFY2(!expected.isEmpty(), qPrintable(pinned));

    QTemporaryDir dir;
    const QString path = dir.filePath("defs.xml");
    Tree tree(sampleTree());
    QVERIFY(TgchFileProcessor::writeToFile(tree.data(), path));
    const QList<QByteArray> written = contents(path).split('\n');
    const QList<QByteArray> lines = expected.split('\n');
    // Going line by line makes a failure show the one line that differs. The loop stops at the
    // shorter file, so the count below is what catches extra or missing lines at the end.
    for (int i = 0; i < qMin(written.size(), lines.size()); ++i)
        QCOMPARE(written.at(i), lines.at(i));
    QCOMPARE(written.size(), lines.size());

    // Reads the pinned file, not the fresh one, so files already stored must stay readable even if
    // the writer changes.
    Tree back(TgchFileProcessor::loadFileData(pinned));
    QVERIFY(back);
    expectSameRecords(*back, *tree);
}

// Channels and tags through the tag database model, out through the model
// writer and back through the reader.
void TestDefinitionsWriters::modelWriterRoundTrip()
{
    QTemporaryDir dir;
    Tree tree(sampleTree());
    TagChannelItemModel model;
    for (const pKanalDef_t *c : tree->channels)
        model.addChannel(*c);
    // A tag whose channel name "kept" must pass through the model unchanged, unlike the first
    // sample tag, which takes over the name of its channel.
    pEtiketDef_t orphan;
    orphan.Name = "orphan";
    orphan.Id = 300;
    orphan.Kanal_Id = 99;
    orphan.KanalName = "kept";
    orphan.LogFilterOptions.refval1 = orphan.LogFilterOptions.refval2 = 0; // NaN reads back as 0
    // The tree deletes the records it holds, but this one is on the stack. It must be taken out
    // again before the tree dies, so no check that can return early may stand between here and
    // removeAll.
    tree->tags.append(&orphan);
    for (pEtiketDef_t *t : tree->tags) {
        if (t)
            model.addTag(*t); // sets KanalName as the model does
    }
    tree->tags.removeAll(&orphan);

    OpenedFile opened;
    opened.filePath = dir.filePath("models.xml");
    opened.channelModel = model.getChModel();
    opened.tagModel = model.getTagModel();
    QVERIFY(TgchFileProcessor::writeToFile(&opened));

    const QString xml = QString::fromUtf8(contents(opened.filePath));
    // The model writer starts with a DOCTYPE and indents by one space, where the records writer
    // has an XML declaration and four spaces.
    QVERIFY(xml.startsWith("<!DOCTYPE ChannelAndTagDefinitions>\n<CTDefinitions>\n <ChannelList>\n"));
    QVERIFY(!xml.contains("<?xml"));
    QVERIFY(!xml.contains("AlarmList"));
    QVERIFY(xml.indexOf("<Macro>") < xml.indexOf("<Kanal_Id>"));
    // Here the filter text is wrapped in CDATA; the records writer escapes the same value as
    // a&lt;b.
    QVERIFY(xml.contains("<FilterIP><![CDATA[a<b]]></FilterIP>"));

    Tree back(TgchFileProcessor::loadFileData(opened.filePath));
    QVERIFY(back);
    QVERIFY(back->alarms.isEmpty());
    QCOMPARE(back->tags.size(), 2); // one per flat row, channel children not written again
    // From here the source tree is reshaped into what the models can carry: the channel's name in
    // the first tag, no null entries, the extra tag at the end and no alarms.
    tree->tags.at(0)->KanalName = tree->channels.at(1)->Name;
    tree->tags.removeAll(nullptr);
    // A heap copy, since the tree will delete it.
    tree->tags.append(new pEtiketDef_t(orphan));
    qDeleteAll(tree->alarms);
    // qDeleteAll frees the alarms but leaves their pointers in the list; without clear the tree
    // would delete them a second time.
    tree->alarms.clear();
    expectSameRecords(*back, *tree);
}

void TestDefinitionsWriters::modelWriterEmptyModelsAndMissingCells()
{
    QTemporaryDir dir;
    // Plain models will do, because the writer goes by column position: in the tag rows, column 0
    // is the id and column 1 the name.
    QStandardItemModel channels;
    QStandardItemModel tags;
    QVERIFY(TgchFileProcessor::writeToFile(&channels, &tags, dir.filePath("empty.xml")));
    QCOMPARE(contents(dir.filePath("empty.xml")),
             QByteArray("<!DOCTYPE ChannelAndTagDefinitions>\n<CTDefinitions>\n <ChannelList/>\n <TagList/>\n"
                        "</CTDefinitions>\n"));
    Tree empty(TgchFileProcessor::loadFileData(dir.filePath("empty.xml")));
    QCOMPARE(empty->channels.size(), 1);

    // A short tag row (id and name only) and a row with a gap.
    tags.appendRow(QList<QStandardItem *>{new QStandardItem("5"), new QStandardItem("short")});
    // setItem grows the model to a second row and leaves its column 0 without an item, so the
    // writer meets a null item there, not just an empty text.
    tags.setItem(1, 1, new QStandardItem("gap"));
    QVERIFY(TgchFileProcessor::writeToFile(&channels, &tags, dir.filePath("short.xml")));
    Tree back(TgchFileProcessor::loadFileData(dir.filePath("short.xml")));
    QCOMPARE(back->tags.size(), 2);
    QCOMPARE(back->tags.at(0)->Id, 5);
    QCOMPARE(back->tags.at(0)->Name, QString("short"));
    // QString treats null and empty as equal here, so this asks only for no text.
    QCOMPARE(back->tags.at(0)->VariableAddress, QString());
    // The absent id reads back as 0, not as the -1 of a fresh record.
    QCOMPARE(back->tags.at(1)->Id, 0);
    QCOMPARE(back->tags.at(1)->Name, QString("gap"));
}

void TestDefinitionsWriters::writersReportFailure()
{
    QTemporaryDir dir;
    Tree tree(sampleTree());
    QStandardItemModel channels;
    QStandardItemModel tags;
    // Opening a file doesn't create its parent folders, so this fails whatever rights the user
    // has.
    const QString unwritable = dir.filePath("no/such/folder/defs.xml");
    // Covers one message only and must come before the call. The test fails if the warning never
    // arrives, so each failing write has its own line.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written"));
    QVERIFY(!TgchFileProcessor::writeToFile(tree.data(), unwritable));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written"));
    QVERIFY(!TgchFileProcessor::writeToFile(&channels, &tags, unwritable));
    // The casts pick the overload. A null source must give false and not be dereferenced.
    QVERIFY(!TgchFileProcessor::writeToFile(static_cast<OpenedFile *>(nullptr)));
    QVERIFY(!TgchFileProcessor::writeToFile(static_cast<FileDataTree *>(nullptr), dir.filePath("x.xml")));

    // A value XML cannot carry fails the write and keeps the old file.
    const QString path = dir.filePath("defs.xml");
    writeText(path, "old");
    // XML 1.0 has no way to carry character 7, not even as a character reference. The warning must
    // name the field so that the user can find the value.
    tree->tags.at(0)->Description = QString("bell") + QChar(7);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Description"));
    QVERIFY(!TgchFileProcessor::writeToFile(tree.data(), path));
    tags.appendRow(QList<QStandardItem *>{new QStandardItem("1"), new QStandardItem(QString(QChar(1)))});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Name"));
    QVERIFY(!TgchFileProcessor::writeToFile(&channels, &tags, path));
    // After two failed writes the old bytes are still there, so a writer must not truncate its
    // target before the whole content has proved writable.
    QCOMPARE(contents(path), QByteArray("old"));
}

// The fields are number, address, name and type. The alternate flag adds 8 to the type of WORD (1
// to 9), LONG (3 to 11) and FLOAT (6 to 14) and leaves the size alone.
void TestDefinitionsWriters::csvImport_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");

    QTest::newRow("word") << QByteArray("1;100;Pump1;WORD") << false << "Pump1"
                          << "100" << 1 << 2;
    QTest::newRow("word alternate") << QByteArray("1;100;Pump1;WORD") << true << "Pump1"
                                    << "100" << 9 << 2;
    QTest::newRow("logic") << QByteArray("x;7;Valve;LOGIC") << true << "Valve"
                           << "7" << 16 << 1;
    QTest::newRow("float") << QByteArray(";1;F;FLOAT") << false << "F"
                           << "1" << 6 << 4;
    QTest::newRow("float alternate") << QByteArray(";1;F;FLOAT") << true << "F"
                                     << "1" << 14 << 4;
    QTest::newRow("long") << QByteArray(";1;L;LONG") << false << "L"
                          << "1" << 3 << 4;
    QTest::newRow("long alternate") << QByteArray(";1;L;LONG") << true << "L"
                                    << "1" << 11 << 4;
    QTest::newRow("D WORD is a word") << QByteArray(";1;D;D WORD") << false << "D"
                                      << "1" << 1 << 2;
    // Both type names occur in the text and FLOAT wins: type 6, not the 3 of LONG. The size is 4
    // either way, so only the type shows it.
    QTest::newRow("LONG FLOAT is a float") << QByteArray(";1;LF;LONG FLOAT") << false << "LF"
                                           << "1" << 6 << 4;
    // Type names are case-sensitive. An unknown one doesn't reject the line but gives type 2 and
    // size 4.
    QTest::newRow("lower case: defaults") << QByteArray(";1;f;float") << false << "f"
                                          << "1" << 2 << 4;
    QTest::newRow("tab stays, no match") << QByteArray(";1;T;WO\tRD") << false << "T"
                                         << "1" << 2 << 4;
    // csvImport adds the line feed, so this line ends in CR LF. A carriage return left on the type
    // must not turn the 6 into the default 2.
    QTest::newRow("CR LF") << QByteArray("1;200;Tank;FLOAT\r") << false << "Tank"
                           << "200" << 6 << 4;
    QTest::newRow("fields not trimmed") << QByteArray("1; 5 ; N ;WORD") << false << " N "
                                        << " 5 " << 1 << 2;
    // The semicolon inside the quotes still separates: the fields are "a, then b", then c and
    // WORD, so the address keeps a stray quote.
    QTest::newRow("quotes are no quoting") << QByteArray("\"a;b\";c;WORD") << false << "c"
                                           << "b\"" << 1 << 2;
    // A header with four fields isn't skipped; it becomes a tag with the default type.
    QTest::newRow("header line") << QByteArray("No;Address;Name;Type") << false << "Name"
                                 << "Address" << 2 << 4;
}

void TestDefinitionsWriters::csvImport()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, alternate);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(int, type);
    QFETCH(int, size);

    QTemporaryDir dir;
    const QString path = dir.filePath("tags.csv");
    writeText(path, line + "\n");
    Tree tree(TgchFileProcessor::loadTagsFromCSV(path, alternate));
    QVERIFY(tree);
    QCOMPARE(tree->tags.size(), 1);
    const pEtiketDef_t &tag = *tree->tags.at(0);
    QCOMPARE(tag.Name, name);
    QCOMPARE(tag.VariableAddress, address);
    QCOMPARE(tag.VariableType, type);
    QCOMPARE(int(tag.VariableSize), size);
    // The importer sets its own poll frequency of 3 where a fresh record has 1000. The ids stay
    // -1, so the number in the first field isn't taken as the tag's id.
    QCOMPARE(tag.PollFrequency, 3u);
    QCOMPARE(tag.Id, -1);
    QCOMPARE(tag.Kanal_Id, -1);
    // Unlike loadFileData, this loader adds no channel of its own.
    QVERIFY(tree->channels.isEmpty() && tree->alarms.isEmpty());
}

void TestDefinitionsWriters::csvImportFileLevel()
{
    QTemporaryDir dir;
    // An absent file gives null, while a file without a usable line gives an empty tree, as the
    // end of this test shows.
    QVERIFY(!TgchFileProcessor::loadTagsFromCSV(dir.filePath("absent.csv"), false));

    const QString path = dir.filePath("tags.csv");
    // Lines with three or five fields and blank lines are dropped without ending the import, so
    // the two lines of four fields remain, in file order.
    writeText(path, "a;b;c\r\n1;2;Good;WORD\r\n\r\n1;2;3;4;5\n\n1;3;AlsoGood;LONG\n");
    Tree tree(TgchFileProcessor::loadTagsFromCSV(path, false));
    QCOMPARE(tree->tags.size(), 2);
    QCOMPARE(tree->tags.at(0)->Name, QString("Good"));
    QCOMPARE(tree->tags.at(1)->Name, QString("AlsoGood"));

    writeText(path, "only;three;fields\n");
    Tree none(TgchFileProcessor::loadTagsFromCSV(path, false));
    QVERIFY(none);
    QVERIFY(none->tags.isEmpty());
}

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it or the
// link fails.
QTEST_MAIN(TestDefinitionsWriters)
#include "tst_definitionswriters.moc"
