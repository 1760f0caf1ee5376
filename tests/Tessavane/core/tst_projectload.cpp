#include "core/projectfolder.h"
#include "core/projectload.h"
#include "projectfiles/foldercompressor.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

// The downloaded archive is unpacked on a worker: the GUI thread's events go
// on meanwhile, and an attempt dropped meanwhile leaves nothing behind.
class TstProjectLoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void unpacksBesideTheGuiThread_data();
    void unpacksBesideTheGuiThread();
    void droppedWhileUnpackingLeavesNothing();

private:
    QStringList stagingFolders() const;
    QTemporaryDir m_dir;
    QByteArray m_archive;
    QString m_projectFolder;
};

void TstProjectLoad::initTestCase()
{
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
    QTemporaryDir source;
    QVERIFY(QDir(source.path()).mkpath(QStringLiteral("pages")));
    for (int i = 0; i < 20; ++i) {
        QFile file(source.filePath(QStringLiteral("pages/page%1.sca").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096 * (i + 1), char('a' + i)));
    }
    FolderCompressor packer;
    const QString archivePath = m_dir.filePath(QStringLiteral("archive.bin"));
    QVERIFY(packer.compressFolder(source.path(), archivePath));
    QFile archive(archivePath);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    m_archive = archive.readAll();
    m_projectFolder = ProjectFolder::projectPath(QStringLiteral("admin"), QStringLiteral("Plant"));
}

QStringList TstProjectLoad::stagingFolders() const
{
    const QFileInfo info(QDir::cleanPath(m_projectFolder));
    return info.dir().entryList({QLatin1Char('.') + info.fileName() + QStringLiteral("-staging-*")},
                                QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TstProjectLoad::unpacksBesideTheGuiThread_data()
{
    QTest::addColumn<bool>("broken");
    QTest::newRow("whole archive") << false;
    QTest::newRow("archive cut short") << true;
}

void TstProjectLoad::unpacksBesideTheGuiThread()
{
    QFETCH(bool, broken);
    {
        ProjectLoad load(1, nullptr);
        QSignalSpy unpacked(&load, &ProjectLoad::unpacked);
        bool toldWhenProbeRan = true;
        QObject probe;
        load.unpack(broken ? m_archive.left(m_archive.size() / 2) : m_archive, m_projectFolder);
        // Work waiting in the event loop, as a paint's or a timer's would, runs
        // before the unpacking is told done.
        QMetaObject::invokeMethod(
            &probe, [&] { toldWhenProbeRan = !unpacked.isEmpty(); }, Qt::QueuedConnection);
        QVERIFY(unpacked.isEmpty());
        QVERIFY(unpacked.wait(20000));
        QVERIFY(!toldWhenProbeRan);
        QCOMPARE(unpacked.count(), 1);
        QCOMPARE(unpacked.first().at(0).toULongLong(), 1ULL);
        QCOMPARE(unpacked.first().at(1).toBool(), !broken);
        QCOMPARE(load.error().isEmpty(), !broken);
        if (!broken) {
            const QDir folder(load.folder(m_projectFolder));
            for (int i = 0; i < 20; ++i) {
                QFile file(folder.filePath(QStringLiteral("pages/page%1.sca").arg(i)));
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), QByteArray(4096 * (i + 1), char('a' + i)));
            }
        }
    }
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(stagingFolders().isEmpty());
}

void TstProjectLoad::droppedWhileUnpackingLeavesNothing()
{
    auto *load = new ProjectLoad(2, nullptr);
    QSignalSpy unpacked(load, &ProjectLoad::unpacked);
    load->unpack(m_archive, m_projectFolder);
    delete load;
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(1);
    QVERIFY2(stagingFolders().isEmpty(), qPrintable(stagingFolders().join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(TstProjectLoad)
#include "tst_projectload.moc"
