/*
 * Checks the rules that records and project settings keep by themselves: the values of fresh
 * records, copying, deletion through the tree, and the parsing of page order text. Further tests
 * write an ini file into a temporary folder, read it through ProjectInformation::fromSettingsFile
 * and look at the result. ProjectFolderPath::resolve is tested alone, with plain paths and with
 * links, and the last test shows what the settings do with a path outside the folder.
 */
#include "projectfiles/tagdatabase/filedatatree.h"
#include "projectfiles/tagdatabase/projectfolderpath.h"
#include "projectfiles/tagdatabase/projectinformation.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

class TestProjectRecords : public QObject
{
    Q_OBJECT
private slots:
    void recordDefaults();
    void tagCopyKeepsEveryField();
    void treeDeletesRecordsAndSkipsNulls();
    void pageOrder_data();
    void pageOrder();
    void settingsFileDefaults();
    void settingsFileValues();
    void definitionsPathStaysInFolder_data();
    void definitionsPathStaysInFolder();
    void definitionsPathRefusesEscapingLinks();
    void refusedSettingLeavesFolderAlone();
};

void TestProjectRecords::recordDefaults()
{
    const pEtiketDef_t tag;
    QCOMPARE(tag.Kanal_Id, -1);
    QCOMPARE(tag.Id, -1);
    QCOMPARE(tag.PollFrequency, 1000u);
    QCOMPARE(tag.LoggingMethod, 0);
    QCOMPARE(tag.Protocolobjecttype, qint8(0));
    QCOMPARE(tag.SpareWord, 0u);
    QCOMPARE(tag.SpareValue3, 0ull);
    QCOMPARE(tag.SpareFlag, quint8(1));
    QCOMPARE(tag.LogFilterOptions.filtertype, 0);
    // NaN marks a reference value that isn't set. It equals nothing, not even itself, so isnan is
    // needed.
    QVERIFY(std::isnan(tag.LogFilterOptions.refval1));
    QVERIFY(std::isnan(tag.LogFilterOptions.refval2));

    const pKanalDef_t channel;
    QCOMPARE(channel.Id, -1);
    QCOMPARE(channel.GroupID, -1);
    // The default station is a single blank, not an empty text.
    QCOMPARE(channel.Station, QString(" "));
    QCOMPARE(channel.Name, QString("Channel0"));
    QVERIFY(channel.Enabled);

    const ProjectInformation info;
    // A bare object has size 0 and no colour; the usable defaults, such as 1024 and white, come
    // only from fromSettingsFile.
    QCOMPARE(info.SizeH, 0);
    QVERIFY(!info.BG_COLOR.isValid());
    QVERIFY(info.PageOrder.isEmpty());
}

void TestProjectRecords::tagCopyKeepsEveryField()
{
    pEtiketDef_t tag;
    tag.SpareWord = 0xdeadbeef;
    tag.SpareValue1 = 1;
    tag.SpareValue2 = 2;
    tag.SpareValue3 = 3;
    tag.SpareText1 = "s1";
    tag.SpareText2 = "s2";
    // Differs from the default of 1, so a copy that leaves the flag out is noticed.
    tag.SpareFlag = 9;
    tag.LogFilterOptions.filtertype = 5;
    const pEtiketDef_t copy(tag);
    QCOMPARE(copy.SpareWord, 0xdeadbeefu);
    // All three values must arrive to give 1 + 2 + 3 = 6.
    QCOMPARE(copy.SpareValue1 + copy.SpareValue2 + copy.SpareValue3, 6ull);
    QCOMPARE(copy.SpareText1 + copy.SpareText2, QString("s1s2"));
    QCOMPARE(copy.SpareFlag, quint8(9));
    QCOMPARE(copy.LogFilterOptions.filtertype, 5);
    QVERIFY(std::isnan(copy.LogFilterOptions.refval1));
}

// Under the sanitizers a leak or a double delete fails this test.
void TestProjectRecords::treeDeletesRecordsAndSkipsNulls()
{
    auto *tree = new FileDataTree;
    // The nulls stand in the middle, at the start and at the end of the three lists, so the
    // destructor meets one in each position.
    tree->channels << new pKanalDef_t << nullptr << new pKanalDef_t;
    tree->tags << nullptr << new pEtiketDef_t;
    tree->alarms << new pAlarmItem_t << nullptr;
    delete tree;
}

void TestProjectRecords::pageOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("pageIds");
    // The text is split at each dash, giving "3", "1", "" and "7". The empty part becomes page 0
    // and keeps its place, so 7 stays at position 3.
    QTest::newRow("empty part") << "3-1--7" << QList<int>{3, 1, 0, 7};
    // Splitting an empty text still leaves one part, so the result is one page 0 and not an empty
    // list.
    QTest::newRow("empty text") << "" << QList<int>{0};
    QTest::newRow("single") << "12" << QList<int>{12};
    QTest::newRow("not numbers") << "a-5-b" << QList<int>{0, 5, 0};
}

void TestProjectRecords::pageOrder()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, pageIds);
    ProjectInformation info;
    info.setPageOrderText(text);
    QCOMPARE(info.PAGE_ORDER, text);
    // Must come before the loop, which would index past the end if there were too few pages.
    QCOMPARE(info.PageOrder.size(), pageIds.size());
    for (int i = 0; i < pageIds.size(); ++i) {
        // Positions count from 0 in text order, whatever the page ids are.
        QCOMPARE(info.PageOrder.at(i).Position, i);
        QCOMPARE(info.PageOrder.at(i).PageId, pageIds.at(i));
    }
}

