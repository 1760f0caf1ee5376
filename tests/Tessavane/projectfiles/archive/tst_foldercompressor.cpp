/*
 * Tests FolderCompressor on real folders inside a temporary directory. Helpers turn a map of
 * relative path to contents into files and read a folder back into such a map, so a check can
 * compare two maps. Archives come from two sources: compressFolder, whose output is compared byte
 * for byte or parsed with QDataStream, and the record and rawRecord helpers, which build bytes
 * without the class, so a mistake shared by its writer and reader would still show. Later tests
 * cover refused input, links, size bounds and swapping a finished folder into place, where the old
 * copy is removed through the global thread pool.
 */
#include "projectfiles/foldercompressor.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>
#include <QtTest>

namespace {

using Tree = QMap<QString, QByteArray>;

// One record as the format defines it, built without the code under test.
QByteArray record(const QString &path, const QByteArray &contents)
{
    // QDataStream writes the path as a big-endian byte count followed by UTF-16 units, and the
    // payload as a byte count followed by its bytes. qCompress puts the unpacked size in front of
    // the zlib stream as another big-endian word, so a payload announces its own size.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << path << qCompress(contents);
    return bytes;
}

// Matches the byte order of QDataStream's default and of qCompress's size word, so the result can
// serve as a path length, a payload length or an announced size.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A record with a hand-made payload (announced size word included).
QByteArray rawRecord(const QString &path, const QByteArray &payload)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << path;
    // The payload goes in as given, without qCompress, and its length word is correct. A reader
    // that refuses such a record must therefore object to the payload itself, not to the framing
    // around it.
    return bytes + be32(quint32(payload.size())) + payload;
}

// Returns void because QVERIFY leaves through a plain return. Files already below root stay unless
// the tree names them, so a test can call this twice to add entries to one folder.
void writeTree(const QString &root, const Tree &tree)
{
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = root + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
}

// Every file below root, hidden ones included, by relative path.
Tree readTree(const QString &root)
{
    Tree tree;
    // Hidden entries have to be listed, or a stray dot file would slip through the comparisons.
    // Without FollowSymlinks the iterator does not descend into linked folders.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // Keys are relative to root, so the tree read from a destination compares equal to the one
        // the source was written from.
        tree.insert(QDir(root).relativeFilePath(path), file.readAll());
    }
    return tree;
}

