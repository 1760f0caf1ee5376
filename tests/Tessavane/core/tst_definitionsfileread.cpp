#include "core/definitionsfileread.h"

#include "projectfiles/tagdatabase/definitionscache.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads as a project load does, on the reader's worker thread, while this thread's event
// loop runs until the reader tells its end; progress gets the percentages it tells.
DefinitionsFileRead readDefinitions(const QString &path, const std::function<void(int)> &progress = {},
                                    const QString &cachePath = QString())
{
    DefinitionsReader reader;
    QEventLoop loop;
    QObject::connect(&reader, &DefinitionsReader::finished, &loop, &QEventLoop::quit);
    if (progress)
        QObject::connect(&reader, &DefinitionsReader::progress, &loop, progress);
    reader.start(path, cachePath);
    if (reader.isRunning())
        loop.exec();
    reader.wait();
    return reader.take();
}

} // namespace

// Reading the definitions file off the GUI thread: the event loop keeps
// running meanwhile, the progress climbs, and a broken or missing file
// gives no records.
class TestDefinitionsFileRead : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void eventLoopRunsWhileALargeFileIsRead();
    void brokenOrMissingFile_data();
    void brokenOrMissingFile();
    void dismissedReadEndsByItself();
    void copyServesTheNextReadOfTheSameFile();
    void changedFileOrBrokenCopyIsReadFromTheFile_data();
    void changedFileOrBrokenCopyIsReadFromTheFile();
    void unparsableFileLeavesNoCopy();
    void copyOfBareRecordsIsUsed();
    void readFromTheCopyOnly_data();
    void readFromTheCopyOnly();
    void stoppedReadFreesItsRecordsQuietly();
    void copyCutInPlaceWhileReadIsRefused();

private:
    QTemporaryDir m_dir;
    QString m_large;
    static constexpr int tagCount = 20000;
};

void TestDefinitionsFileRead::initTestCase()
{
    FileDataTree tree;
    auto *channel = new pKanalDef_t;
    channel->Id = 1;
    channel->Name = QStringLiteral("Line 1");
    tree.channels.append(channel);
    for (int i = 0; i < tagCount; ++i) {
        auto *tag = new pEtiketDef_t;
        tag->Id = i;
        tag->Kanal_Id = 1;
        tag->Name = QStringLiteral("Area%1.Tag%2").arg(i % 97).arg(i);
        tag->Description = QStringLiteral("Measured value %1").arg(i);
        tree.tags.append(tag);
    }
    m_large = m_dir.filePath(QStringLiteral("large.xml"));
    QVERIFY(TgchFileProcessor::writeToFile(&tree, m_large));
}

void TestDefinitionsFileRead::eventLoopRunsWhileALargeFileIsRead()
{
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();
    QList<int> progress;
    QElapsedTimer clock;
    clock.start();
    const DefinitionsFileRead read = readDefinitions(m_large, [&](int percent) { progress << percent; });
    const qint64 elapsed = clock.elapsed();

    QVERIFY(read.opened);
    QVERIFY(read.error.isEmpty());
    QVERIFY(read.tree);
    QCOMPARE(read.tree->tags.size(), tagCount);
    QCOMPARE(read.tree->tags.last()->Name,
             QStringLiteral("Area%1.Tag%2").arg((tagCount - 1) % 97).arg(tagCount - 1));
    // A read that blocked the thread would let the timer tick at most once.
    if (elapsed >= 100)
        QVERIFY2(ticks >= 3, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(elapsed)));
    for (int i = 1; i < progress.size(); ++i)
        QVERIFY(progress.at(i) >= progress.at(i - 1));
    if (!progress.isEmpty())
        QVERIFY(progress.last() <= 100);
}

void TestDefinitionsFileRead::brokenOrMissingFile_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("opened");
    QTest::newRow("cut off") << QByteArray("<CTDefinitions><TagList><Tag><Name>T") << true;
    QTest::newRow("not xml") << QByteArray("PK\x03\x04 zip") << true;
    QTest::newRow("missing") << QByteArray() << false;
}

void TestDefinitionsFileRead::brokenOrMissingFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opened);
    const QString path = m_dir.filePath(QStringLiteral("broken.xml"));
    QFile::remove(path);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    if (opened)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Definitions file does not parse: "));
    const DefinitionsFileRead read = readDefinitions(path);
    QCOMPARE(read.opened, opened);
    QVERIFY(!read.tree);
    QCOMPARE(read.error.isEmpty(), !opened);
}

void TestDefinitionsFileRead::dismissedReadEndsByItself()
{
    // A read no longer wanted neither blocks the caller nor reports: it
    // finishes on its worker and the reader then goes.
    QPointer<DefinitionsReader> reader = new DefinitionsReader;
    QSignalSpy finished(reader.data(), &DefinitionsReader::finished);
    reader->start(m_large);
    reader->dismiss();
    // Dismissing cuts the connections made before it, this spy's too: one made after it
    // hears whatever the reader still sends.
    QSignalSpy sentLater(reader.data(), &DefinitionsReader::finished);
    QSignalSpy progressLater(reader.data(), &DefinitionsReader::progress);
    QTRY_VERIFY_WITH_TIMEOUT(reader.isNull(), TestWait::Ms);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(sentLater.size(), 0);
    QCOMPARE(progressLater.size(), 0);
}

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