void TestProjectRecords::settingsFileDefaults()
{
    QTemporaryDir dir;
    const ProjectInformation info = ProjectInformation::fromSettingsFile(dir.path());
    // The folder is given without a slash and stored with one, which lets relative paths be
    // appended directly.
    QCOMPARE(info.ProjectFolder, dir.path() + "/");
    QCOMPARE(info.SizeH, 1024);
    QCOMPARE(info.SizeW, 768);
    QCOMPARE(info.FullScreen, 0);
    QCOMPARE(info.BG_COLOR, QColor("#FFFFFF"));
    QCOMPARE(info.PageOrder.size(), 1);
    QCOMPARE(info.EtiketFile, info.ProjectFolder); // no "EtiketDosyasi" group
}

void TestProjectRecords::settingsFileValues()
{
    QTemporaryDir dir;
    QFile ini(dir.filePath("TolvarinScada.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The quotes around ab,cd keep the comma inside one value and aren't part of it.
    ini.write("[EkranSize]\nSizeH=600\nSizeW=800\nFullScreen=1\nDebug=1\n"
              "[Proje]\nPAGE_ORDER=2-1\nMAP_APIKEY=\"ab,cd\"\nBG_COLOR=#102030\n"
              "[EtiketDosyasi]\nEtiketFile=defs/tags.xml\n");
    // The file object is still alive, so its buffer must be flushed by hand before the settings
    // are read.
    ini.close();
    // The folder already ends in a slash here; the path expected below shows that no second one is
    // added.
    const ProjectInformation info = ProjectInformation::fromSettingsFile(dir.path() + "/");
    QCOMPARE(info.SizeH, 600);
    QCOMPARE(info.SizeW, 800);
    QCOMPARE(info.FullScreen + info.Debug, 2);
    QCOMPARE(info.PageOrder.size(), 2);
    QCOMPARE(info.PageOrder.at(0).PageId, 2);
    QCOMPARE(info.MAP_APIKEY, QString("ab,cd"));
    QCOMPARE(info.BG_COLOR, QColor(0x10, 0x20, 0x30));
    QCOMPARE(info.EtiketFile, dir.path() + "/defs/tags.xml");
}

void TestProjectRecords::definitionsPathStaysInFolder_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain name") << "tags.xml" << true;
    QTest::newRow("sub folder") << "sub/tags.xml" << true;
    QTest::newRow("dot") << "./tags.xml" << true;
    QTest::newRow("empty is folder") << "" << true;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    // Backslashes count as separators on every platform, though on Unix they're legal in a file
    // name.
    QTest::newRow("backslash root") << "\\etc\\passwd" << false;
    QTest::newRow("drive") << "C:/x.xml" << false;
    QTest::newRow("parent") << "../tags.xml" << false;
    // One step down and two up ends above the folder, so looking only at the start of the path
    // isn't enough.
    QTest::newRow("parent inside") << "sub/../../tags.xml" << false;
    QTest::newRow("parent backslash") << "sub\\..\\..\\x" << false;
}

void TestProjectRecords::definitionsPathStaysInFolder()
{
    QFETCH(QString, relative);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString resolved = ProjectFolderPath::resolve(dir.path(), relative);
    // A refusal is a null string, not merely an empty one.
    QCOMPARE(!resolved.isNull(), accepted);
    if (accepted)
        QCOMPARE(resolved, dir.path() + "/" + relative);
}

void TestProjectRecords::definitionsPathRefusesEscapingLinks()
{
    // Two separate temporary folders, so nothing in this one lies inside the project.
    QTemporaryDir outside;
    QTemporaryDir project;
    QFile secret(outside.filePath("secret.xml"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.close();
    QFile inner(project.filePath("real.xml"));
    QVERIFY(inner.open(QIODevice::WriteOnly));
    inner.close();

    QVERIFY(QFile::link(outside.filePath("secret.xml"), project.filePath("file-link.xml")));
    QVERIFY(QFile::link(outside.path(), project.filePath("dir-link")));
    QVERIFY(QFile::link(project.filePath("real.xml"), project.filePath("inner-link.xml")));
    // The target never exists, so this link leads nowhere yet.
    QVERIFY(QFile::link(outside.filePath("gone.xml"), project.filePath("dangling.xml")));

    QVERIFY(ProjectFolderPath::resolve(project.path(), "file-link.xml").isNull());
    QVERIFY(ProjectFolderPath::resolve(project.path(), "dir-link/secret.xml").isNull());
    // new.xml doesn't exist, so the refusal must come from following the folder link, not from
    // looking at the file.
    QVERIFY(ProjectFolderPath::resolve(project.path(), "dir-link/new.xml").isNull());
    // An existence test is false for a broken link, so it mustn't pass as a file still to be
    // created: writing to it could create the target outside.
    QVERIFY(ProjectFolderPath::resolve(project.path(), "dangling.xml").isNull());
    // A link that stays inside is accepted, and the result is the link's own path, not real.xml.
    QCOMPARE(ProjectFolderPath::resolve(project.path(), "inner-link.xml"),
             project.filePath("inner-link.xml"));
}

void TestProjectRecords::refusedSettingLeavesFolderAlone()
{
    QTemporaryDir dir;
    QFile ini(dir.filePath("TolvarinScada.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[EtiketDosyasi]\nEtiketFile=../../etc/passwd\n");
    ini.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside the project folder"));
    const ProjectInformation info = ProjectInformation::fromSettingsFile(dir.path());
    // A refused path leaves the folder alone, the same value as with no setting, so loading the
    // settings goes on.
    QCOMPARE(info.EtiketFile, info.ProjectFolder);
}

// No GUI application is needed: QColor is a plain value type that works without one.
QTEST_GUILESS_MAIN(TestProjectRecords)
#include "tst_projectrecords.moc"
