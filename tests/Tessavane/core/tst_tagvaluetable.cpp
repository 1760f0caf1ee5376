#include "core/tagvaluetable.h"

#include <QtTest>

#include <cstring>

Q_DECLARE_METATYPE(QVariant)

namespace {

QByteArray raw8(const QByteArray &prefix)
{
    QByteArray r = prefix;
    r.resize(8);
    for (int i = prefix.size(); i < 8; ++i)
        r[i] = 0;
    return r;
}

} // namespace

class TstTagValueTable : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void encodeRoundTrip_data();
    void encodeRoundTrip();
    void encodeLayouts_data();
    void encodeLayouts();
    void readQueuesOnceInFirstReadOrder();
    void pollingBatches();
    void idsWithoutSlot();
    void freshSlot();
    void applyReplacesSlotAndDefineKeepsStatus();
    void writeRefusedForLostDevice();
    void staleness_data();
    void staleness();
};

void TstTagValueTable::decode_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("0 int16 BE") << 0u << raw8("\x12\x34") << QVariant::fromValue<short>(4660);
    QTest::newRow("0 negative") << 0u << raw8("\xFF\xFE") << QVariant::fromValue<short>(-2);
    QTest::newRow("1 uint16 BE") << 1u << raw8("\xFF\xFE") << QVariant::fromValue<ushort>(65534);
    QTest::newRow("2 int32 BE") << 2u << raw8("\xFF\xFF\xFF\xFB") << QVariant::fromValue<int>(-5);
    QTest::newRow("2 int32 order") << 2u << raw8("\x12\x34\x56\x78") << QVariant::fromValue<int>(0x12345678);
    QTest::newRow("3 uint32 BE") << 3u << raw8("\xFF\xFF\xFF\xFB") << QVariant::fromValue<uint>(0xFFFFFFFBu);
    QTest::newRow("4 int64 BE") << 4u << QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE", 8)
                                << QVariant::fromValue<qint64>(-2);
    QTest::newRow("5 uint64 BE") << 5u << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)
                                 << QVariant::fromValue<quint64>(Q_UINT64_C(0x0102030405060708));
    QTest::newRow("6 float BE") << 6u << raw8("\x3F\x80\x00\x00") << QVariant::fromValue<float>(1.0f);
    QTest::newRow("7 double BE") << 7u << QByteArray("\x40\x09\x21\xFB\x54\x44\x2D\x18", 8)
                                 << QVariant::fromValue<double>(3.141592653589793);
    QTest::newRow("8 int16 LE") << 8u << raw8("\x12\x34") << QVariant::fromValue<short>(13330);
    QTest::newRow("9 uint16 LE") << 9u << raw8("\xFE\xFF") << QVariant::fromValue<ushort>(65534);
    QTest::newRow("10 int32 words swapped")
        << 10u << raw8("\x12\x34\x56\x78") << QVariant::fromValue<int>(0x56781234);
    QTest::newRow("10 negative") << 10u << raw8("\xFF\xFB\xFF\xFF") << QVariant::fromValue<int>(-5);
    QTest::newRow("11 uint32 words swapped")
        << 11u << raw8("\x12\x34\xF6\x78") << QVariant::fromValue<uint>(0xF6781234u);
    QTest::newRow("12 int64 words swapped") << 12u << QByteArray("\x00\x01\x00\x02\x00\x03\x00\x04", 8)
                                            << QVariant::fromValue<qint64>(Q_INT64_C(0x0004000300020001));
    QTest::newRow("13 uint64 words swapped") << 13u << QByteArray("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF", 8)
                                             << QVariant::fromValue<quint64>(Q_UINT64_C(0xFFFFFFFFFFFFFFFE));
    QTest::newRow("14 float words swapped")
        << 14u << raw8(QByteArray("\x00\x00\x3F\x80", 4)) << QVariant::fromValue<float>(1.0f);
    QTest::newRow("15 double words swapped") << 15u << QByteArray("\x2D\x18\x54\x44\x21\xFB\x40\x09", 8)
                                             << QVariant::fromValue<double>(3.141592653589793);
    QTest::newRow("16 byte") << 16u << raw8("\xC8\x01") << QVariant::fromValue<uchar>(200);
    QTest::newRow("17 unknown") << 17u << raw8("\x12\x34") << QVariant(false);
    QTest::newRow("only low 8 bits count") << 0x100u << raw8("\x12\x34") << QVariant::fromValue<short>(4660);
}

void TstTagValueTable::decode()
{
    QFETCH(uint, code);
    QFETCH(QByteArray, raw);
    QFETCH(QVariant, expected);
    QVariant value(QStringLiteral("stale"));
    TagValueCodec::decode(&value, code, reinterpret_cast<const unsigned char *>(raw.constData()));
    QCOMPARE(value.userType(), expected.userType());
    QCOMPARE(value, expected);
}

void TstTagValueTable::encodeRoundTrip_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QVariant>("value");
    const QVariant i = -12345;
    for (uint code : {0u, 2u, 4u, 8u, 10u, 12u})
        QTest::addRow("signed code %u", code) << code << i;
    for (uint code : {1u, 3u, 5u, 9u, 11u, 13u, 16u})
        QTest::addRow("unsigned code %u", code) << code << QVariant(200u);
    for (uint code : {6u, 7u, 14u, 15u})
        QTest::addRow("real code %u", code) << code << QVariant(-2.5);
}