// Paths of the records of an archive, read with QDataStream.
QStringList recordPaths(const QByteArray &archive)
{
    QStringList paths;
    QDataStream stream(archive);
    // The payload is read only to move the stream on to the next record and is not unpacked. The
    // status is not looked at, so this suits well-formed archives.
    while (!stream.atEnd()) {
        QString path;
        QByteArray payload;
        stream >> path >> payload;
        paths << path;
    }
    return paths;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. Noise hardly
    // compresses, which keeps the zlib stream about as long as its input.
    QRandomGenerator generator(42);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. The slot ending in _data is not a
// test of its own: it supplies the rows for the slot with the same name before the ending.
class TestFolderCompressor : public QObject
{
    Q_OBJECT
private slots:
    void emptyFileRecordIsByteExact();
    void roundTripKeepsEveryByte();
    void subFoldersComeBeforeFilesInNameOrder();
    void linkLoopInSourceEnds();
    void writerFailuresKeepOldArchive();
    void readsIndependentlyBuiltArchive();
    void emptyArchive();
    void hostileArchivesAreRefused_data();
    void hostileArchivesAreRefused();
    void linksLeavingTheFolderAreRefused();
    void linkInsideTheFolderIsFollowed();
    void archiveTotalLimit();
    void replacingKeepsLastGoodCopy();
    void replacedCopyGoesOnAWorker();
    void payloadListFromFile();
};

void TestFolderCompressor::emptyFileRecordIsByteExact()
{
    QTemporaryDir dir;
    writeTree(dir.path() + "/src", {{"a", QByteArray()}});
    QVERIFY(FolderCompressor().compressFolder(dir.path() + "/src", dir.path() + "/out.arc"));
    // The stored path is "/a", two UTF-16 units, so its length word is 4. Empty contents compress
    // to nothing but the four-byte size word, so the payload length is 4 too and the record takes
    // 16 bytes.
    QCOMPARE(readFile(dir.path() + "/out.arc").toHex(' '),
             QByteArray("00 00 00 04 00 2f 00 61 00 00 00 04 00 00 00 00"));

    QVERIFY(FolderCompressor().decompressFolder(dir.path() + "/out.arc", dir.path() + "/dst"));
    QCOMPARE(readTree(dir.path() + "/dst"), Tree({{"a", QByteArray()}}));
}

void TestFolderCompressor::roundTripKeepsEveryByte()
{
    QTemporaryDir dir;
    // The sizes cover both extremes: 1 MiB of noise that stays large, and 3 MiB of zeros that
    // shrinks to a small stream. The other entries bring an empty file, nested folders and a path
    // outside Latin-1.
    const Tree tree{{"page.sca", "<page/>"},
                    {"empty.txt", QByteArray()},
                    {"images/big.bin", randomBytes(1 << 20)},
                    {"images/deep/er/zeros.bin", QByteArray(3 << 20, '\0')},
                    {QString::fromUtf8("sayfa/çizim ü.txt"), "unicode name"}};
    writeTree(dir.path() + "/src", tree);
    // Left out of the archive: hidden entries and empty folders.
    writeTree(dir.path() + "/src", {{".hidden", "x"}, {".cache/y", "y"}});
    QDir().mkpath(dir.path() + "/src/emptyfolder");

    FolderCompressor compressor;
    QVERIFY(compressor.compressFolder(dir.path() + "/src", dir.path() + "/out.arc"));
    QVERIFY(compressor.decompressFolder(dir.path() + "/out.arc", dir.path() + "/fromfile"));
    // Reading from a file and from bytes in memory must give the same tree, so both ways are run
    // on one archive.
    QVERIFY(compressor.decompressBinary(readFile(dir.path() + "/out.arc"), dir.path() + "/frombytes"));

    // The expected tree lacks the hidden entries written above. As readTree does report hidden
    // files, equality shows that they were left out of the archive.
    QCOMPARE(readTree(dir.path() + "/fromfile"), tree);
    QCOMPARE(readTree(dir.path() + "/frombytes"), tree);
    QVERIFY(!QFileInfo::exists(dir.path() + "/fromfile/emptyfolder"));
}

void TestFolderCompressor::subFoldersComeBeforeFilesInNameOrder()
{
    QTemporaryDir dir;
    writeTree(dir.path() + "/src", {{"b.txt", "b"}, {"c/y.txt", "y"}, {"A/x.txt", "x"}, {"a.txt", "a"}});
    QVERIFY(FolderCompressor().compressFolder(dir.path() + "/src", dir.path() + "/out.arc"));
    // Order matters here, so the list is compared as read. Both folders precede both files
    // although "/a.txt" would sort before "/c/y.txt", and within each group the names ascend.
    QCOMPARE(recordPaths(readFile(dir.path() + "/out.arc")),
             QStringList({"/A/x.txt", "/c/y.txt", "/a.txt", "/b.txt"}));
}

void TestFolderCompressor::linkLoopInSourceEnds()
{
    QTemporaryDir dir;
    writeTree(dir.path() + "/src", {{"sub/f.txt", "f"}});
    // The link points back to its own ancestor, so following it would lead to sub/loop/sub/loop
    // and so on. The expected list holds f.txt once, which shows that the link adds no second path
    // to it.
    QVERIFY(QFile::link(dir.path() + "/src", dir.path() + "/src/sub/loop"));
    QVERIFY(FolderCompressor().compressFolder(dir.path() + "/src", dir.path() + "/out.arc"));
    QCOMPARE(recordPaths(readFile(dir.path() + "/out.arc")), QStringList({"/sub/f.txt"}));
}

void TestFolderCompressor::writerFailuresKeepOldArchive()
{
    QTemporaryDir dir;
    writeTree(dir.path(), {{"old.arc", "previous archive"}});
    FolderCompressor compressor;
    // The source folder is missing while the archive exists. The call must fail without having
    // truncated or replaced the old file, as the next comparison checks.
    QVERIFY(!compressor.compressFolder(dir.path() + "/missing", dir.path() + "/old.arc"));
    QCOMPARE(readFile(dir.path() + "/old.arc"), QByteArray("previous archive"));

    writeTree(dir.path() + "/src", {{"a", "a"}});
    QVERIFY(!compressor.compressFolder(dir.path() + "/src", dir.path() + "/no/such/folder/out.arc"));
    // The archive path is a folder: nothing can be written there.
    QVERIFY(!compressor.compressFolder(dir.path() + "/src", dir.path() + "/src"));
}

void TestFolderCompressor::readsIndependentlyBuiltArchive()
{
    QTemporaryDir dir;
    writeTree(dir.path() + "/dst", {{"keep.txt", "not in the archive"}});
    // Covers what a reader has to accept: backslashes as separators, the same path twice with the
    // later record winning, and an empty file. Unpacking adds to a folder that already exists, so
    // keep.txt survives.
    const QByteArray archive = record("/a.sca", "first") + record("/images/b.png", "png bytes") +
                               record("\\win\\c.txt", "backslashes") + record("/a.sca", "second") +
                               record("/empty", QByteArray());
    QVERIFY(FolderCompressor().decompressBinary(archive, dir.path() + "/dst"));
    QCOMPARE(readTree(dir.path() + "/dst"), Tree({{"keep.txt", "not in the archive"},
                                                  {"a.sca", "second"},
                                                  {"images/b.png", "png bytes"},
                                                  {"win/c.txt", "backslashes"},
                                                  {"empty", QByteArray()}}));
}

void TestFolderCompressor::emptyArchive()
{
    QTemporaryDir dir;
    writeTree(dir.path(), {{"empty.arc", QByteArray()}});
    FolderCompressor compressor;
    // Zero bytes are a valid archive with no records. The destination is still made, missing
    // parents included.
    QVERIFY(compressor.decompressBinary(QByteArray(), dir.path() + "/a/b"));
    QVERIFY(QFileInfo(dir.path() + "/a/b").isDir());
    QVERIFY(compressor.decompressFolder(dir.path() + "/empty.arc", dir.path() + "/c"));
    QVERIFY(QFileInfo(dir.path() + "/c").isDir());
    // Starts with an entry in the list to show that the call appends and does not clear what the
    // caller passed in.
    QList<QByteArray> payloads{"kept"};
    QVERIFY(compressor.decompressCompro(dir.path() + "/empty.arc", payloads));
    QCOMPARE(payloads, QList<QByteArray>({"kept"}));
    QVERIFY(!compressor.decompressFolder(dir.path() + "/missing.arc", dir.path() + "/d"));
    // A missing archive has to be noticed before the destination is made, or a failed call would
    // leave an empty folder behind.
    QVERIFY(!QFileInfo::exists(dir.path() + "/d"));
}

void TestFolderCompressor::hostileArchivesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bad");
    // True where the framing and payload are good and only the path is refused. For these rows
    // decompressCompro succeeds, for the others it must fail as the unpacking calls do.
    QTest::addColumn<bool>("badPathOnly"); // the payload list ignores paths

    const QByteArray good = qCompress(QByteArray("escaped"));
    QTest::newRow("parent at start") << record("/../x", "escaped") << true;
    QTest::newRow("parent inside") << record("/a/../../x", "escaped") << true;
    QTest::newRow("parent with backslashes") << record("\\..\\x", "escaped") << true;
    QTest::newRow("parent only") << record("..", "escaped") << true;
    QTest::newRow("unc root") << record("//server/share/x", "escaped") << true;
    QTest::newRow("drive letter") << record("C:/x", "escaped") << true;
    QTest::newRow("drive letter after slash") << record("/c:\\x", "escaped") << true;
    QTest::newRow("empty path") << record("", "escaped") << true;
    QTest::newRow("separator only") << record("/", "escaped") << true;
    QTest::newRow("trailing separator") << record("/dir/", "escaped") << true;
    QTest::newRow("empty name inside") << record("/a//b", "escaped") << true;
    // 0xFFFFFFFF is the length QDataStream writes for a null string. In the next row a length of 3
    // cannot hold whole UTF-16 units, and the one after claims nearly 2 GiB with two bytes behind
    // it, so the length must not be trusted for an allocation.
    QTest::newRow("null path") << QByteArray(be32(0xFFFFFFFF) + be32(quint32(good.size())) + good) << false;
    QTest::newRow("odd path length") << QByteArray(be32(3) + QByteArray("\0x\0", 3) +
                                                   be32(quint32(good.size())) + good)
                                     << false;
    QTest::newRow("huge path length") << QByteArray(be32(0x7FFFFFFE) + QByteArray("\0x", 2)) << false;

    // For this record the path length takes bytes 0 to 3, the path 4 to 7, the payload length 8 to
    // 11 and the size word 12 to 15, so cuts at 2, 6, 10 and 14 each fall inside one field. The
    // 3000 random bytes keep the stream long enough for half the record to end within it.
    const QByteArray whole = record("/x", QByteArray(5000, 'z') + randomBytes(3000));
    QTest::newRow("cut in path length") << whole.left(2) << false;
    QTest::newRow("cut in path") << whole.left(6) << false;
    QTest::newRow("cut in payload length") << whole.left(10) << false;
    QTest::newRow("cut in size word") << whole.left(14) << false;
    QTest::newRow("cut in zlib stream") << whole.left(whole.size() / 2) << false;
    // The last bytes of a zlib stream are its checksum. One missing byte must be refused even
    // though the contents themselves are complete.
    QTest::newRow("cut before zlib end") << whole.left(whole.size() - 1) << false;

    QByteArray flipped = good;
    // Index 6 is the first byte after the four-byte size word and the two-byte zlib header, so the
    // damage hits the compressed data and not the framing.
    flipped[6] = char(flipped[6] ^ 0x55);
    QTest::newRow("corrupt zlib stream") << rawRecord("/x", flipped) << false;
    QTest::newRow("not zlib at all") << rawRecord("/x", be32(10) + "plain text") << false;
    QTest::newRow("size word without stream") << rawRecord("/x", be32(7)) << false;
    QTest::newRow("no payload bytes") << rawRecord("/x", QByteArray()) << false;
    QTest::newRow("null payload") << QByteArray(record("/x", "").left(8) + be32(0xFFFFFFFF)) << false;
    QTest::newRow("short payload") << rawRecord("/x", QByteArray("\0\0", 2)) << false;

    // Bombs: the announced size is checked first; a payload that inflates to
    // more than it announced is stopped as soon as it overruns.
    const QByteArray zeros = qCompress(QByteArray(1 << 20, '\0'));
    QTest::newRow("announced above file limit") << rawRecord("/x", be32(0xFFFFFFF0) + zeros.mid(4)) << false;
    QTest::newRow("announces less than it holds") << rawRecord("/x", be32(100) + zeros.mid(4)) << false;
    QTest::newRow("announces more than it holds")
        << rawRecord("/x", be32((1 << 20) + 1) + zeros.mid(4)) << false;
}

