/*
 * Checks how decodeTrendPayload() turns the bytes of a trend answer into a leading number and a
 * table of samples by tag. The tests build their bytes with payload() and block(), decode them
 * into a table that may already hold entries, and compare the return value, the leading number and
 * the table. One test spells the bytes out in hex and holds payload() to the same layout, so the
 * others can rest on it. A false return means the bytes ended early; what was read before the cut
 * still counts.
 */
#include "trendbytes.h"

#include "charts/plot/trenddata.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Table = QHash<int, QList<TagLog>>;
// The macro would split QHash<int, ...> at its comma, so it needs the alias. Declaring the type
// lets QTest carry whole tables as data columns.
Q_DECLARE_METATYPE(Table)

namespace {
using namespace trendbytes;

// Values rise by 0.5 from 0 and times by 1000 from 1000: ramp(3, 2) is 0.0 at 1000 and 0.5 at
// 2000. A shorter ramp is the start of a longer one of the same tag, which the cut cases rely on.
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
    void numbersGetTheirRange_data();
    void numbersGetTheirRange();
    void onlyWantedTagsAreStored();
};

// The documented 64-byte example, byte for byte.
void TstTrendData::workedExampleBytes()
{
    // Big-endian: 8 bytes of leading double, then per block 4 bytes of tag, 4 of count and 24 for
    // a sample (tag, value, time, 8 each). Here 8 + 8 + 2 * 24 = 64; 3ff8... is 1.5, c002... is
    // -2.25, 03e8 is 1000.
    const QByteArray bytes = QByteArray::fromHex("0000000000000000"
                                                 "0000000500000002"
                                                 "00000000000000053ff8000000000000"
                                                 "00000000000003e8"
                                                 "0000000000000005c002000000000000"
                                                 "00000000000007d0");
    QCOMPARE(bytes.size(), 64);
    // Not 0, so the 0.0 expected below must have been written by the decoder.
    double leading = 99.0;
    Table table;
    decodeTrendPayload(bytes, leading, table);
    QCOMPARE(leading, 0.0);
    QCOMPARE(table.size(), 1);
    const QList<TagLog> logs = table.value(5);
    QCOMPARE(logs.size(), 2);
    QCOMPARE(logs.at(0), sample(5, 1.5, 1000));
    QCOMPARE(logs.at(1), sample(5, -2.25, 2000));
    // Encoding the same content must give the hex above; otherwise a mistake shared by encoder and
    // decoder would go unnoticed in the other tests.
    QCOMPARE(payload(0.0, {block(5, {sample(5, 1.5, 1000), sample(5, -2.25, 2000)})}), bytes);
}

void TstTrendData::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Table>("before");
    QTest::addColumn<double>("leading");
    QTest::addColumn<Table>("after");
    QTest::addColumn<bool>("whole");

    const Table earlier{{3, ramp(3, 1)}, {7, ramp(7, 2)}};
    const QByteArray two = payload(4.5, {block(9, ramp(9, 2))});

    // With fewer than 8 bytes the leading number becomes 0 and the table stays as it was.
    QTest::newRow("empty") << QByteArray() << earlier << 0.0 << earlier << false;
    QTest::newRow("cut inside the leading value")
        << payload(4.5, {}).left(5) << earlier << 0.0 << earlier << false;
    QTest::newRow("leading value only") << payload(4.5, {}) << earlier << 4.5 << earlier << true;
    QTest::newRow("replaces, adds, keeps")
        << payload(1.0, {block(3, ramp(3, 3)), block(4, ramp(4, 1))}) << earlier << 1.0
        << Table{{3, ramp(3, 3)}, {4, ramp(4, 1)}, {7, ramp(7, 2)}} << true;
    // A later block replaces the list instead of appending to it: 3 samples, then 1, leave 1.
    QTest::newRow("second block of a tag wins") << payload(0.0, {block(2, ramp(2, 3)), block(2, ramp(2, 1))})
                                                << Table() << 0.0 << Table{{2, ramp(2, 1)}} << true;
    QTest::newRow("count 0 stores an empty list")
        << payload(0.0, {block(3, {})}) << earlier << 0.0 << Table{{3, {}}, {7, ramp(7, 2)}} << true;
    // No sample bytes follow a negative count, so block 8 must be read directly after it.
    QTest::newRow("negative count stores an empty list")
        << payload(0.0, {{3, -5, {}}, block(8, ramp(8, 1))}) << Table() << 0.0
        << Table{{3, {}}, {8, ramp(8, 1)}} << true;
    // The sample's own tag id is kept as sent, not checked against the block.
    QTest::newRow("sample tag kept as sent") << payload(0.0, {block(1, {sample(6, 2.0, 5000)})}) << Table()
                                             << 0.0 << Table{{1, {sample(6, 2.0, 5000)}}} << true;
    // The block is written out by hand so that its count can differ from the samples sent.
    QTest::newRow("count 1000 with 2 samples")
        << payload(0.0, {{9, 1000, ramp(9, 2)}}) << Table() << 0.0 << Table{{9, ramp(9, 2)}} << false;
    // 2147483647 samples of 24 bytes would be about 51 GB, so the count alone must not decide how
    // much is reserved.
    QTest::newRow("hostile count, no samples")
        << payload(0.0, {{9, 0x7fffffff, {}}}) << Table() << 0.0 << Table{{9, {}}} << false;
    // 61 of 64 bytes: the first sample ends at byte 40, the second lacks its last 3.
    QTest::newRow("cut inside a sample keeps the whole ones")
        << two.left(two.size() - 3) << Table() << 4.5 << Table{{9, ramp(9, 1)}} << false;
    // The tag is complete but only 2 of the 4 count bytes are there: the tag gets an empty list.
    // Two bytes of the tag id, as in the next row, store nothing.
    QTest::newRow("cut inside the count") << two.left(8 + 6) << Table() << 4.5 << Table{{9, {}}} << false;
    QTest::newRow("cut inside the tag id") << two.left(8 + 2) << earlier << 4.5 << earlier << false;
}

