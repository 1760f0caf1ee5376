/*
 * Checks how the report engine turns packed server answers into table models and trend samples,
 * and how it exports them. A table answer is handed over with parseDataToModel(), built on a
 * worker and taken over in the event loop, so tests wait until isParsingAnswer() is false before
 * reading the model. A trend request opens a slot in the receive buffer of the shared Comm
 * instance; a test fills that slot, polls the engine and waits for its signal. Because that buffer
 * outlives a test, the trend tests clear it first. The exports are checked by reading back the
 * files they write.
 */
#include "charts/plot/trenddecodejob.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "reports/engine/reportdataengine.h"
#include "reports/engine/reportproxymodel.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

// qCompress puts the unpacked length in front of the zlib data as a four-byte big-endian number.
// The damaged-answer rows below depend on that layout.
QByteArray packed(const QByteArray &xml)
{
    return qCompress(xml);
}

// Reads the headers through headerData(), so it works for the engine's model and for a proxy
// alike.
QStringList headers(QAbstractItemModel *model)
{
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal).toString();
    return out;
}

QStringList rowTexts(QAbstractItemModel *model, int row)
{
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->index(row, c).data().toString();
    return out;
}

// One trend payload: leading double, then tag id, count, samples.
QByteArray trendPayload(int tagId, const QList<QPair<double, qint64>> &samples)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default. This head takes 8 + 4 + 4 = 16 bytes and each
    // sample 4 + 4 + 8 + 8 = 24, so a payload with one sample has 40 bytes; the tests that join or
    // cut payloads rely on these sizes.
    stream << 0.0 << qint32(tagId) << qint32(samples.size());
    for (const auto &sample : samples)
        stream << qint32(1) << qint32(tagId) << sample.first << sample.second;
    return out;
}

// Plays the server's side by putting the payload, as part 1 of 1, into the slot with this number.
// The slot must have been opened by requestTrendFromServer(); without one nothing is stored and a
// later poll finds nothing.
void completeTransfer(qint64 transactionNo, const QByteArray &payload)
{
    for (TrendReceiveSlot &slot : Comm::instance()->trendReceiveBuffer()) {
        if (slot.transactionNo == transactionNo) {
            BinaryDataPart part;
            part.data = payload;
            part.partNo = 1;
            part.totalCount = 1;
            slot.data.addPart(part);
        }
    }
}

} // namespace

class TestReportDataEngine : public QObject
{
    Q_OBJECT
private slots:
    void answerToModel_data();
    void answerToModel();
    void readColumnOrder_data();
    void readColumnOrder();
    void oldModelDeletedLater();
    void answerBuiltOnAWorker();
    void placeColumnsPartial_data();
    void placeColumnsPartial();
    void wideAndLongAnswers_data();
    void wideAndLongAnswers();
    void guardedResultModels();
    void proxyShowsSourceTexts();
    void trendPollOrder();
    void refusedAnswersEndTheirRequests();
    void trendSamplesAccumulate();
    void trendAnswerKeepsAskedTagsAndTellsWhenCut();
    void destroyedWhileDecoding();
    void resultsSortByValue_data();
    void resultsSortByValue();
    void alarmLogExportsThroughTheEngine();
    void failedExportIsReported_data();
    void failedExportIsReported();
};