// Each hostile record follows a good one: the good file stays, the result is
// false and nothing appears outside the destination.
void TestFolderCompressor::hostileArchivesAreRefused()
{
    QFETCH(QByteArray, bad);
    QFETCH(bool, badPathOnly);
    QTemporaryDir dir;
    // Two levels below the temporary folder, so a path that climbs out with ".." lands in a place
    // the tree comparison still covers.
    const QString destination = dir.path() + "/deep/dst";
    const QByteArray archive = record("/good.txt", "good") + bad;

    QVERIFY(!FolderCompressor().decompressBinary(archive, destination));
    QCOMPARE(readTree(dir.path()), Tree({{"deep/dst/good.txt", "good"}}));

    // Written only after the tree was compared, as the archive file would otherwise appear in it.
    writeTree(dir.path(), {{"hostile.arc", archive}});
    QVERIFY(!FolderCompressor().decompressFolder(dir.path() + "/hostile.arc", destination));
    QList<QByteArray> payloads;
    QCOMPARE(FolderCompressor().decompressCompro(dir.path() + "/hostile.arc", payloads), badPathOnly);
}

void TestFolderCompressor::linksLeavingTheFolderAreRefused()
{
    QTemporaryDir dir;
    const QString outside = dir.path() + "/outside";
    const QString destination = dir.path() + "/dst";
    writeTree(outside, {{"victim.txt", "original"}});
    QDir().mkpath(destination);
    QVERIFY(QFile::link(outside, destination + "/out"));
    QVERIFY(QFile::link(outside + "/victim.txt", destination + "/file"));
    // The target does not exist. Writing through this link would create a file outside, so a check
    // that only looks at existing targets would not be enough.
    QVERIFY(QFile::link(outside + "/created-by-archive", destination + "/dangling"));

    const QStringList paths{"/out/new.txt", "/out/victim.txt", "/file", "/dangling", "/out/sub/deeper.txt"};
    for (const QString &path : paths) {
        QVERIFY2(!FolderCompressor().decompressBinary(record(path, "overwritten"), destination),
                 qPrintable(path));
        // Compared after each path, so a failure points to the record that reached the outside
        // folder.
        QCOMPARE(readTree(outside), Tree({{"victim.txt", "original"}}));
    }
}