void TstTagValueTable::encodeRoundTrip()
{
    QFETCH(uint, code);
    QFETCH(QVariant, value);
    unsigned char raw[8];
    TagValueCodec::encode(value, code, raw);
    QVariant back;
    TagValueCodec::decode(&back, code, raw);
    QCOMPARE(back.toDouble(), value.toDouble());
}

void TstTagValueTable::encodeLayouts_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("single 1.0 code 14") << 14u << QVariant(1.0) << raw8(QByteArray("\x00\x00\x3F\x80", 4));
    QTest::newRow("single 1.0 code 6") << 6u << QVariant(1.0) << raw8("\x3F\x80\x00\x00");
    QTest::newRow("int16 cut to 16 bits") << 0u << QVariant(0x12345) << raw8("\x23\x45");
    QTest::newRow("byte low 8 bits") << 16u << QVariant(0x1FF) << raw8("\xFF");
    QTest::newRow("above 16 writes zeros") << 40u << QVariant(7) << raw8(QByteArray());
}

void TstTagValueTable::encodeLayouts()
{
    QFETCH(uint, code);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, raw);
    unsigned char out[8];
    std::memset(out, 0xAA, sizeof out);
    TagValueCodec::encode(value, code, out);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), 8), raw);
}

void TstTagValueTable::readQueuesOnceInFirstReadOrder()
{
    TagValueTable table;
    QVariant v;
    table.read(&v, 7);
    table.read(&v, 3);
    table.read(&v, 7);
    table.slot(9);
    table.slot(3);
    QCOMPARE(table.pending(), (QList<int>{7, 3, 9}));
    table.takePendingBatches();
    QVERIFY(!table.hasPending());
    // After a run the same id can be queued again.
    table.read(&v, 7);
    QCOMPARE(table.pending(), QList<int>{7});
}

void TstTagValueTable::pollingBatches()
{
    TagValueTable table;
    QList<int> order;
    QVariant v;
    for (int i = 0; i < 600; ++i) {
        const int id = (i * 7919) % 64000; // distinct, not sorted
        order.append(id);
        table.read(&v, id);
        table.read(&v, id);
    }
    const QList<QList<int>> batches = table.takePendingBatches();
    QCOMPARE(batches.size(), 3);
    QCOMPARE(batches.at(0).size(), 256);
    QCOMPARE(batches.at(1).size(), 256);
    QCOMPARE(batches.at(2).size(), 88);
    QCOMPARE(batches.at(0) + batches.at(1) + batches.at(2), order);
}

void TstTagValueTable::idsWithoutSlot()
{
    TagValueTable table;
    QVariant v(QStringLiteral("untouched"));
    QCOMPARE(table.read(&v, 64000), 0);
    QCOMPARE(v, QVariant(QStringLiteral("untouched")));
    QVERIFY(!table.slot(64000));
    QVERIFY(!table.slot(0xFFFFFFFFul));
    QVERIFY(!table.hasPending());
    QByteArray raw;
    QVERIFY(!table.encodeWrite(1, 64000, &raw));
    QVERIFY(!table.isStale(64000, 1000, 10));
    pEtiketItem_t item;
    item.tagId = 64000;
    table.apply(item); // ignored, no crash
}

void TstTagValueTable::freshSlot()
{
    TagValueTable table;
    QVariant v;
    QCOMPARE(table.read(&v, 5), int(TagValueTable::NoValueStatus));
    QCOMPARE(v, QVariant::fromValue<short>(0));
}

void TstTagValueTable::applyReplacesSlotAndDefineKeepsStatus()
{
    TagValueTable table;
    table.define(12, 2);
    QCOMPARE(table.peek(12)->status, TagValueTable::NoValueStatus);
    QCOMPARE(table.peek(12)->typeCode, 2u);

    pEtiketItem_t item;
    item.tagId = 12;
    item.typeCode = 1;
    item.status = 0;
    item.time = 77;
    item.rawValue[1] = 9;
    table.apply(item);
    QCOMPARE(*table.peek(12), item);
    QVariant v;
    QCOMPARE(table.read(&v, 12), 0);
    QCOMPARE(v.toInt(), 9);
}

void TstTagValueTable::writeRefusedForLostDevice()
{
    TagValueTable table;
    pEtiketItem_t item;
    item.tagId = 4;
    item.typeCode = quint32(-3);
    table.apply(item);
    QByteArray raw;
    QVERIFY(!table.encodeWrite(5, 4, &raw));
    table.define(4, 2);
    QVERIFY(table.encodeWrite(5, 4, &raw));
    QCOMPARE(raw, raw8(QByteArray("\x00\x00\x00\x05", 4)));
}

void TstTagValueTable::staleness_data()
{
    QTest::addColumn<quint32>("slotTime");
    QTest::addColumn<quint32>("now");
    QTest::addColumn<bool>("stale");
    QTest::newRow("never updated") << 0u << 1000u << true;
    QTest::newRow("exactly timeout+5") << 985u << 1000u << false;
    QTest::newRow("one past") << 984u << 1000u << true;
    QTest::newRow("future time") << 2000u << 1000u << false;
}

void TstTagValueTable::staleness()
{
    QFETCH(quint32, slotTime);
    QFETCH(quint32, now);
    QFETCH(bool, stale);
    TagValueTable table;
    pEtiketItem_t item;
    item.tagId = 1;
    item.time = slotTime;
    table.apply(item);
    QCOMPARE(table.isStale(1, now, 10), stale);
}

QTEST_GUILESS_MAIN(TstTagValueTable)
#include "tst_tagvaluetable.moc"