void TestReportDataEngine::answerToModel_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("firstRow");

    QTest::newRow("columns placed by prefix")
        << packed(R"(<R><Row c2.C="z" c0.A="x" c1.B="y"/><Row c2.C="3" c0.A="1" c1.B="2"/></R>)")
        << QStringList{"A", "B", "C"} << 2 << QStringList{"x", "y", "z"};
    QTest::newRow("later row lists attributes in another order")
        << packed(R"(<R><Row c0.Time="t" c1.Value="1"/><Row c1.Value="2" c0.Time="u"/></R>)")
        << QStringList{"Time", "Value"} << 2 << QStringList{"t", "1"};
    // There are three columns but none numbered 2, so placing ends before it has moved anything.
    // The headers then keep both their order and their prefixes.
    QTest::newRow("unprefixed column stops placing")
        << packed(R"(<R><Row c1.B="b" Time="t" c0.A="a"/></R>)") << QStringList{"c1.B", "Time", "c0.A"} << 1
        << QStringList{"b", "t", "a"};
    // Only Row elements directly below the root make rows, and only their own attributes make
    // columns, so neither Meta nor the c9.Z of the nested element shows up.
    QTest::newRow("other children skipped")
        << packed(R"(<R><Meta x="1"/><Row c0.A="a"><Inner c9.Z="q"/></Row><Row c0.A="b"/></R>)")
        << QStringList{"A"} << 2 << QStringList{"a"};
    QTest::newRow("empty result") << packed("<Report/>") << QStringList() << 0 << QStringList();
    QTest::newRow("empty bytes") << QByteArray() << QStringList() << 0 << QStringList();
    QTest::newRow("not packed") << QByteArray("<R><Row c0.A=\"a\"/></R>") << QStringList() << 0
                                << QStringList();
    // The first row is complete, yet the result is expected to be empty: an answer that breaks off
    // is dropped as a whole instead of being shown as if it were all.
    QTest::newRow("broken xml") << packed(R"(<R><Row c0.A="a"/><Row c0.A=)") << QStringList() << 0
                                << QStringList();
    // Overwrites the length in front with 2147483647 while the data stays small, so a reader that
    // reserved memory by that number would ask for 2 GB.
    QByteArray lying = packed(R"(<R><Row c0.A="a"/></R>)");
    qToBigEndian<quint32>(0x7fffffff, lying.data());
    QTest::newRow("size word lies") << lying << QStringList() << 0 << QStringList();
    // The last four bytes of a zlib stream are its checksum, so the end of the stream is missing
    // even though the text before it may unpack.
    QByteArray cut = packed(R"(<R><Row c0.A="a"/></R>)");
    cut.chop(4);
    QTest::newRow("cut stream") << cut << QStringList() << 0 << QStringList();
    // Each entity repeats the one before it ten times: a is 10 characters, b is 100, and f comes
    // to 1000000 from a few hundred bytes. Such an answer must give an empty table.
    QTest::newRow("entity bomb")
        << packed(
               R"(<!DOCTYPE R [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
               R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">)"
               R"(<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;"><!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">]>)"
               R"(<R><Row c0.A="&f;"/></R>)")
        << QStringList() << 0 << QStringList();
}

void TestReportDataEngine::answerToModel()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, headers);
    QFETCH(int, rows);
    QFETCH(QStringList, firstRow);

    ReportDataEngine engine;
    engine.parseDataToModel(answer);
    QTRY_VERIFY(!engine.isParsingAnswer()); // the table is built on a worker
    QStandardItemModel *model = engine.reportModel();
    // The leading :: reaches the helper function, because the fetched local list has the same name
    // and hides it.
    QCOMPARE(::headers(model), headers);
    QCOMPARE(model->rowCount(), rows);
    if (rows > 0)
        QCOMPARE(rowTexts(model, 0), firstRow);
    // The second row lists its attributes the other way round. Getting "u" before "2" shows that
    // cells are matched to columns by name and not by their position in the row.
    if (rows > 1 && headers.size() == 2 && headers.first() == "Time")
        QCOMPARE(rowTexts(model, 1), (QStringList{"u", "2"}));
}

// The number is -1 when none can be read. The text up to the first dot is cut off even then, as
// "C3.Value" shows, while dots further on belong to the name.
void TestReportDataEngine::readColumnOrder_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("rest");
    QTest::newRow("prefixed") << "c3.Value" << 3 << "Value";
    QTest::newRow("no dot") << "Time" << -1 << "Time";
    QTest::newRow("upper-case c") << "C3.Value" << -1 << "Value";
    QTest::newRow("dot inside name") << "c12.Tank.Level" << 12 << "Tank.Level";
}

void TestReportDataEngine::readColumnOrder()
{
    QFETCH(QString, header);
    QFETCH(int, number);
    QFETCH(QString, rest);
    // The call changes its argument: it returns the number and leaves the name without its prefix
    // in header. The second comparison therefore has to come after it.
    QCOMPARE(ReportDataEngine::readColumnOrder(header), number);
    QCOMPARE(header, rest);
}

