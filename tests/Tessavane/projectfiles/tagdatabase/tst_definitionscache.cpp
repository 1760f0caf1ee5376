#include "projectfiles/tagdatabase/definitionscache.h"

#include "recordfields.h"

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

DefinitionsCache::Key someKey()
{
    DefinitionsCache::Key key;
    key.size = 1234;
    key.modified = 1700000000000;
    key.sample = 0x0123456789abcdefull;
    return key;
}

// Records with every field away from its default, texts null and empty
// among them, a null entry that is skipped.
FileDataTree *sampleTree()
{
    auto *tree = new FileDataTree;
    auto *none = new pKanalDef_t;
    none->Name = QStringLiteral("None");
    tree->channels << none;
    auto *c = new pKanalDef_t;
    c->Name = QStringLiteral("Line ü");
    c->Id = 7;
    c->MediaType = 1;
    c->SocketType = 2;
    c->ProtokolType = 3;
    c->ServerIP = QString();
    c->ServerPORT = 4000000000u;
    c->ListenPORT = 5;
    c->FilterIP = QStringLiteral("");
    c->Comport = 6;
    c->Baudrate = 9600;
    c->Databit = 7;
    c->Stopbit = 2;
    c->Paritybit = -1;
    c->ResponseTimeout = 1;
    c->ConnectionTimeout = 2;
    c->FrameTimeout = 3;
    c->GroupID = 9;
    c->Station = QStringLiteral("S");
    c->Enabled = false;
    c->DurnamicPath = QStringLiteral("a/b");
    c->Description = QStringLiteral("d");
    tree->channels << c << nullptr;
    for (int i = 0; i < 3; ++i) {
        auto *t = new pEtiketDef_t;
        t->Name = QStringLiteral("Tag%1").arg(i);
        t->Id = 100 + i;
        t->PollFrequency = 250;
        t->DeviceAddress = QStringLiteral("3");
        t->VariableAddress = QString();
        t->KanalName = QStringLiteral("Line ü");
        t->Kanal_Id = 7;
        t->VariableSize = 8;
        t->SpareWord = 9;
        t->Macro = QStringLiteral("m");
        t->VariableType = 5;
        t->IsLogging = 255;
        t->PriLevel = 3;
        t->TagType = -2;
        t->SchedulerIndex = -3;
        t->LoggingFreq = 0.1;
        t->LoggingMethod = 4;
        t->ReadRight1 = -1;
        t->ReadRight2 = std::numeric_limits<qint64>::max();
        t->WriteRight1 = 11;
        t->WriteRight2 = 12;
        t->SpareValue1 = 13;
        t->SpareValue2 = 14;
        t->SpareText1 = QStringLiteral("s1");
        t->SpareFlag = 0;
        t->SpareValue3 = 15;
        t->Keywords = QStringLiteral("k");
        t->Enabled = false;
        t->Description = QStringLiteral("");
        t->UnitName = QStringLiteral("bar");
        t->Protocolobjecttype = 6;
        t->Option = -7;
        t->LogFilterOptions.filtertype = 2;
        t->LogFilterOptions.refval1 = 1.5;
        t->Equipment = QStringLiteral("e");
        t->Measuredentity = QStringLiteral("me");
        t->Location = QStringLiteral("l");
        t->SpareText2 = QStringLiteral("s2");
        tree->tags << t;
    }
    auto *a = new pAlarmItem_t;
    a->Id = 1;
    a->alarm_name = QStringLiteral("High");
    a->alarm_desc = QString();
    a->alarm_class = QStringLiteral("Class A");
    a->enabled = 1;
    a->ackrequired = 0;
    a->islogging = 0;
    a->tagID = 101;
    a->alarm_type = 2;
    a->alarm_level = 3;
    a->comp_type = 4;
    a->limitVal = double(0.1f);
    a->checkVal1 = -1;
    a->checkVal2 = qQNaN();
    a->limit_tag_id = 5;
    a->limit_tag2_id = 6;
    a->readRight1 = 7;
    a->readRight2 = 8;
    a->subscribers = {1, 2, 3};
    a->currentState = 9;
    auto *empty = new pAlarmItem_t;
    tree->alarms << a << empty;
    return tree;
}

template <typename Record>
void compareLists(const QList<Record *> &got, const QList<Record *> &expected)
{
    QList<Record *> present;
    for (Record *record : expected) {
        if (record)
            present << record;
    }
    QCOMPARE(got.size(), present.size());
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(fieldsOf(*got.at(i)), fieldsOf(*present.at(i)));
}

} // namespace

