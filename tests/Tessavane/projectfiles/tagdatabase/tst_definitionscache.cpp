/*
 * Tests writing a record tree to a binary copy and reading it back, the refusal of copies that do
 * not fit, the key that ties a copy to one state of the definitions file, and the path of the
 * copy. The refusal rows all start from one good copy: some change its bytes directly, others go
 * through toBytes() with another key or through sealed() with a made-up body, so that each row
 * reaches the check it is meant for. The same key from someKey() is used for writing and reading,
 * which leaves the bytes as the only difference.
 */
#include "projectfiles/tagdatabase/definitionscache.h"

#include "samplerecords.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

// The binary copy of a definitions file's records: it gives back every field
// as it was written, and any copy that is missing, made from another state of
// the file, cut, altered or made up is refused with a reason, never read.
class TestDefinitionsCache : public QObject
{
    Q_OBJECT
private slots:
    void roundTripKeepsEveryField();
    void refusedCopies_data();
    void refusedCopies();
    void keyFollowsTheFile();
    void missingFileHasNoKey();
    void pathLiesBesideTheProjectFolder();
};

namespace {

using Tree = std::unique_ptr<FileDataTree>;

// A fixed key that belongs to no real file; the copy is only compared with it, so no definitions
// file is needed.
DefinitionsCache::Key someKey()
{
    DefinitionsCache::Key key;
    key.size = 1234;
    key.modified = 1700000000000;
    key.sample = 0x0123456789abcdefull;
    return key;
}

// The writers' sample, with null and empty texts and the fields no file holds.
FileDataTree *copySample()
{
    FileDataTree *tree = sampleTree();
    pKanalDef_t *channel = tree->channels.at(1);
    // A null text next to an empty one: the copy has to store the two differently.
    channel->ServerIP = QString();
    channel->FilterIP = QStringLiteral("");
    pEtiketDef_t *tag = tree->tags.first();
    tag->SpareWord = 9;
    tag->SpareValue1 = 13;
    tag->SpareValue2 = 14;
    tag->SpareText1 = QStringLiteral("s1");
    tag->SpareFlag = 0;
    tag->SpareValue3 = 15;
    tag->SpareText2 = QStringLiteral("s2");
    // NaN never equals itself as a double; the field maps compare it as the text "nan", so it can
    // still take part in the record comparison.
    tag->LogFilterOptions.refval2 = qQNaN();
    return tree;
}

} // namespace

void TestDefinitionsCache::roundTripKeepsEveryField()
{
    const Tree tree(copySample());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy"));
    QString error;
    QVERIFY2(DefinitionsCache::write(path, someKey(), *tree, &error), qPrintable(error));
    QString reason;
    const Tree back(DefinitionsCache::read(path, someKey(), &reason));
    QVERIFY2(back, qPrintable(reason));
    // QString treats null and empty as equal, so this comparison cannot tell them apart; the
    // checks after it do.
    expectSameRecords(*back, *tree);
    // Null and empty texts stay apart.
    QVERIFY(back->channels.at(1)->ServerIP.isNull());
    QVERIFY(!back->channels.at(1)->FilterIP.isNull());
    QVERIFY(back->channels.at(1)->FilterIP.isEmpty());
    QVERIFY(qIsNaN(back->tags.first()->LogFilterOptions.refval2));
}