// The expected results fit a placing that starts at the last position and works down, looking for
// the matching number each time and ending at the first one it can't find. Columns not reached by
// then keep their prefixes.
void TestReportDataEngine::placeColumnsPartial_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("placed");
    QTest::newRow("reversed") << QStringList{"c2.C", "c1.B", "c0.A"} << QStringList{"A", "B", "C"};
    // Three columns need a c2 for the last position. There is none, so nothing moves, although c0
    // and c1 could have been placed.
    QTest::newRow("number missing stops at the top")
        << QStringList{"c0.A", "c3.D", "c1.B"} << QStringList{"c0.A", "c3.D", "c1.B"};
    // c2 is found for position 2 and loses its prefix, then c1 is missing and placing ends. c0.A
    // keeps its prefix even though it already stands in the right place.
    QTest::newRow("last in place, then a gap")
        << QStringList{"c0.A", "c5.X", "c2.C"} << QStringList{"c0.A", "c5.X", "C"};
    QTest::newRow("unprefixed first")
        << QStringList{"Time", "c1.B", "c0.A"} << QStringList{"Time", "c1.B", "c0.A"};
    // C goes to position 2 and B to position 1, which leaves Time at position 0, where the search
    // for c0 ends the placing.
    QTest::newRow("unprefixed after the placed one")
        << QStringList{"c2.C", "Time", "c1.B"} << QStringList{"Time", "B", "C"};
}

// The column placing as the answer's rows are read: the headers each column
// ends under, and the cells follow their headers.
void TestReportDataEngine::placeColumnsPartial()
{
    QFETCH(QStringList, headers);
    QFETCH(QStringList, placed);
    // placeColumns() strips the prefixes of the names it places, so it gets a copy and the
    // original headers stay available as the starting state.
    QStringList names = headers;
    // place.at(c) is the position where column c ends up, while names keeps the original order.
    // For the reversed case place is 2, 1, 0 and names is C, B, A, which the loop turns into A, B,
    // C.
    const QVector<int> place = ReportDataEngine::placeColumns(names);
    QStringList result(headers);
    for (int c = 0; c < headers.size(); ++c)
        result[place.at(c)] = names.at(c);
    QCOMPARE(result, placed);
}

// The row limit is tested on both sides: 10000 rows are taken and 10001 are refused. For columns,
// 1000 are taken and 20000 refused.
void TestReportDataEngine::wideAndLongAnswers_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("refused");
    QTest::newRow("1000 columns, reversed") << 1000 << 2 << false;
    QTest::newRow("20000 columns") << 20000 << 1 << true;
    QTest::newRow("10000 rows") << 2 << 10000 << false;
    QTest::newRow("10001 rows") << 2 << 10001 << true;
}

void TestReportDataEngine::wideAndLongAnswers()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(bool, refused);
    QByteArray row = "<Row";
    // The attributes run from the highest number to the lowest, so nearly every column has to
    // move. That makes it the hard case for the time placing takes.
    for (int c = columns - 1; c >= 0; --c)
        row += " c" + QByteArray::number(c) + ".T" + QByteArray::number(c) + "=\"" + QByteArray::number(c) +
               "\"";
    row += "/>";
    QByteArray xml = "<R>";
    for (int r = 0; r < rows; ++r)
        xml += row;
    xml += "</R>";
    ReportDataEngine engine;
    QElapsedTimer clock;
    clock.start();
    engine.parseDataToModel(packed(xml));
    QTRY_VERIFY(!engine.isParsingAnswer()); // the table is built on a worker
    // A generous limit that is meant to catch a build time growing steeply with the number of
    // columns or rows, not to measure speed.
    QVERIFY2(clock.elapsed() < 20000, "the answer took too long to build");
    QStandardItemModel *model = engine.reportModel();
    // A refused answer must give a reason as well as an empty model, because an empty model alone
    // looks the same as a query without results.
    QCOMPARE(engine.answerError().isEmpty(), !refused);
    if (refused) {
        QCOMPARE(model->rowCount(), 0);
        return;
    }
    QCOMPARE(model->columnCount(), columns);
    QCOMPARE(model->rowCount(), rows);
    // Samples the first, middle and last column, for example 0, 500 and 999. Header and cell both
    // carry the column number, so a cell placed under the wrong header would show.
    for (int c : {0, columns / 2, columns - 1}) {
        QCOMPARE(model->horizontalHeaderItem(c)->text(), QStringLiteral("T%1").arg(c));
        QCOMPARE(model->item(rows - 1, c)->text(), QString::number(c));
    }
}