QByteArray definitionsWithTags(const QStringList &names)
{
    QByteArray xml = "<CTDefinitions><TagList>";
    int id = 0;
    for (const QString &name : names)
        xml += "<Tag><Id>" + QByteArray::number(id++) + "</Id><Name>" + name.toUtf8() + "</Name></Tag>";
    return xml + "</TagList></CTDefinitions>";
}

QStringList tagNames(const DefinitionsFileRead &read)
{
    QStringList names;
    if (read.tree) {
        for (const pEtiketDef_t *tag : qAsConst(read.tree->tags))
            names << tag->Name;
    }
    return names;
}

} // namespace

void TestDefinitionsFileRead::copyServesTheNextReadOfTheSameFile()
{
    const QString cache = m_dir.filePath(QStringLiteral(".large.definitions-cache"));
    QFile::remove(cache);
    const DefinitionsFileRead first = readDefinitions(m_large, {}, cache);
    QVERIFY(first.tree);
    QVERIFY(!first.fromCache);
    QVERIFY(QFile::exists(cache));

    const DefinitionsFileRead second = readDefinitions(m_large, {}, cache);
    QVERIFY(second.opened);
    QVERIFY(second.error.isEmpty());
    QVERIFY(second.tree);
    QVERIFY(second.fromCache);
    QCOMPARE(tagNames(second), tagNames(first));
    QCOMPARE(second.tree->channels.size(), first.tree->channels.size());
    QCOMPARE(second.tree->channels.first()->Name, QStringLiteral("None"));
    QCOMPARE(second.tree->tags.last()->Description, first.tree->tags.last()->Description);
}

void TestDefinitionsFileRead::changedFileOrBrokenCopyIsReadFromTheFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("file changed") << "file";
    QTest::newRow("copy of other bytes") << "garbage";
    QTest::newRow("copy cut") << "cut";
    QTest::newRow("copy empty") << "empty";
}

void TestDefinitionsFileRead::changedFileOrBrokenCopyIsReadFromTheFile()
{
    QFETCH(QString, change);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defs.xml"));
    const QString cache = dir.filePath(QStringLiteral(".defs-cache"));
    writeFile(path, definitionsWithTags({"A", "B"}));
    QVERIFY(!readDefinitions(path, {}, cache).fromCache);
    QVERIFY(readDefinitions(path, {}, cache).fromCache);

    QStringList expected{"A", "B"};
    if (change == QLatin1String("file")) {
        expected = QStringList{"A", "B", "C"};
        writeFile(path, definitionsWithTags(expected));
    } else {
        QFile copy(cache);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QByteArray bytes = copy.readAll();
        copy.close();
        writeFile(cache, change == QLatin1String("garbage") ? QByteArray(bytes.size(), 'x')
                         : change == QLatin1String("cut")   ? bytes.left(bytes.size() - 2)
                                                            : QByteArray());
    }
    // A copy of an earlier state of the file is no fault; a broken copy is logged.
    if (change != QLatin1String("file"))
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Definitions cache .* not used \\(.+\\); reading "));
    const DefinitionsFileRead read = readDefinitions(path, {}, cache);
    QVERIFY(read.tree);
    QVERIFY(!read.fromCache);
    QCOMPARE(tagNames(read), expected);
    // The read left a fresh copy of the file as it is now.
    const DefinitionsFileRead again = readDefinitions(path, {}, cache);
    QVERIFY(again.fromCache);
    QCOMPARE(tagNames(again), expected);
}

void TestDefinitionsFileRead::unparsableFileLeavesNoCopy()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defs.xml"));
    const QString cache = dir.filePath(QStringLiteral(".defs-cache"));
    writeFile(path, "<CTDefinitions><TagList><Tag><Name>T");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Definitions file does not parse: "));
    const DefinitionsFileRead read = readDefinitions(path, {}, cache);
    QVERIFY(read.opened);
    QVERIFY(!read.tree);
    QVERIFY(!QFile::exists(cache));
}

void TestDefinitionsFileRead::copyOfBareRecordsIsUsed()
{
    // Records without a field take a few bytes in the file and many in the copy.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defs.xml"));
    const QString cache = dir.filePath(QStringLiteral(".defs-cache"));
    QByteArray xml = "<CTDefinitions><TagList>";
    for (int i = 0; i < 2000; ++i)
        xml += "<Tag/>";
    writeFile(path, xml + "</TagList></CTDefinitions>");
    QVERIFY(!readDefinitions(path, {}, cache).fromCache);
    const DefinitionsFileRead read = readDefinitions(path, {}, cache);
    QVERIFY(read.fromCache);
    QCOMPARE(read.tree->tags.size(), 2000);
}

void TestDefinitionsFileRead::readFromTheCopyOnly_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("records");     // the read gave the copy's records
    QTest::addColumn<bool>("fitsFileNow"); // and they fit the file when asked afterwards
    QTest::newRow("copy of the file") << "copy" << true << true;
    QTest::newRow("no copy") << "none" << false << false;
    QTest::newRow("copy of an earlier state") << "stale" << false << false;
    QTest::newRow("file changed after the read") << "changed after" << true << false;
}

