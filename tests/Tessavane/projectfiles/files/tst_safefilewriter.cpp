/*
 * Checks that SafeFileWriter replaces a file completely or leaves it as it was. The tests use the
 * one-call writeFile() and copyFile() as well as a writer object taken through open(), write() and
 * commit(), where the target changes only on commit. After a failure they compare the old contents
 * and, for writes, list the folder to find temporaries left behind. Failures are provoked with
 * folders, plain files and names in the wrong place, all inside a temporary folder.
 */
#include "projectfiles/safefilewriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one, which would
// otherwise both give no bytes.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Makes the parent folders first. The QFile closes on return, so the bytes are on disk before the
// caller goes on.
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What the folder holds besides the named entries: a failed write leaves no temporary.
QStringList leftovers(const QString &folder, const QStringList &expected)
{
    // Hidden entries are listed too, since a temporary may have a name with a leading dot. An
    // empty expected name matches no entry, so callers can pass one for "none".
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

} // namespace

class TestSafeFileWriter : public QObject
{
    Q_OBJECT
private slots:
    void writesAndReplaces_data();
    void writesAndReplaces();
    void failedWriteKeepsTarget_data();
    void failedWriteKeepsTarget();
    void targetTurnedFolderBeforeCommit();
    void uncommittedWriteIsDiscarded();
    void copies();
    void failedCopyKeepsTarget();
};

// Paths are relative to the temporary folder. The long one has four folders of 100 characters with
// their slashes and a name of 200, so 4 * 101 + 200 = 604 characters.
void TestSafeFileWriter::writesAndReplaces_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("plain") << QStringLiteral("file.bin");
    QTest::newRow("missing folders made") << QStringLiteral("a/b/c/file.bin");
    QTest::newRow("spaces and non-ASCII") << QStringLiteral("Proje Ünïté ş/Kullanıcı ğ 数据.ini");
    // Long paths well past 260 characters, each name within what a file system takes.
    QTest::newRow("long path")
        << QString(QStringLiteral("%1/").arg(QString(100, QLatin1Char('d')))).repeated(4) +
               QString(200, QLatin1Char('f'));
}

void TestSafeFileWriter::writesAndReplaces()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(relative);
    QString error;
    QVERIFY2(SafeFileWriter::writeFile(path, "first", &error, SafeFileWriter::MakeFolder), qPrintable(error));
    QCOMPARE(contents(path), QByteArray("first"));
    // The folder exists by now, so this call does without MakeFolder and tests the replacing of an
    // existing file.
    QVERIFY2(SafeFileWriter::writeFile(path, "second, longer", &error), qPrintable(error));
    QCOMPARE(contents(path), QByteArray("second, longer"));
    QVERIFY(leftovers(QFileInfo(path).absolutePath(), {QFileInfo(path).fileName()}).isEmpty());
}

// In the "cache" row the parent of the target is a plain file, so the folder cannot be made even
// on request. The name of 300 characters is over the 255 that common file systems allow.
void TestSafeFileWriter::failedWriteKeepsTarget_data()
{
    // Each case works as root as well: nothing depends on permissions.
    QTest::addColumn<QString>("target");    // written to
    QTest::addColumn<QString>("occupied");  // made a folder first ("" for none)
    QTest::addColumn<QString>("plainFile"); // made a plain file first ("" for none)
    QTest::newRow("target is a folder")
        << QStringLiteral("good.ini") << QStringLiteral("good.ini") << QString();
    QTest::newRow("folder is a plain file")
        << QStringLiteral("cache/good.ini") << QString() << QStringLiteral("cache");
    QTest::newRow("name too long for the file system")
        << QString(300, QLatin1Char('n')) << QString() << QString();
    QTest::newRow("no name") << QString() << QString() << QString();
}

