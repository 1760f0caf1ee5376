#include "core/projectfolder.h"
#include "core/projectload.h"

#include "projectfiles/foldercompressor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A downloaded project replaces the cached one only whole, and the operator's own
// settings files in the cached folder come through the swap.
class TstProjectLoad : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void userSettingsSurviveTheSwap_data();
    void userSettingsSurviveTheSwap();

private:
    static void put(const QString &path, const QByteArray &bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstProjectLoad::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8() + "/data");
}

void TstProjectLoad::userSettingsSurviveTheSwap_data()
{
    QTest::addColumn<QString>("archiveEntry"); // what the archive puts under the operator's file name
    QTest::newRow("nothing") << QString();
    QTest::newRow("a file") << QStringLiteral("user__eng.ini");
    QTest::newRow("a folder") << QStringLiteral("user__eng.ini/inside.txt");
}

void TstProjectLoad::userSettingsSurviveTheSwap()
{
    QFETCH(QString, archiveEntry);
    const QString project = ProjectFolder::projectPath(QStringLiteral("eng"), QStringLiteral("Plant"));
    put(project + QStringLiteral("user__eng.ini"), "[General]\nLatestVisitedPageId=7\n");
    put(project + QStringLiteral("old.sca"), "old page");

    const QString source = m_dir->filePath(QStringLiteral("source"));
    put(source + QStringLiteral("/new.sca"), "new page");
    if (!archiveEntry.isEmpty())
        put(source + QLatin1Char('/') + archiveEntry, "from the archive");
    const QString archivePath = m_dir->filePath(QStringLiteral("project.arc"));
    FolderCompressor compressor;
    QVERIFY(compressor.compressFolder(source, archivePath));

    ProjectLoad load(1, nullptr);
    QVERIFY2(load.unpack(contents(archivePath), project), qPrintable(load.error()));
    const bool swapped = load.swapInto(project);
    QVERIFY2(swapped, qPrintable(load.error()));
    QCOMPARE(contents(project + QStringLiteral("user__eng.ini")),
             QByteArray("[General]\nLatestVisitedPageId=7\n"));
    QCOMPARE(contents(project + QStringLiteral("new.sca")), QByteArray("new page"));
    QVERIFY(!QFile::exists(project + QStringLiteral("old.sca")));
}

QTEST_GUILESS_MAIN(TstProjectLoad)
#include "tst_projectload.moc"