void TestReportDataEngine::oldModelDeletedLater()
{
    ReportDataEngine engine;
    engine.parseDataToModel(packed(R"(<R><Row c0.A="a"/></R>)"));
    QTRY_VERIFY(!engine.isParsingAnswer()); // the table is built on a worker
    // QPointer turns null when the model is destroyed, so the test can see the moment of deletion
    // without touching a dead object.
    QPointer<QStandardItemModel> first = engine.reportModel();
    // Whoever shows the old model takes the new one as it is announced.
    bool oldKeptWhenTaken = false;
    // Runs while the signal is being emitted: the engine must already return the new model, and
    // the old one must still exist so that a view can let go of it.
    connect(&engine, &ReportDataEngine::reportModelReady, this,
            [&] { oldKeptWhenTaken = first && engine.reportModel() != first; });
    engine.parseDataToModel(packed("<R/>"));
    QTRY_VERIFY(!engine.isParsingAnswer()); // the table is built on a worker
    QVERIFY(oldKeptWhenTaken);
    // The deletion is deferred to the event loop, which QTRY_VERIFY keeps running while it waits;
    // a plain check here could come too early.
    QTRY_VERIFY(!first);
}

// A table answer is made into its model off the GUI thread: the event loop runs while it
// is built, an answer handed over meanwhile replaces one not yet taken, a dropped one is not
// taken, and an engine that goes meanwhile leaves nothing.
void TestReportDataEngine::answerBuiltOnAWorker()
{
    QByteArray xml = "<R>";
    // Each row can be worked out from its number: row 1234 has minute 1234 % 60 = 34, value 1234 *
    // 0.5 = 617 and tag t1234, which is what is checked below.
    for (int r = 0; r < 3000; ++r)
        xml += QStringLiteral(R"(<Row c0.Time="05.03.2024 10:%1:00" c1.Value="%2" c2.Tag="t%3"/>)")
                   .arg(r % 60, 2, 10, QLatin1Char('0'))
                   .arg(r * 0.5)
                   .arg(r)
                   .toUtf8();
    xml += "</R>";
    const QByteArray answer = packed(xml);

    ReportDataEngine engine;
    QStandardItemModel *before = engine.reportModel();
    QSignalSpy ready(&engine, &ReportDataEngine::reportModelReady);
    bool probeRan = false;
    engine.parseDataToModel(packed(R"(<R><Row c0.A="superseded"/></R>)"));
    engine.parseDataToModel(answer);
    // Queued to the engine, so it runs only when the event loop turns. If the build blocked the
    // GUI thread, the probe could not show that events are handled while waiting.
    QMetaObject::invokeMethod(
        &engine, [&] { probeRan = true; }, Qt::QueuedConnection);
    // Nothing is taken over before control is back in the event loop.
    QCOMPARE(engine.reportModel(), before);
    QVERIFY(engine.isParsingAnswer());
    QTRY_VERIFY(!engine.isParsingAnswer());
    QVERIFY(probeRan);
    // Two answers were handed over but one signal came, so the superseded answer was never
    // announced.
    QCOMPARE(ready.count(), 1);
    QStandardItemModel *model = engine.reportModel();
    QVERIFY(model != before);
    // A model built on a worker has to be moved to the engine's thread before it is given a parent
    // or shown, since Qt requires parent and child to live in the same thread.
    QCOMPARE(model->thread(), engine.thread());
    QCOMPARE(model->parent(), &engine);
    QCOMPARE(headers(model), (QStringList{"Time", "Value", "Tag"}));
    QCOMPARE(model->rowCount(), 3000);
    QCOMPARE(rowTexts(model, 1234), (QStringList{"05.03.2024 10:34:00", "617", "t1234"}));
    QCOMPARE(model->index(1234, 1).data(ReportEngine::CellValueRole).toDouble(), 617.0);

    // A drop leaves the answer still being built untaken.
    engine.parseDataToModel(packed(R"(<R><Row c0.A="now"/></R>)"));
    QTRY_VERIFY(!engine.isParsingAnswer());
    QCOMPARE(ready.count(), 2);
    engine.parseDataToModel(answer);
    engine.dropAnswerInProgress();
    QTRY_VERIFY(!engine.isParsingAnswer());
    // The count stays at 2 and the model still holds the row "now": dropping an answer neither
    // announces it nor clears what is shown.
    QCOMPARE(ready.count(), 2);
    QCOMPARE(engine.reportModel()->rowCount(), 1);
    QCOMPARE(engine.reportModel()->item(0, 0)->text(), QStringLiteral("now"));

    // An engine that goes while its answer is built leaves the model to the worker's result.
    auto gone = std::make_unique<ReportDataEngine>();
    gone->parseDataToModel(answer);
    gone.reset();
    // Keeps the worker's job inside this test, so a job that still reached for the destroyed
    // engine would fail here and not in a later test.
    QThreadPool::globalInstance()->waitForDone();
}

