/*
 * Runs ProjectLoad on real archives packed by FolderCompressor. initTestCase packs twenty pages
 * once into m_archive, which the first two tests unpack for the shared m_projectFolder, while the
 * swap test packs a small archive for each data row. Where a result is needed, a test attaches a
 * spy, calls unpack, waits for the unpacked signal and only then reads folder() or calls
 * swapInto(). Leftover staging folders are looked for once the ProjectLoad is destroyed and the
 * global thread pool has drained.
 */
#include "core/projectfolder.h"
#include "core/projectload.h"
#include "projectfiles/foldercompressor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

// The downloaded archive is unpacked on a worker: the GUI thread's events go
// on meanwhile, and an attempt dropped meanwhile leaves nothing behind. A
// download replaces the cached project only whole, and the operator's own
// settings files in the cached folder come through the swap.
class TstProjectLoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void unpacksBesideTheGuiThread_data();
    void unpacksBesideTheGuiThread();
    void droppedWhileUnpackingLeavesNothing();
    void userSettingsSurviveTheSwap_data();
    void userSettingsSurviveTheSwap();

private:
    // Creates missing parent folders and overwrites an existing file. A failed QVERIFY marks the
    // test as failed but returns only from this helper, so the calling test carries on.
    static void put(const QString &path, const QByteArray &bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Returns a marker text when the file can't be opened, so a missing file does not compare
    // equal to an empty one.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    QStringList stagingFolders() const;
    QTemporaryDir m_dir;
    QByteArray m_archive;
    QString m_projectFolder;
};

void TstProjectLoad::initTestCase()
{
    // Set before projectPath is called below, so that the project folder is worked out from the
    // temporary location.
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
    QTemporaryDir source;
    QVERIFY(QDir(source.path()).mkpath(QStringLiteral("pages")));
    for (int i = 0; i < 20; ++i) {
        QFile file(source.filePath(QStringLiteral("pages/page%1.sca").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Every page has its own size and letter, from 4096 times 'a' for page 0 to 81920 times
        // 't' for page 19, so swapped or shortened pages are noticed.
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
    // projectPath ends in a separator, and fileName() would be empty with it; cleanPath strips it.
    // A folder named Plant gives the pattern ".Plant-staging-*" in its parent.
    const QFileInfo info(QDir::cleanPath(m_projectFolder));
    // The leading dot makes these entries hidden on Unix, so without QDir::Hidden the list would
    // be empty even when folders were left behind.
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
        // The inner scope destroys load before the staging folders are counted below.
        ProjectLoad load(1, nullptr);
        QSignalSpy unpacked(&load, &ProjectLoad::unpacked);
        // Starts as true so that a probe that never runs fails the check as well as one that runs
        // too late.
        bool toldWhenProbeRan = true;
        QObject probe;
        load.unpack(broken ? m_archive.left(m_archive.size() / 2) : m_archive, m_projectFolder);
        // Work waiting in the event loop, as a paint's or a timer's would, runs
        // before the unpacking is told done.
        QMetaObject::invokeMethod(
            &probe, [&] { toldWhenProbeRan = !unpacked.isEmpty(); }, Qt::QueuedConnection);
        // The event loop has not run since unpack was called, so a signal here would mean the
        // unpacking was reported from inside the call.
        QVERIFY(unpacked.isEmpty());
        QVERIFY(unpacked.wait(TestWait::Ms));
        QVERIFY(!toldWhenProbeRan);
        QCOMPARE(unpacked.count(), 1);
        // The first argument is the number given to the constructor, the second tells whether
        // unpacking succeeded.
        QCOMPARE(unpacked.first().at(0).toULongLong(), 1ULL);
        QCOMPARE(unpacked.first().at(1).toBool(), !broken);
        QCOMPARE(load.error().isEmpty(), !broken);
        if (!broken) {
            // No swap has been made, so the pages are read from the folder that load itself names.
            const QDir folder(load.folder(m_projectFolder));
            for (int i = 0; i < 20; ++i) {
                QFile file(folder.filePath(QStringLiteral("pages/page%1.sca").arg(i)));
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), QByteArray(4096 * (i + 1), char('a' + i)));
            }
        }
    }
    // Lets work still on the pool finish, so the listing can't race with a worker that is writing
    // or cleaning up.
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(stagingFolders().isEmpty());
}

void TstProjectLoad::droppedWhileUnpackingLeavesNothing()
{
    // On the heap so that it can be deleted right after unpack, whether the worker is still queued
    // or already running.
    auto *load = new ProjectLoad(2, nullptr);
    QSignalSpy unpacked(load, &ProjectLoad::unpacked);
    load->unpack(m_archive, m_projectFolder);
    delete load;
    QThreadPool::globalInstance()->waitForDone();
    // Runs the event loop briefly, so that events the worker posted to this thread are handled
    // before the folders are listed.
    QTest::qWait(1);
    QVERIFY2(stagingFolders().isEmpty(), qPrintable(stagingFolders().join(QLatin1Char(' '))));
}

void TstProjectLoad::userSettingsSurviveTheSwap_data()
{
    QTest::addColumn<QString>("archiveEntry"); // what the archive puts under the operator's file name
    QTest::newRow("nothing") << QString();
    QTest::newRow("a file") << QStringLiteral("user__eng.ini");
    // Here the archive holds a directory with the name of the operator's file, so keeping the
    // settings means putting a file where a folder was unpacked.
    QTest::newRow("a folder") << QStringLiteral("user__eng.ini/inside.txt");
}

void TstProjectLoad::userSettingsSurviveTheSwap()
{
    QFETCH(QString, archiveEntry);
    // Rows share m_dir, so each gets its own project, source and archive names; "a file" becomes
    // "a-file".
    const QString tag =
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString project = ProjectFolder::projectPath(QStringLiteral("eng"), QStringLiteral("Plant-") + tag);
    put(project + QStringLiteral("user__eng.ini"), "[General]\nLatestVisitedPageId=7\n");
    // Not in the archive, so its absence at the end shows that the folder was replaced and not
    // merged.
    put(project + QStringLiteral("old.sca"), "old page");

    const QString source = m_dir.filePath(QStringLiteral("source-") + tag);
    put(source + QStringLiteral("/new.sca"), "new page");
    if (!archiveEntry.isEmpty())
        put(source + QLatin1Char('/') + archiveEntry, "from the archive");
    const QString archivePath = m_dir.filePath(QStringLiteral("project-%1.arc").arg(tag));
    FolderCompressor compressor;
    QVERIFY(compressor.compressFolder(source, archivePath));

    ProjectLoad load(1, nullptr);
    QSignalSpy unpacked(&load, &ProjectLoad::unpacked);
    load.unpack(contents(archivePath), project);
    QVERIFY(unpacked.wait(TestWait::Ms));
    QVERIFY2(unpacked.first().at(1).toBool(), qPrintable(load.error()));
    // Kept in a variable so that load.error() is read after the swap; as arguments of one call the
    // two could be evaluated in either order.
    const bool swapped = load.swapInto(project);
    QVERIFY2(swapped, qPrintable(load.error()));
    // In the rows where the archive brings its own entry of this name, "from the archive" must
    // lose to the operator's text.
    QCOMPARE(contents(project + QStringLiteral("user__eng.ini")),
             QByteArray("[General]\nLatestVisitedPageId=7\n"));
    QCOMPARE(contents(project + QStringLiteral("new.sca")), QByteArray("new page"));
    QVERIFY(!QFile::exists(project + QStringLiteral("old.sca")));
}

QTEST_GUILESS_MAIN(TstProjectLoad)
#include "tst_projectload.moc"
