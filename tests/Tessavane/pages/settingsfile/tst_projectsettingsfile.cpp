/*
 * Writes small settings files with QSettings into a temporary folder and checks what
 * ProjectSettingsFile and PageHeader make of them. Each test gets an empty folder from init(),
 * writes the keys it needs, then reads them back as project information or as page records. The
 * cases centre on incomplete input: a missing file, missing groups, odd page orders and page
 * headers that are cut short. Such input is expected to end in defaults, not in a failed read,
 * except that a missing file is reported.
 */
#include "pages/settingsfile/projectsettingsfile.h"
#include "projectfiles/tagdatabase/projectinformation.h"

#include <QtTest>

class TstProjectSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and every data row. Replacing the pointer
    // deletes the previous folder, so no settings file carries over.
    void init();
    void missingFile();
    void defaultsWithoutGroups();
    void pageOrder_data();
    void pageOrder();
    void pageRecords();
    void shortAndNullHeaders_data();
    void shortAndNullHeaders();

private:
    // The trailing slash matters: callers join file names straight onto this string.
    QString folder() const { return m_dir->path() + QLatin1Char('/'); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstProjectSettingsFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TstProjectSettingsFile::missingFile()
{
    ProjectInformation info;
    info.SizeH = 5;
    // A failed read must leave the caller's structure alone: the 5 set above survives and is not
    // replaced by a default.
    QVERIFY(!ProjectSettingsFile::readInformation(folder(), &info));
    QCOMPARE(info.SizeH, 5);
    QVERIFY(ProjectSettingsFile::readPageRecords(folder()).isEmpty());
}

void TstProjectSettingsFile::defaultsWithoutGroups()
{
    {
        // The block ends before the read because QSettings writes its pending changes to disk when
        // destroyed. The other tests that write a file do the same.
        QSettings ini(ProjectSettingsFile::path(folder()), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Proje/MAP_APIKEY"), QStringLiteral("key"));
        ini.setValue(QStringLiteral("EtiketDosyasi/EtiketFile"), QStringLiteral("defs.xml"));
    }
    ProjectInformation info;
    QVERIFY(ProjectSettingsFile::readInformation(folder(), &info));
    QCOMPARE(info.SizeH, 1024);
    QCOMPARE(info.SizeW, 768);
    QCOMPARE(info.FullScreen, 0);
    QCOMPARE(info.Debug, 0);
    QCOMPARE(info.BG_COLOR, QColor(Qt::white));
    QCOMPARE(info.MAP_APIKEY, QStringLiteral("key"));
    // The file holds only the relative name; the reader puts the project folder in front of it.
    QCOMPARE(info.EtiketFile, folder() + QStringLiteral("defs.xml"));
}

void TstProjectSettingsFile::pageOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");
    // The dash separates ids and is no minus sign. The empty piece between two dashes becomes id 0
    // and keeps its place, so 3 stays at position 3. An empty text likewise gives one entry with
    // id 0, not an empty list.
    QTest::newRow("gaps") << "12-7--3" << QList<int>{12, 7, 0, 3};
    QTest::newRow("empty") << "" << QList<int>{0};
    QTest::newRow("not numbers") << "a-4" << QList<int>{0, 4};
}

void TstProjectSettingsFile::pageOrder()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);
    {
        QSettings ini(ProjectSettingsFile::path(folder()), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Proje/PAGE_ORDER"), text);
    }
    ProjectInformation info;
    QVERIFY(ProjectSettingsFile::readInformation(folder(), &info));
    // The sizes are compared first, so that the loop cannot index past the end of either list.
    QCOMPARE(info.PageOrder.size(), ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        QCOMPARE(info.PageOrder.at(i).Position, i);
        QCOMPARE(info.PageOrder.at(i).PageId, ids.at(i));
    }
}