void TestReportDataEngine::guardedResultModels()
{
    ReportDataEngine engine;
    auto *alarms = new QStandardItemModel;
    // The engine keeps only a guarded reference to this model, so deleting it from outside makes
    // alarmLogsModel() return null instead of a dangling pointer.
    engine.setAlarmLogsModel(alarms);
    QCOMPARE(engine.alarmLogsModel(), alarms);
    delete alarms;
    QVERIFY(!engine.alarmLogsModel());
    // Exporting a model that is gone writes nothing and does not crash.
    QTemporaryDir dir;
    const QString file = dir.filePath("a.csv");
    engine.writeAlarmLogsCSVOutput(file);
    QVERIFY(!QFile::exists(file));
}

void TestReportDataEngine::proxyShowsSourceTexts()
{
    ReportDataEngine engine;
    engine.parseDataToModel(
        packed(R"(<R><Row c0.Time="05.03.2024 10:00:00" c1.Tag="2" c2.Value="-1"/></R>)"));
    QTRY_VERIFY(!engine.isParsingAnswer()); // the table is built on a worker
    ReportProxyModel proxy;
    // With null as the first model, the second one alone supplies headers and cells, and the proxy
    // must pass its texts on unchanged.
    proxy.setModels(nullptr, engine.reportModel());
    QCOMPARE(proxy.headerNames(), (QStringList{"Time", "Tag", "Value"}));
    QCOMPARE(rowTexts(&proxy, 0), (QStringList{"05.03.2024 10:00:00", "2", "-1"}));
}

void TestReportDataEngine::trendPollOrder()
{
    // The Comm instance is shared by the whole program, so slots left over from another test would
    // be counted in the final check for an empty buffer.
    Comm::instance()->trendReceiveBuffer().clear();
    ReportDataEngine engine;
    QSignalSpy ready(&engine, &ReportDataEngine::trendReady);
    ReportQueryData query;
    // Each request opens a slot under its transaction number and starts polling. The answers are
    // matched by that number, not by the order in which they arrive.
    engine.requestTrendFromServer(101, query);
    engine.requestTrendFromServer(102, query);
    QVERIFY(engine.isPolling());

    // The older transfer is complete but the newer is not: the older is taken, the
    // newer waits on without holding it back.
    completeTransfer(101, trendPayload(7, {{1.5, 1000}}));
    // Called directly instead of waiting for the engine's own polling, so the test decides which
    // transfers are complete at each look.
    engine.pollTrendData();
    QTRY_COMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toLongLong(), 101);
    QVERIFY(engine.isPolling());

    completeTransfer(102, trendPayload(9, {{2.5, 2000}}));
    engine.pollTrendData();
    QTRY_COMPARE(ready.count(), 2);
    // Both the decoding and the polling have to be over by the last signal, and the slots taken
    // must be gone from the buffer, or it would grow with every request.
    QVERIFY(!engine.isDecodingTrend());
    QCOMPARE(ready.at(1).at(0).toLongLong(), 102);
    QVERIFY(!engine.isPolling());
    QVERIFY(Comm::instance()->trendReceiveBuffer().isEmpty());
}