void TestFolderCompressor::linkInsideTheFolderIsFollowed()
{
    QTemporaryDir dir;
    const QString destination = dir.path() + "/dst";
    QDir().mkpath(destination + "/real");
    QVERIFY(QFile::link(destination + "/real", destination + "/alias"));
    QVERIFY(FolderCompressor().decompressBinary(record("/alias/x.txt", "x"), destination));
    QCOMPARE(readFile(destination + "/real/x.txt"), QByteArray("x"));
}

void TestFolderCompressor::archiveTotalLimit()
{
    QTemporaryDir dir;
    FolderCompressor compressor;
    // The first bound is per file and the second for the whole archive. Both are inclusive: 1000
    // and 500 bytes fit exactly, 1001 in one file do not.
    compressor.setLimits(1000, 1500);
    QVERIFY(compressor.decompressBinary(
        record("/a", QByteArray(1000, 'a')) + record("/b", QByteArray(500, 'b')), dir.path() + "/fits"));
    QCOMPARE(compressor.errorString(), QString());
    // A refusal names the file and the bound it passed.
    QVERIFY(!compressor.decompressBinary(record("/a", QByteArray(1001, 'a')), dir.path() + "/file"));
    QCOMPARE(
        compressor.errorString(),
        QStringLiteral("The file \"/a\" in the archive unpacks to 1001 bytes, more than the 1000 bytes one "
                       "file may have."));
    // Each file is below 1000 bytes, but 800 + 800 = 1600 passes 1500. The first file was within
    // bounds and stays on disk.
    QVERIFY(!compressor.decompressBinary(
        record("/a", QByteArray(800, 'a')) + record("/b", QByteArray(800, 'b')), dir.path() + "/total"));
    QCOMPARE(readTree(dir.path() + "/total"), Tree({{"a", QByteArray(800, 'a')}}));
    QCOMPARE(compressor.errorString(),
             QStringLiteral(
                 "With the file \"/b\" the archive unpacks to more than the 1500 bytes it may unpack to."));
    compressor.setLimits(64 * 1024 * 1024, 64 * 1024 * 1024);
    // One byte over 64 MiB passes both bounds, and the message is expected to name the per-file
    // one, given in MB instead of bytes.
    QVERIFY(!compressor.decompressBinary(record("/c", QByteArray(64 * 1024 * 1024 + 1, 'c')),
                                         dir.path() + "/mb"));
    QVERIFY2(compressor.errorString().contains("64 MB one file"), qPrintable(compressor.errorString()));
}