void TestSafeFileWriter::failedWriteKeepsTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, occupied);
    QFETCH(QString, plainFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("keep.ini"));
    put(good, "operator's settings");
    // The sub-folder keeps the occupied folder from being empty and shows at the end that its
    // contents were not touched.
    if (!occupied.isEmpty())
        QVERIFY(QDir(dir.path()).mkpath(occupied + QStringLiteral("/inside")));
    if (!plainFile.isEmpty())
        put(dir.filePath(plainFile), "a file, not a folder");

    // An empty target must stay an empty path, because filePath() would turn it into the path of
    // the temporary folder.
    const QString path = target.isEmpty() ? QString() : dir.filePath(target);
    QString error;
    QVERIFY(!SafeFileWriter::writeFile(path, "new", &error));
    QVERIFY2(error.contains(QStringLiteral("could not be written")), qPrintable(error));
    // Asked to make missing folders, it still fails where a folder cannot be made.
    const bool folderMissing = path.contains(QStringLiteral("/gone/"));
    QCOMPARE(SafeFileWriter::writeFile(path, "new", &error, SafeFileWriter::MakeFolder), folderMissing);
    if (folderMissing)
        QVERIFY(QFile::remove(path) && QDir(dir.path()).rmdir(QStringLiteral("gone")));
    QCOMPARE(contents(good), QByteArray("operator's settings"));
    if (!occupied.isEmpty())
        QVERIFY(QFileInfo(dir.filePath(occupied + QStringLiteral("/inside"))).isDir());
    if (!plainFile.isEmpty())
        QCOMPARE(contents(dir.filePath(plainFile)), QByteArray("a file, not a folder"));
    QVERIFY(leftovers(dir.path(), {QStringLiteral("keep.ini"), occupied, plainFile}).isEmpty());
}

void TestSafeFileWriter::targetTurnedFolderBeforeCommit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    // Opening and writing succeed while the path is still free, so the clash can only come to
    // light in commit(). It must then fail, name the path and leave the other program's folder
    // alone.
    SafeFileWriter writer(path);
    QVERIFY(writer.open());
    QVERIFY(writer.write("a;b\n"));
    // Another program puts a folder where the file goes while it is written.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("export.csv/inside")));
    QVERIFY(!writer.commit());
    QVERIFY(writer.errorString().contains(QDir::toNativeSeparators(path)));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("export.csv/inside"))).isDir());
    QVERIFY(leftovers(dir.path(), {QStringLiteral("export.csv")}).isEmpty());
}

void TestSafeFileWriter::uncommittedWriteIsDiscarded()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cache.bin"));
    put(path, "good");
    {
        // The inner block matters: the writer is destroyed at its end without a commit, and only
        // then are the target and the folder looked at.
        SafeFileWriter writer(path);
        QVERIFY(writer.open());
        QVERIFY(writer.write("half"));
    } // e.g. an encoder that failed half way returns without committing
    QCOMPARE(contents(path), QByteArray("good"));
    QVERIFY(leftovers(dir.path(), {QStringLiteral("cache.bin")}).isEmpty());
}

void TestSafeFileWriter::copies()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 3 MiB and 17 bytes, 3145745 in all, so that copying in blocks of a round size ends with a
    // short one. As 31 is odd, the pattern runs through all 256 byte values before it repeats: 0,
    // 31, 62 and so on.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31);
    put(dir.filePath(QStringLiteral("from.bin")), big);
    put(dir.filePath(QStringLiteral("to/to.bin")), "old");
    QString error;
    QVERIFY2(SafeFileWriter::copyFile(dir.filePath(QStringLiteral("from.bin")),
                                      dir.filePath(QStringLiteral("to/to.bin")), &error),
             qPrintable(error));
    QCOMPARE(contents(dir.filePath(QStringLiteral("to/to.bin"))), big);
}

void TestSafeFileWriter::failedCopyKeepsTarget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    put(dir.filePath(QStringLiteral("to.bin")), "old");
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    QString error;
    // A source that is missing, and one that is a folder, which opens but reads nothing.
    QVERIFY(!SafeFileWriter::copyFile(dir.filePath(QStringLiteral("missing.bin")),
                                      dir.filePath(QStringLiteral("to.bin")), &error));
    QVERIFY2(error.contains(QStringLiteral("could not be read")), qPrintable(error));
    // Emptied so that the message of the first failure cannot satisfy the check after the second.
    error.clear();
    QVERIFY(!SafeFileWriter::copyFile(dir.filePath(QStringLiteral("folder")),
                                      dir.filePath(QStringLiteral("to.bin")), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(contents(dir.filePath(QStringLiteral("to.bin"))), QByteArray("old"));
}

// Only files are handled here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestSafeFileWriter)
#include "tst_safefilewriter.moc"