void TestDefinitionsCache::refusedCopies_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const Tree tree(copySample());
    const DefinitionsCache::Key key = someKey();
    const QByteArray good = DefinitionsCache::toBytes(key, *tree);
    // Length of the header before the records. The rows cut and patch by this offset, so it must
    // follow the format when that changes.
    constexpr int header = 56;
    // Makes sure the body has room for the numbers patched below at its offsets 0 and 4.
    QVERIFY(good.size() > header + 16);

    // Builds a complete copy for a changed key, so that nothing but the key gives a reason to
    // refuse it.
    auto otherKey = [&](void (*change)(DefinitionsCache::Key &)) {
        DefinitionsCache::Key k = key;
        change(k);
        return DefinitionsCache::toBytes(k, *tree);
    };
    // Takes the bytes by value, so the good copy stays as it is. memcpy writes in the byte order
    // of the machine and needs no alignment.
    auto numberAt = [](QByteArray bytes, int offset, quint32 value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    const QByteArray body = good.mid(header);
    QByteArray flipped = good;
    // Flips a single bit in the middle; the length stays right, so the content itself has to be
    // checked to notice it.
    flipped[good.size() / 2] = char(flipped.at(good.size() / 2) ^ 0x20);

    QTest::newRow("empty") << QByteArray() << "not a copy of definitions";
    QTest::newRow("other bytes") << QByteArray(200, 'x') << "not a copy of definitions";
    QTest::newRow("header cut") << good.left(header - 1) << "not a copy of definitions";
    // The format number lies at offset 8 of the header.
    QTest::newRow("other format") << numberAt(good, 8, 99) << "a copy of another format";
    QTest::newRow("other size") << otherKey([](DefinitionsCache::Key &k) { ++k.size; })
                                << "made from another state of the definitions file";
    QTest::newRow("other time") << otherKey([](DefinitionsCache::Key &k) { k.modified += 1000; })
                                << "made from another state of the definitions file";
    QTest::newRow("other content") << otherKey([](DefinitionsCache::Key &k) { k.sample ^= 1; })
                                   << "made from another state of the definitions file";
    // One byte short is enough: the length has to match exactly, as the row with one extra byte
    // shows from the other side.
    QTest::newRow("records cut") << good.left(good.size() - 1) << "cut or extended";
    QTest::newRow("only the header") << good.left(header) << "cut or extended";
    QTest::newRow("extended") << good + QByteArray(1, '\0') << "cut or extended";
    QTest::newRow("altered") << flipped << "altered";
    // The limit on the records grows with the size of the definitions file. With size 1234 the
    // padding is 64 * 1234 + 65536 = 144512 bytes, which together with the body goes over it.
    QTest::newRow("larger than its file could give")
        << DefinitionsCache::sealed(key, body + QByteArray(int(64 * key.size + 65536), '\0'))
        << "larger than its file could give";
    // Made up, sealed as if written: counts and lengths beyond the bytes.
    QTest::newRow("no records") << DefinitionsCache::sealed(key, QByteArray())
                                << "records do not fit the copy";
    // The body starts with the channel count. A count of 4294967280 must be refused from the bytes
    // at hand, not by trying to make that many records.
    QTest::newRow("huge channel count")
        << DefinitionsCache::sealed(key, numberAt(body, 0, 0xfffffff0u)) << "records do not fit the copy";
    // Right after the count comes the length of the first text, here set to 2147483632, far more
    // than the bytes that follow.
    QTest::newRow("huge text length")
        << DefinitionsCache::sealed(key, numberAt(body, 4, 0x7ffffff0u)) << "records do not fit the copy";
    QTest::newRow("records cut, sealed")
        << DefinitionsCache::sealed(key, body.left(body.size() - 3)) << "records do not fit the copy";
    // The records themselves are whole here; bytes left over after the last one are refused too.
    QTest::newRow("bytes after the records, sealed")
        << DefinitionsCache::sealed(key, body + QByteArray(4, '\0')) << "records do not fit the copy";
}

void TestDefinitionsCache::refusedCopies()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QString why;
    // The key is the one the good copy was made with, so a mismatch arises only in the rows that
    // changed it.
    const Tree tree(DefinitionsCache::fromBytes(bytes, someKey(), &why));
    QVERIFY(!tree);
    QCOMPARE(why, reason);

    // The same through the file, and no file at all.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QVERIFY(!Tree(DefinitionsCache::read(path, someKey(), &why)));
    QCOMPARE(why, reason);
    QVERIFY(!Tree(DefinitionsCache::read(dir.filePath(QStringLiteral("none")), someKey(), &why)));
    // Only the start is compared, as the rest of the message is not fixed here.
    QVERIFY(why.startsWith(QStringLiteral("no copy")));
}

void TestDefinitionsCache::keyFollowsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defs.xml"));
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    // Gives each version of the file the same modification time, so that a key can differ only
    // through size or content. The flush must come before setFileTime, else bytes written on
    // closing would move the time again. QVERIFY inside the lambda leaves only the lambda.
    auto writeFile = [&](const QByteArray &content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    QByteArray content(100000, 'a');
    writeFile(content);
    DefinitionsCache::Key first;
    QVERIFY(DefinitionsCache::Key::of(path, &first));
    QCOMPARE(first.size, qint64(content.size()));
    DefinitionsCache::Key again;
    QVERIFY(DefinitionsCache::Key::of(path, &again));
    QVERIFY(again == first);

    // Same size and time, other first and last bytes.
    for (int at : {0, content.size() - 1}) {
        QByteArray changed = content;
        // With size and time equal, the sample in the key has to notice a single changed byte at
        // either end of the 100000.
        changed[at] = 'b';
        writeFile(changed);
        DefinitionsCache::Key key;
        QVERIFY(DefinitionsCache::Key::of(path, &key));
        QVERIFY(!(key == first));
    }
    // Another size.
    writeFile(content + 'a');
    DefinitionsCache::Key longer;
    QVERIFY(DefinitionsCache::Key::of(path, &longer));
    QVERIFY(!(longer == first));
}

void TestDefinitionsCache::missingFileHasNoKey()
{
    QTemporaryDir dir;
    DefinitionsCache::Key key;
    QVERIFY(!DefinitionsCache::Key::of(dir.filePath(QStringLiteral("absent")), &key));
    QVERIFY(!DefinitionsCache::Key::of(dir.path(), &key)); // a folder is no file
}

// A trailing slash on the project folder makes no difference. The copy gets a name with a leading
// dot in the parent folder, so it is not part of the project folder itself.
void TestDefinitionsCache::pathLiesBesideTheProjectFolder()
{
    QCOMPARE(DefinitionsCache::pathFor(QStringLiteral("/data/ScadaProjects/op/Plant/")),
             QStringLiteral("/data/ScadaProjects/op/.Plant.definitions-cache"));
    QCOMPARE(DefinitionsCache::pathFor(QStringLiteral("/data/ScadaProjects/op/Plant")),
             QStringLiteral("/data/ScadaProjects/op/.Plant.definitions-cache"));
}

QTEST_MAIN(TestDefinitionsCache)
#include "tst_definitionscache.moc"