void TestFolderCompressor::replacingKeepsLastGoodCopy()
{
    // A download is unpacked beside the project and moved over it only when
    // it unpacked whole: a broken one leaves the last good copy alone.
    QTemporaryDir dir;
    const QString target = dir.path() + "/project";
    const Tree old{{"old.sca", "old"}, {"components/c.comx", "<c/>"}};
    writeTree(target, old);
    // Hidden names are included, so a working folder or set-aside copy left beside the project
    // would show up in the list.
    const auto entries = [&dir] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };

    FolderCompressor compressor;
    QVERIFY(!compressor.decompressBinary(record("/new.sca", "new") + record("/../x", "bad"),
                                         dir.path() + "/.broken"));
    QVERIFY(QDir(dir.path() + "/.broken").removeRecursively());
    QVERIFY(!FolderCompressor::replaceFolder(dir.path() + "/.missing", target));
    QCOMPARE(readTree(target), old);
    QCOMPARE(entries(), QStringList({"project"}));

    QVERIFY(compressor.decompressBinary(record("/new.sca", "new") + record("/images/i.png", "png"),
                                        dir.path() + "/.fresh"));
    QVERIFY(FolderCompressor::replaceFolder(dir.path() + "/.fresh", target));
    // The folder is replaced, not merged: old.sca and the components folder are gone.
    QCOMPARE(readTree(target), Tree({{"new.sca", "new"}, {"images/i.png", "png"}}));
    // Polls because the replaced copy is removed in the background and may outlive the call for a
    // moment.
    QTRY_COMPARE(entries(), QStringList({"project"}));

    // A first download: no previous copy.
    writeTree(dir.path() + "/.first", {{"a.sca", "a"}});
    QVERIFY(FolderCompressor::replaceFolder(dir.path() + "/.first", dir.path() + "/other"));
    QCOMPARE(readTree(dir.path() + "/other"), Tree({{"a.sca", "a"}}));
}