void TstTrendData::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Table, before);
    QFETCH(double, leading);
    QFETCH(Table, after);
    QFETCH(bool, whole);

    double lead = -1.0;
    Table table = before;
    QCOMPARE(decodeTrendPayload(bytes, lead, table), whole);
    QCOMPARE(lead, leading);
    // The keys are compared first because value() gives an empty list for a missing tag too, which
    // would hide a lost entry. They are sorted because QHash has no fixed order.
    QList<int> got = table.keys();
    QList<int> want = after.keys();
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    QCOMPARE(got, want);
    for (int tag : after.keys())
        QCOMPARE(table.value(tag), after.value(tag));
}

void TstTrendData::numbersGetTheirRange_data()
{
    QTest::addColumn<double>("sentLeading");
    QTest::addColumn<double>("leading");
    QTest::addColumn<double>("sentValue");
    QTest::addColumn<double>("value"); // NaN: no value
    QTest::addColumn<qint64>("time");
    QTest::addColumn<bool>("kept");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const qint64 t = 1700000000000;
    QTest::newRow("plain") << 600.0 << 600.0 << 12.5 << 12.5 << t << true;
    QTest::newRow("NaN") << nan << 0.0 << nan << nan << t << true;
    // The leading number is held to 0 up to 366 days (31622400 s), with NaN read as 0. A sample
    // value that is infinite or as large as 1e308 becomes NaN, while its sample stays.
    QTest::newRow("infinities") << inf << 366.0 * 86400 << -inf << nan << t << true;
    QTest::newRow("1e308") << 1e308 << 366.0 * 86400 << 1e308 << nan << t << true;
    QTest::newRow("-1e308") << -1e308 << 0.0 << -1e308 << nan << t << true;
    QTest::newRow("large but plottable") << 5.0 << 5.0 << -1e100 << -1e100 << t << true;
    // A time out of range drops the whole sample, yet the answer still counts as read whole.
    QTest::newRow("time before 1970") << 0.0 << 0.0 << 1.0 << 1.0 << qint64(-1) << false;
    QTest::newRow("time int64 min") << 0.0 << 0.0 << 1.0 << 1.0 << std::numeric_limits<qint64>::min()
                                    << false;
    QTest::newRow("time int64 max") << 0.0 << 0.0 << 1.0 << 1.0 << std::numeric_limits<qint64>::max()
                                    << false;
}

// Numbers of the answer get the range their use can take where they are
// decoded: a margin in seconds, a plot coordinate, a date.
void TstTrendData::numbersGetTheirRange()
{
    QFETCH(double, sentLeading);
    QFETCH(double, leading);
    QFETCH(double, sentValue);
    QFETCH(double, value);
    QFETCH(qint64, time);
    QFETCH(bool, kept);
    double lead = -1;
    Table table;
    QVERIFY(decodeTrendPayload(payload(sentLeading, {block(4, {sample(4, sentValue, time)})}), lead, table));
    QCOMPARE(lead, leading);
    QCOMPARE(table.value(4).size(), kept ? 1 : 0);
    if (!kept)
        return;
    // NaN is unequal to itself, so it is tested by kind and not by comparison.
    if (std::isnan(value))
        QVERIFY(std::isnan(table.value(4).first().value));
    else
        QCOMPARE(table.value(4).first().value, value);
}

void TstTrendData::onlyWantedTagsAreStored()
{
    const QSet<int> wanted{3, 9};
    double lead = 0;
    // Tag 7 is not wanted but was there before: the filter limits what is stored and removes
    // nothing.
    Table table{{7, ramp(7, 1)}};
    // Unwanted blocks stand before wanted ones, so their samples must be stepped over exactly for
    // 9 and 3 to be found.
    const QByteArray bytes = payload(
        1.0, {block(1, ramp(1, 4)), block(9, ramp(9, 2)), block(2, ramp(2, 1)), block(3, ramp(3, 1))});
    QVERIFY(decodeTrendPayload(bytes, lead, table, &wanted));
    QList<int> keys = table.keys();
    std::sort(keys.begin(), keys.end());
    QCOMPARE(keys, (QList<int>{3, 7, 9}));
    QCOMPARE(table.value(9), ramp(9, 2));
    QCOMPARE(table.value(3), ramp(3, 1));
}

QTEST_GUILESS_MAIN(TstTrendData)
#include "tst_trenddata.moc"