void TstProjectSettingsFile::pageRecords()
{
    SceneLoadData_t map;
    map.pageName = QStringLiteral("Area/Map");
    map.relativePath = QStringLiteral("pages/map.sca");
    map.pageID = 12;
    map.pageIcon = QStringLiteral("icons/map.png");
    map.geoView = true;
    map.pageType = 1;
    // This value is 2^32, so a reader or writer that cut the rights to 32 bits would return 0
    // here.
    map.pageAccessRights = Q_INT64_C(0x100000000);
    map.pageAccessRights2 = 3;
    map.scaleToWindow = 2;
    {
        QSettings ini(ProjectSettingsFile::path(folder()), QSettings::IniFormat);
        ini.beginWriteArray(QStringLiteral("EkranDosyasi"));
        ini.setArrayIndex(0);
        ini.setValue(QStringLiteral("ScaData"), PageHeader::serialize(map));
        ini.setValue(QStringLiteral("TagIdsInUse"), QVariant::fromValue(QList<int>{4, 9}));
        ini.setValue(QStringLiteral("LinkedPageIds"), QStringLiteral("not a list"));
        // Selecting index 1 without writing a value still counts: endArray() stores a size of 2,
        // which gives the second, empty record checked below.
        ini.setArrayIndex(1);
        ini.endArray();
    }
    const QList<PageRecord> records = ProjectSettingsFile::readPageRecords(folder());
    QCOMPARE(records.size(), 2);
    const SceneLoadData_t &h = records.at(0).header;
    QCOMPARE(h.pageName, map.pageName);
    QCOMPARE(h.relativePath, map.relativePath);
    QCOMPARE(h.pageID, 12);
    QCOMPARE(h.pageIcon, map.pageIcon);
    QVERIFY(h.geoView);
    QCOMPARE(h.pageType, 1);
    QCOMPARE(h.pageAccessRights, map.pageAccessRights);
    QCOMPARE(h.pageAccessRights2, qint64(3));
    QCOMPARE(h.scaleToWindow, 2);
    QCOMPARE(records.at(0).tagIdsInUse, (QList<int>{4, 9}));
    // The linked ids were stored as plain text; this reads as an empty list and does not cost the
    // record its other fields.
    QVERIFY(records.at(0).linkedPageIds.isEmpty());
    // An entry without ScaData is a tab page with id 0 and no rights.
    QCOMPARE(records.at(1).header.pageID, 0);
    QCOMPARE(records.at(1).header.pageType, 0);
    QCOMPARE(records.at(1).header.pageAccessRights, qint64(0));
}

void TstProjectSettingsFile::shortAndNullHeaders_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("pageId");
    QByteArray nullName;
    {
        QDataStream out(&nullName, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_4);
        // The stream stops after the name, the path and the id. The null name must not stop the
        // reading, so id 7 still arrives, while the fields behind it fall back to their defaults.
        out << QString() << QStringLiteral("p.sca") << qint32(7);
    }
    QTest::newRow("null name, cut after id") << nullName << 7;
    // The explicit size is needed because the literal contains zero bytes, at which a plain C
    // string would end. The prefix announces 16 bytes but only one follows, so the id is never
    // reached and stays 0.
    QTest::newRow("cut inside first string") << QByteArray("\x00\x00\x00\x10\x00", 5) << 0;
    QTest::newRow("hostile length") << QByteArray("\x7F\xFF\xFF\xF0", 4) << 0;
}

void TstProjectSettingsFile::shortAndNullHeaders()
{
    QFETCH(QByteArray, data);
    QFETCH(int, pageId);
    SceneLoadData_t h;
    // The file name is not part of the serialized header, so reading one must leave it as it was.
    h.fileName = QStringLiteral("kept");
    PageHeader::deserialize(data, &h);
    QVERIFY(h.pageName.isEmpty());
    QCOMPARE(h.pageID, pageId);
    QVERIFY(!h.geoView);
    QCOMPARE(h.scaleToWindow, 0);
    QCOMPARE(h.fileName, QStringLiteral("kept"));
}

QTEST_GUILESS_MAIN(TstProjectSettingsFile)
#include "tst_projectsettingsfile.moc"