// A plant's project holds thousands of files: the copy a new one replaces is
// removed on a worker, not by the caller (the window), and stays locked and
// set aside until it is gone.
void TestFolderCompressor::replacedCopyGoesOnAWorker()
{
    QTemporaryDir dir;
    const QString target = dir.path() + "/project";
    writeTree(target, {{"old.sca", "old"}});
    writeTree(dir.path() + "/.fresh", {{"new.sca", "new"}});
    const auto entries = [&dir] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // Every worker busy until released.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // With one thread allowed and that thread blocked below, the removal of the old copy has to
    // wait in the queue, which makes the state in between observable.
    pool->setMaxThreadCount(1);
    QSemaphore release;
    QSemaphore started;
    QFuture<void> busy = QtConcurrent::run([&] {
        started.release();
        release.acquire();
    });
    // Waits until the blocking job really holds the worker. Otherwise the removal might run first.
    started.acquire();

    // No check may stand between here and the restored thread count. A failing QVERIFY returns at
    // once, which would leave the worker blocked on a semaphore that has gone out of scope and the
    // pool at one thread for later tests.
    const bool replaced = FolderCompressor::replaceFolder(dir.path() + "/.fresh", target);
    const QStringList meanwhile = entries();
    release.release();
    busy.waitForFinished();
    pool->setMaxThreadCount(threads);
    QVERIFY(replaced);
    QCOMPARE(readTree(target), Tree({{"new.sca", "new"}}));
    // The old copy and its lock, beside the new one.
    QCOMPARE(meanwhile.size(), 3);
    QVERIFY2(
        meanwhile.filter(QRegularExpression(QStringLiteral("^\\.project-old-[0-9a-f]{32}\\.lock$"))).size() ==
            1,
        qPrintable(meanwhile.join(QLatin1Char(' '))));
    QTRY_COMPARE(entries(), QStringList({"project"}));
}

void TestFolderCompressor::payloadListFromFile()
{
    QTemporaryDir dir;
    // The path "/" is refused when unpacking to a folder, but here payloads are only collected in
    // archive order and paths play no part.
    writeTree(dir.path(),
              {{"three.arc", record("/z", "first") + record("/a/b", "second") + record("/", "third")},
               {"bad.arc", record("/a", "kept") + rawRecord("/b", be32(10) + "garbage!!")}});
    FolderCompressor compressor;
    QList<QByteArray> payloads{"already there"};
    QVERIFY(compressor.decompressCompro(dir.path() + "/three.arc", payloads));
    QCOMPARE(payloads, QList<QByteArray>({"already there", "first", "second", "third"}));

    payloads.clear();
    QVERIFY(!compressor.decompressCompro(dir.path() + "/bad.arc", payloads));
    // Payloads read before the bad record stay in the list, so a caller has to look at the result
    // and not only at the list.
    QCOMPARE(payloads, QList<QByteArray>({"kept"}));
    QVERIFY(!compressor.decompressCompro(dir.path() + "/missing.arc", payloads));
}

// The moc include below is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestFolderCompressor)
#include "tst_foldercompressor.moc"