// A refused answer and a request whose slot went away end their requests
// with a reason; polling stops once nothing is awaited.
void TestReportDataEngine::refusedAnswersEndTheirRequests()
{
    Comm::instance()->trendReceiveBuffer().clear();
    ReportDataEngine engine;
    QSignalSpy ready(&engine, &ReportDataEngine::trendReady);
    QSignalSpy refused(&engine, &ReportDataEngine::trendRefused);
    ReportQueryData query;
    engine.requestTrendFromServer(301, query);
    engine.requestTrendFromServer(302, query);
    CoreApp::instance()->getTagTrendDataPart("a", 0, 2, 0, 301);
    // The expected message must be registered before the call that logs it. QTest also fails the
    // test if the message doesn't come, so this checks that the second part is what breaks the
    // answer.
    QTest::ignoreMessage(QtWarningMsg, "The trend answer arrived broken; refused.");
    CoreApp::instance()->getTagTrendDataPart("b", 2, 2, 0, 301);
    // Removes the slot of 302 behind the engine's back. The engine still awaits that number and
    // must notice that its slot is gone, or it would poll for it forever.
    Comm::instance()->cancelTrendData(302);
    // One poll settles both requests, in the order they were made: 301 with the logged reason, 302
    // with some text that is not empty.
    engine.pollTrendData();
    QCOMPARE(refused.count(), 2);
    QCOMPARE(refused.at(0).at(0).toLongLong(), 301);
    QCOMPARE(refused.at(0).at(1).toString(), QStringLiteral("The trend answer arrived broken; refused."));
    QCOMPARE(refused.at(1).at(0).toLongLong(), 302);
    QVERIFY(!refused.at(1).at(1).toString().isEmpty());
    QCOMPARE(ready.count(), 0);
    QVERIFY(!engine.isPolling());
    QVERIFY(Comm::instance()->trendReceiveBuffer().isEmpty());
}

// The report window closes while the engine's answer still decodes.
void TestReportDataEngine::destroyedWhileDecoding()
{
    Comm::instance()->trendReceiveBuffer().clear();
    auto engine = std::make_unique<ReportDataEngine>();
    int heard = 0;
    connect(engine.get(), &ReportDataEngine::trendReady, this, [&heard] { ++heard; });
    engine->requestTrendFromServer(301, ReportQueryData());
    QList<QPair<double, qint64>> samples;
    // 300000 samples of 24 bytes make about 7.2 MB, enough for the decoding to be still running
    // when the engine is destroyed a few lines below.
    for (int i = 0; i < 300000; ++i)
        samples.append({double(i), 1000LL * i});
    completeTransfer(301, trendPayload(7, samples));
    engine->pollTrendData();
    QVERIFY(engine->isDecodingTrend());
    // The slot has been taken, so there is nothing left to poll for, although the decoding goes
    // on; the two states are separate.
    QVERIFY(!engine->isPolling());
    engine.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestWait::Ms));
    // Delivers whatever the worker posted before it finished. Without this turn of the event loop
    // a late trendReady would go unnoticed and the count would be 0 for the wrong reason.
    QCoreApplication::processEvents();
    QCOMPARE(heard, 0);
    QVERIFY(Comm::instance()->trendReceiveBuffer().isEmpty());
}

void TestReportDataEngine::trendSamplesAccumulate()
{
    Comm::instance()->trendReceiveBuffer().clear();
    ReportDataEngine engine;
    QSignalSpy ready(&engine, &ReportDataEngine::trendReady);
    engine.requestTrendFromServer(201, ReportQueryData());
    completeTransfer(201, trendPayload(7, {{1.0, 1000}, {2.0, 2000}}));
    engine.pollTrendData();
    engine.requestTrendFromServer(202, ReportQueryData());
    completeTransfer(202, trendPayload(9, {{3.0, 3000}}));
    // The second answer is taken while the first still decodes: it starts
    // from the first one's table.
    engine.pollTrendData();
    QTRY_COMPARE(ready.count(), 2);
    // The signal carries the samples gathered so far and not only the new ones: two from request
    // 201 plus one from 202 make three, for tags 7 and 9.
    const auto samples = ready.at(1).at(1).value<QList<TagLog>>();
    QSet<int> tags;
    for (const TagLog &log : samples)
        tags.insert(log.tagId);
    QCOMPARE(samples.size(), 3);
    QCOMPARE(tags, (QSet<int>{7, 9}));
}

