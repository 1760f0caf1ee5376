#include "trendbytes.h"

#include "charts/plot/trenddata.h"

#include <QtTest>

using Table = QHash<int, QList<TagLog>>;
Q_DECLARE_METATYPE(Table)

namespace {
using namespace trendbytes;

QList<TagLog> ramp(int tag, int n)
{
    QList<TagLog> list;
    for (int i = 0; i < n; ++i)
        list.append(sample(tag, i * 0.5, 1000 * (i + 1)));
    return list;
}
} // namespace

class TstTrendData : public QObject
{
    Q_OBJECT
private slots:
    void workedExampleBytes();
    void decode_data();
    void decode();
};

// The documented 64-byte example, byte for byte.
void TstTrendData::workedExampleBytes()
{
    const QByteArray bytes = QByteArray::fromHex("0000000000000000"
                                                 "0000000500000002"
                                                 "00000000000000053ff8000000000000"
                                                 "00000000000003e8"
                                                 "0000000000000005c002000000000000"
                                                 "00000000000007d0");
    QCOMPARE(bytes.size(), 64);
    double leading = 99.0;
    Table table;
    decodeTrendPayload(bytes, leading, table);
    QCOMPARE(leading, 0.0);
    QCOMPARE(table.size(), 1);
    const QList<TagLog> logs = table.value(5);
    QCOMPARE(logs.size(), 2);
    QCOMPARE(logs.at(0), sample(5, 1.5, 1000));
    QCOMPARE(logs.at(1), sample(5, -2.25, 2000));
    QCOMPARE(payload(0.0, {block(5, {sample(5, 1.5, 1000), sample(5, -2.25, 2000)})}), bytes);
}

void TstTrendData::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Table>("before");
    QTest::addColumn<double>("leading");
    QTest::addColumn<Table>("after");

    const Table earlier{{3, ramp(3, 1)}, {7, ramp(7, 2)}};
    const QByteArray two = payload(4.5, {block(9, ramp(9, 2))});

    QTest::newRow("empty") << QByteArray() << earlier << 0.0 << earlier;
    QTest::newRow("cut inside the leading value") << payload(4.5, {}).left(5) << earlier << 0.0 << earlier;
    QTest::newRow("leading value only") << payload(4.5, {}) << earlier << 4.5 << earlier;
    QTest::newRow("replaces, adds, keeps")
        << payload(1.0, {block(3, ramp(3, 3)), block(4, ramp(4, 1))}) << earlier << 1.0
        << Table{{3, ramp(3, 3)}, {4, ramp(4, 1)}, {7, ramp(7, 2)}};
    QTest::newRow("second block of a tag wins") << payload(0.0, {block(2, ramp(2, 3)), block(2, ramp(2, 1))})
                                                << Table() << 0.0 << Table{{2, ramp(2, 1)}};
    QTest::newRow("count 0 stores an empty list")
        << payload(0.0, {block(3, {})}) << earlier << 0.0 << Table{{3, {}}, {7, ramp(7, 2)}};
    QTest::newRow("negative count stores an empty list") << payload(0.0, {{3, -5, {}}, block(8, ramp(8, 1))})
                                                         << Table() << 0.0 << Table{{3, {}}, {8, ramp(8, 1)}};
    // The sample's own tag id is kept as sent, not checked against the block.
    QTest::newRow("sample tag kept as sent") << payload(0.0, {block(1, {sample(6, 2.0, 5000)})}) << Table()
                                             << 0.0 << Table{{1, {sample(6, 2.0, 5000)}}};
    QTest::newRow("count 1000 with 2 samples")
        << payload(0.0, {{9, 1000, ramp(9, 2)}}) << Table() << 0.0 << Table{{9, ramp(9, 2)}};
    QTest::newRow("hostile count, no samples")
        << payload(0.0, {{9, 0x7fffffff, {}}}) << Table() << 0.0 << Table{{9, {}}};
    QTest::newRow("cut inside a sample keeps the whole ones")
        << two.left(two.size() - 3) << Table() << 4.5 << Table{{9, ramp(9, 1)}};
    QTest::newRow("cut inside the count") << two.left(8 + 6) << Table() << 4.5 << Table{{9, {}}};
    QTest::newRow("cut inside the tag id") << two.left(8 + 2) << earlier << 4.5 << earlier;
}

void TstTrendData::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Table, before);
    QFETCH(double, leading);
    QFETCH(Table, after);

    double lead = -1.0;
    Table table = before;
    decodeTrendPayload(bytes, lead, table);
    QCOMPARE(lead, leading);
    QList<int> got = table.keys();
    QList<int> want = after.keys();
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    QCOMPARE(got, want);
    for (int tag : after.keys())
        QCOMPARE(table.value(tag), after.value(tag));
}

QTEST_GUILESS_MAIN(TstTrendData)
#include "tst_trenddata.moc"
