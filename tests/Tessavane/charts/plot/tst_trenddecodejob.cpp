#include "trendbytes.h"

#include "charts/plot/trenddecodejob.h"

#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>

using trendbytes::block;
using trendbytes::payload;
using trendbytes::sample;

namespace {
using Table = QHash<int, QList<TagLog>>;
} // namespace
Q_DECLARE_METATYPE(Table)

namespace {

QList<TagLog> ramp(int tag, int count)
{
    QList<TagLog> samples;
    for (int i = 0; i < count; ++i)
        samples.append(sample(tag, i * 0.5, 1000LL * i));
    return samples;
}

// Big enough that its decoding is still running when the test goes on.
QByteArray largeAnswer()
{
    QList<trendbytes::Block> blocks;
    for (int tag = 0; tag < 16; ++tag)
        blocks.append(block(tag, ramp(tag, 20000)));
    return payload(1.0, blocks);
}
} // namespace

class TstTrendDecodeJob : public QObject
{
    Q_OBJECT
private slots:
    void answersDecodeInOrderFromEachOthersTables();
    void cutAnswersKeepTheirWholeSamples_data();
    void cutAnswersKeepTheirWholeSamples();
    void prepareRunsOffTheGuiThread();
    void destroyedWhileDecoding();
};

// A second answer handed over while the first decodes waits for it and
// starts from its table, as decoding one after the other would.
void TstTrendDecodeJob::answersDecodeInOrderFromEachOthersTables()
{
    TrendDecodeJob job;
    QList<TrendDecodeResult> results;
    connect(&job, &TrendDecodeJob::decoded, this,
            [&results](const TrendDecodeResult &r) { results.append(r); });

    const Table start{{7, ramp(7, 1)}};
    job.decode(1, payload(2.0, {block(3, ramp(3, 2))}), start);
    job.decode(2, payload(3.0, {block(3, ramp(3, 5)), block(4, ramp(4, 1))}), Table());
    QVERIFY(job.isBusy());
    QCOMPARE(job.queuedCount(), 1);
    QVERIFY(results.isEmpty()); // results come back through the event loop only

    QTRY_COMPARE(results.size(), 2);
    QVERIFY(!job.isBusy());
    QCOMPARE(results.at(0).transaction, qint64(1));
    QCOMPARE(results.at(0).leading, 2.0);
    QCOMPARE(results.at(0).table, (Table{{7, ramp(7, 1)}, {3, ramp(3, 2)}}));
    QCOMPARE(results.at(1).transaction, qint64(2));
    QCOMPARE(results.at(1).leading, 3.0);
    QCOMPARE(results.at(1).table, (Table{{7, ramp(7, 1)}, {3, ramp(3, 5)}, {4, ramp(4, 1)}}));

    // Idle again: the next answer starts from the table it is given.
    job.decode(3, payload(0.0, {}), Table{{9, {}}});
    QTRY_COMPARE(results.size(), 3);
    QCOMPARE(results.at(2).table, (Table{{9, {}}}));
}

void TstTrendDecodeJob::cutAnswersKeepTheirWholeSamples_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("leading");
    QTest::addColumn<Table>("table");
    const QByteArray two = payload(4.5, {{9, 1000, ramp(9, 2)}});
    QTest::newRow("count 1000 with 2 samples") << two << 4.5 << Table{{9, ramp(9, 2)}};
    QTest::newRow("cut inside a sample") << two.left(two.size() - 3) << 4.5 << Table{{9, ramp(9, 1)}};
    QTest::newRow("hostile count, no samples")
        << payload(1.0, {{9, 0x7fffffff, {}}}) << 1.0 << Table{{9, {}}};
    QTest::newRow("cut inside the leading value") << two.left(5) << 0.0 << Table();
}

// The worker decodes as the decoder does on its own: a cut or hostile answer
// keeps what was read whole and never reads or reserves beyond the bytes.
void TstTrendDecodeJob::cutAnswersKeepTheirWholeSamples()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, leading);
    QFETCH(Table, table);
    TrendDecodeJob job;
    QSignalSpy decoded(&job, &TrendDecodeJob::decoded);
    job.decode(5, bytes, Table());
    QTRY_COMPARE(decoded.count(), 1);
    const auto result = decoded.first().first().value<TrendDecodeResult>();
    QCOMPARE(result.leading, leading);
    QCOMPARE(result.table, table);
}

void TstTrendDecodeJob::prepareRunsOffTheGuiThread()
{
    TrendDecodeJob job;
    std::atomic<QThread *> ranOn{nullptr};
    job.setPrepare([&ranOn](TrendDecodeResult &result) {
        ranOn = QThread::currentThread();
        for (const QList<TagLog> &samples : qAsConst(result.table))
            result.gathered.append(samples);
    });
    QSignalSpy decoded(&job, &TrendDecodeJob::decoded);
    job.decode(1, payload(0.0, {block(3, ramp(3, 4))}), Table());
    QTRY_COMPARE(decoded.count(), 1);
    QVERIFY(ranOn.load() != nullptr);
    QVERIFY(ranOn.load() != QThread::currentThread());
    QCOMPARE(decoded.first().first().value<TrendDecodeResult>().gathered.size(), 4);
}

// The owner (and so the job) goes while the worker still decodes: the worker
// finishes on its own copies and nobody hears of the result.
void TstTrendDecodeJob::destroyedWhileDecoding()
{
    bool heard = false;
    auto owner = std::make_unique<QObject>();
    auto *job = new TrendDecodeJob(owner.get());
    connect(job, &TrendDecodeJob::decoded, this, [&heard] { heard = true; });
    job->decode(1, largeAnswer(), Table{{1, ramp(1, 3)}});
    job->decode(2, largeAnswer(), Table());
    QVERIFY(job->isBusy());
    owner.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestWait::Ms));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!heard);
}

QTEST_GUILESS_MAIN(TstTrendDecodeJob)
#include "tst_trenddecodejob.moc"