// An answer is filtered to the query's tags (a hostile server cannot grow the
// table with tags nobody asked for), and one cut short is said to be so.
void TestReportDataEngine::trendAnswerKeepsAskedTagsAndTellsWhenCut()
{
    Comm::instance()->trendReceiveBuffer().clear();
    ReportDataEngine engine;
    QSignalSpy ready(&engine, &ReportDataEngine::trendReady);
    QSignalSpy notice(&engine, &ReportDataEngine::trendNotice);
    ReportQueryData query;
    query.tagfilter.itemIdList = {7};
    engine.requestTrendFromServer(401, query);
    QByteArray both = trendPayload(7, {{1.0, 1000}});
    // An answer has one leading double, followed by the tag blocks. The second payload's own
    // double is cut off, which gives 40 + 32 = 72 bytes with both tags in a row.
    both += trendPayload(9, {{2.0, 2000}}).mid(int(sizeof(double)));
    completeTransfer(401, both);
    engine.pollTrendData();
    QTRY_COMPARE(ready.count(), 1);
    const auto samples = ready.at(0).at(1).value<QList<TagLog>>();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).tagId, 7);
    // Leaving out tag 9 is ordinary filtering and not a loss, so no notice is expected here.
    QCOMPARE(notice.count(), 0);

    engine.requestTrendFromServer(402, query);
    const QByteArray whole = trendPayload(7, {{3.0, 3000}, {4.0, 4000}});
    // The whole payload is 16 + 2 * 24 = 64 bytes. Five fewer cut into the second sample and leave
    // only the first complete.
    completeTransfer(402, whole.left(whole.size() - 5));
    engine.pollTrendData();
    // A cut answer is still delivered, unlike a refused one; the notice with its transaction
    // number comes in addition, so the user learns that samples are missing.
    QTRY_COMPARE(ready.count(), 2);
    QCOMPARE(notice.count(), 1);
    QCOMPARE(notice.at(0).at(0).toLongLong(), 402);
    QCOMPARE(notice.at(0).at(1).toString(), TrendDecodeJob::cutShortNotice());
}

// A result spanning months sorts by time, not by its "dd.MM.yyyy" text; numbers sort as
// numbers; the shown texts stay the server's.
void TestReportDataEngine::resultsSortByValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    // As text, "01.04.2024" would come first and "28.02.2024" near the end, because the day leads;
    // only real times give this order.
    QTest::newRow("time across months") << 0
                                        << QStringList{"28.02.2024 23:00:00", "05.03.2024 10:00:00",
                                                       "01.04.2024 09:00:00", "02.04.2024 00:00:00"};
    // As text, 100 and 12.5 would come before 3.
    QTest::newRow("numbers") << 2 << QStringList{"-4", "3", "12.5", "100"};
    QTest::newRow("texts") << 1 << QStringList{"Flow", "Level", "Pump", "Tank"};
}

void TestReportDataEngine::resultsSortByValue()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    ReportDataEngine engine;
    // The rows are out of order in every column, so no sort can pass just by leaving them as they
    // arrived.
    engine.parseDataToModel(packed(R"(<R>)"
                                   R"(<Row c0.Time="05.03.2024 10:00:00" c1.Tag="Pump" c2.Value="12.5"/>)"
                                   R"(<Row c0.Time="01.04.2024 09:00:00" c1.Tag="Tank" c2.Value="3"/>)"
                                   R"(<Row c0.Time="28.02.2024 23:00:00" c1.Tag="Flow" c2.Value="100"/>)"
                                   R"(<Row c0.Time="02.04.2024 00:00:00" c1.Tag="Level" c2.Value="-4"/>)"
                                   R"(</R>)"));
    QTRY_VERIFY(!engine.isParsingAnswer()); // the table is built on a worker
    ReportProxyModel proxy;
    proxy.setModels(nullptr, engine.reportModel());
    proxy.sort(column, Qt::AscendingOrder);
    QStringList texts;
    for (int row = 0; row < proxy.rowCount(); ++row)
        texts << proxy.index(row, column).data().toString();
    QCOMPARE(texts, ascending);
    // Sorting uses the typed value under this role, while the display text stays as sent. The
    // types are told apart cell by cell: a date and time, a number, or plain text.
    QCOMPARE(proxy.index(0, 0).data(ReportEngine::CellValueRole).userType(), int(QMetaType::QDateTime));
    QCOMPARE(proxy.index(0, 2).data(ReportEngine::CellValueRole).userType(), int(QMetaType::Double));
    QCOMPARE(proxy.index(0, 1).data(ReportEngine::CellValueRole).userType(), int(QMetaType::QString));
}