void TestDefinitionsCache::roundTripKeepsEveryField()
{
    const Tree tree(sampleTree());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy"));
    QString error;
    QVERIFY2(DefinitionsCache::write(path, someKey(), *tree, &error), qPrintable(error));
    QString reason;
    const Tree back(DefinitionsCache::read(path, someKey(), &reason));
    QVERIFY2(back, qPrintable(reason));
    compareLists(back->channels, tree->channels);
    compareLists(back->tags, tree->tags);
    compareLists(back->alarms, tree->alarms);
    // Null and empty texts stay apart.
    QVERIFY(back->channels.at(1)->ServerIP.isNull());
    QVERIFY(!back->channels.at(1)->FilterIP.isNull());
    QVERIFY(back->channels.at(1)->FilterIP.isEmpty());
    QVERIFY(qIsNaN(back->tags.at(0)->LogFilterOptions.refval2));
}

void TestDefinitionsCache::refusedCopies_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const Tree tree(sampleTree());
    const DefinitionsCache::Key key = someKey();
    const QByteArray good = DefinitionsCache::toBytes(key, *tree);
    constexpr int header = 56;
    QVERIFY(good.size() > header + 16);

    auto otherKey = [&](void (*change)(DefinitionsCache::Key &)) {
        DefinitionsCache::Key k = key;
        change(k);
        return DefinitionsCache::toBytes(k, *tree);
    };
    auto numberAt = [](QByteArray bytes, int offset, quint32 value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    const QByteArray body = good.mid(header);
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped.at(good.size() / 2) ^ 0x20);

    QTest::newRow("empty") << QByteArray() << "not a copy of definitions";
    QTest::newRow("other bytes") << QByteArray(200, 'x') << "not a copy of definitions";
    QTest::newRow("header cut") << good.left(header - 1) << "not a copy of definitions";
    QTest::newRow("other format") << numberAt(good, 8, 99) << "a copy of another format";
    QTest::newRow("other size") << otherKey([](DefinitionsCache::Key &k) { ++k.size; })
                                << "made from another state of the definitions file";
    QTest::newRow("other time") << otherKey([](DefinitionsCache::Key &k) { k.modified += 1000; })
                                << "made from another state of the definitions file";
    QTest::newRow("other content") << otherKey([](DefinitionsCache::Key &k) { k.sample ^= 1; })
                                   << "made from another state of the definitions file";
    QTest::newRow("records cut") << good.left(good.size() - 1) << "cut or extended";
    QTest::newRow("only the header") << good.left(header) << "cut or extended";
    QTest::newRow("extended") << good + QByteArray(1, '\0') << "cut or extended";
    QTest::newRow("altered") << flipped << "altered";
    // Made up, sealed as if written: counts and lengths beyond the bytes.
    QTest::newRow("no records") << DefinitionsCache::sealed(key, QByteArray())
                                << "records do not fit the copy";
    QTest::newRow("huge channel count")
        << DefinitionsCache::sealed(key, numberAt(body, 0, 0xfffffff0u)) << "records do not fit the copy";
    QTest::newRow("huge text length")
        << DefinitionsCache::sealed(key, numberAt(body, 4, 0x7ffffff0u)) << "records do not fit the copy";
    QTest::newRow("records cut, sealed")
        << DefinitionsCache::sealed(key, body.left(body.size() - 3)) << "records do not fit the copy";
    QTest::newRow("bytes after the records, sealed")
        << DefinitionsCache::sealed(key, body + QByteArray(4, '\0')) << "records do not fit the copy";
}

void TestDefinitionsCache::refusedCopies()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QString why;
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
    QVERIFY(why.startsWith(QStringLiteral("no copy")));
}

void TestDefinitionsCache::keyFollowsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defs.xml"));
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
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

void TestDefinitionsCache::pathLiesBesideTheProjectFolder()
{
    QCOMPARE(DefinitionsCache::pathFor(QStringLiteral("/data/ScadaProjects/op/Plant/")),
             QStringLiteral("/data/ScadaProjects/op/.Plant.definitions-cache"));
    QCOMPARE(DefinitionsCache::pathFor(QStringLiteral("/data/ScadaProjects/op/Plant")),
             QStringLiteral("/data/ScadaProjects/op/.Plant.definitions-cache"));
}

QTEST_MAIN(TestDefinitionsCache)
#include "tst_definitionscache.moc"