void TestDefinitionsFileRead::readFromTheCopyOnly()
{
    QFETCH(QString, state);
    QFETCH(bool, records);
    QFETCH(bool, fitsFileNow);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defs.xml"));
    const QString cache = dir.filePath(QStringLiteral(".defs-cache"));
    writeFile(path, definitionsWithTags({"A", "B"}));
    if (state != QLatin1String("none"))
        QVERIFY(!readDefinitions(path, {}, cache).fromCache);
    if (state == QLatin1String("stale"))
        writeFile(path, definitionsWithTags({"A", "B", "C"}));

    DefinitionsReader reader;
    QSignalSpy finished(&reader, &DefinitionsReader::finished);
    reader.startFromCopy(path, cache);
    QVERIFY(finished.wait(TestWait::Ms));
    QVERIFY(reader.hasEnded());
    if (state == QLatin1String("changed after"))
        writeFile(path, definitionsWithTags({"A", "B", "C"}));
    QCOMPARE(reader.fitsFileNow(), fitsFileNow);
    const DefinitionsFileRead read = reader.take();
    QCOMPARE(bool(read.tree), records);
    if (records)
        QCOMPARE(tagNames(read), (QStringList{"A", "B"}));
    // Never the XML, and never a copy written: that is the load's own read.
    QCOMPARE(read.opened, records);
    QCOMPARE(QFile::exists(cache), state != QLatin1String("none"));
}

void TestDefinitionsFileRead::stoppedReadFreesItsRecordsQuietly()
{
    const QString cache = m_dir.filePath(QStringLiteral(".large.definitions-cache"));
    QFile::remove(cache);
    QVERIFY(readDefinitions(m_large, {}, cache).tree);
    // Stopped while it runs and after it ended: either way nothing is left and nothing reported.
    for (bool ended : {false, true}) {
        DefinitionsReader reader;
        QSignalSpy finished(&reader, &DefinitionsReader::finished);
        reader.startFromCopy(m_large, cache);
        if (ended)
            QVERIFY(finished.wait(TestWait::Ms));
        reader.stop();
        QVERIFY(!reader.isRunning());
        QVERIFY(!reader.take().tree);
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), ended ? 1 : 0);
    }
    // A read of the copy told to stop before it starts gives nothing.
    const std::atomic<bool> stop{true};
    DefinitionsCache::Key key;
    QVERIFY(DefinitionsCache::Key::of(m_large, &key));
    DefinitionsCache::Refusal refusal = DefinitionsCache::Refusal::None;
    QVERIFY(!DefinitionsCache::read(cache, key, nullptr, &refusal, &stop));
    QCOMPARE(int(refusal), int(DefinitionsCache::Refusal::Stopped));
    QVERIFY(std::unique_ptr<FileDataTree>(DefinitionsCache::read(cache, key, nullptr, &refusal)));
}

// The copy is a file that another station on the same folder, a backup tool or a
// full disk may cut in place while the client reads it (a start reads it from the
// moment the login is known): each read gives the whole records or refuses the
// copy, and none ends the process.
void TestDefinitionsFileRead::copyCutInPlaceWhileReadIsRefused()
{
    const QString cache = m_dir.filePath(QStringLiteral(".large.definitions-cache"));
    QFile::remove(cache);
    QVERIFY(readDefinitions(m_large, {}, cache).tree);
    QFile copy(cache);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    copy.close();
    const qint64 half = bytes.size() / 2;

    // Cut to half its length and written whole again in place, over and over.
    std::atomic<bool> done{false};
    std::atomic<int> cuts{0};
    const int fd = ::open(QFile::encodeName(cache).constData(), O_WRONLY);
    QVERIFY(fd >= 0);
    std::thread cutter([&] {
        while (!done) {
            if (::ftruncate(fd, half) == 0)
                ++cuts;
            if (::pwrite(fd, bytes.constData() + half, size_t(bytes.size() - half), half) < 0)
                break;
        }
    });
    const auto stopCutting = qScopeGuard([&] {
        done = true;
        cutter.join();
        ::close(fd);
    });
    int taken = 0;
    for (int i = 0; i < 40; ++i) {
        DefinitionsReader reader;
        QSignalSpy finished(&reader, &DefinitionsReader::finished);
        reader.startFromCopy(m_large, cache);
        QVERIFY(finished.wait(TestWait::Ms));
        const DefinitionsFileRead read = reader.take();
        if (read.tree) {
            QCOMPARE(read.tree->tags.size(), tagCount);
            QCOMPARE(read.tree->tags.last()->Description,
                     QStringLiteral("Measured value %1").arg(tagCount - 1));
            ++taken;
        }
    }
    QVERIFY(cuts > 0);
    qInfo("%d of 40 reads took the copy while it was cut %d times", taken, cuts.load());
}

QTEST_MAIN(TestDefinitionsFileRead)
#include "tst_definitionsfileread.moc"