// The alarm report page's HTML and XML exports are the engine's: hidden columns are left
// out, and while no alarm answer is at hand the file says so.
void TestReportDataEngine::alarmLogExportsThroughTheEngine()
{
    QTemporaryDir dir;
    ReportDataEngine engine;
    const QString none = dir.filePath("none.html");
    // The call returns true although there is no data, because a file was written; its content is
    // what tells that the report failed. The XML generator gives the same text.
    QVERIFY(engine.writeAlarmLogsHtmlOutput(none, {}));
    QFile noneFile(none);
    QVERIFY(noneFile.open(QIODevice::ReadOnly));
    QCOMPARE(noneFile.readAll(), QByteArray("Report Generation Failure"));
    QCOMPARE(engine.generateAlarmLogsXmlOutput(), QByteArray("Report Generation Failure"));

    engine.parseDataToModel(
        packed(R"(<R><Row c0.Time="05.03.2024 10:00:00" c1.Alarm="High" c2.User="op"/></R>)"));
    QTRY_VERIFY(!engine.isParsingAnswer()); // the table is built on a worker
    engine.setAlarmLogsModel(engine.reportModel());
    const QString xml = dir.filePath("alarms.xml");
    // The list names the columns to leave out by position, so {2} removes User and keeps Time and
    // Alarm.
    QVERIFY(engine.writeAlarmLogsXmlOutput(xml, {2}));
    QFile xmlFile(xml);
    QVERIFY(xmlFile.open(QIODevice::ReadOnly));
    const QByteArray written = xmlFile.readAll();
    QCOMPARE(written, ReportEngine::generateAlarmLogsXml(engine.alarmLogsModel(), {2}));
    // The engine strips "c1." from the header when it reads an answer, and the XML export writes
    // the column number in front again.
    QVERIFY(written.contains("c1.Alarm = \"High\""));
    QVERIFY(!written.contains("c2.User"));
    QVERIFY(engine.generateReportHtmlOutput().contains("High"));
    // The missing folders are not created for the export; it returns false instead.
    QVERIFY(!engine.writeAlarmLogsHtmlOutput(dir.filePath("no/such/folder/a.html"), {}));
}

void TestReportDataEngine::failedExportIsReported_data()
{
    QTest::addColumn<int>("kind");
    // The order of these names has to match the cases of the switch in failedExportIsReported(),
    // as only the index is passed on. A new export needs an entry in both places and a higher loop
    // bound.
    const char *const names[] = {"tag CSV",   "tag HTML",  "tag XML",   "tag XLSX",
                                 "event CSV", "alarm CSV", "alarm XLSX"};
    for (int i = 0; i < 7; ++i)
        QTest::newRow(names[i]) << i;
}

// The window's exports say whether a file was written: one that could not be (here a
// folder stands where the file goes) is reported, and what stood there is kept.
void TestReportDataEngine::failedExportIsReported()
{
    QFETCH(int, kind);
    ReportDataEngine engine;
    engine.parseDataToModel(packed(R"(<R><Row c0.Time="05.03.2024 10:00:00" c1.Value="7"/></R>)"));
    QTRY_VERIFY(!engine.isParsingAnswer()); // the table is built on a worker
    // One model serves as tag, event and alarm log, so the same seven-way check needs no further
    // answers.
    engine.setEventLogsModel(engine.reportModel());
    engine.setAlarmLogsModel(engine.reportModel());
    // Maps the row's index to an export. The default branch stands for index 6, the alarm XLSX.
    const auto run = [&](const QString &file) {
        switch (kind) {
        case 0:
            return engine.writeTagLogsCSVOutput(file);
        case 1:
            return engine.writeTagLogsHtmlOutput(file);
        case 2:
            return engine.writeTagLogsXmlOutput(file);
        case 3:
            return engine.writeTagLogsExcellOutput(file);
        case 4:
            return engine.writeEventLogsCSVOutput(file);
        case 5:
            return engine.writeAlarmLogsCSVOutput(file);
        default:
            return engine.writeAlarmLogsExcellOutput(file);
        }
    };
    QTemporaryDir dir;
    // The same export first has to succeed with a usable name, which shows that the later failure
    // comes from the target and not from the data.
    QVERIFY(run(dir.filePath("good.out")));
    QVERIFY(QFileInfo(dir.filePath("good.out")).size() > 0);
    // A folder with something inside can be neither opened as a file nor simply removed to make
    // room, so the export has to fail, and the inner folder shows whether anything was deleted.
    QVERIFY(QDir(dir.path()).mkpath("taken.out/inside"));
    QVERIFY(!run(dir.filePath("taken.out")));
    QVERIFY(QFileInfo(dir.filePath("taken.out/inside")).isDir());
}

QTEST_MAIN(TestReportDataEngine)
#include "tst_reportdataengine.moc"
