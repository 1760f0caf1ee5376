#include "support/fakesession.h"
#include "trendbytes.h"

#include "charts/items/detachdialog.h"
#include "charts/items/qtchartitem.h"
#include "charts/plot/myqcplotwidget.h"
#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/serverclock.h"
#include "pages/pagestore.h"
#include "pages/scadascene.h"
#include "support/testtags.h"

#include "QorvexApi/user/tagstatemessage.h"
#include "QorvexApi/user/tagtrendrequestmessage.h"

#include <QDateTimeEdit>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QThreadPool>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace vorn::ruvo;
using trendbytes::block;
using trendbytes::payload;
using trendbytes::sample;

namespace {
constexpr qint64 T = 1700000000; // the test clock, seconds

// One poll, then the event loop until the decoding worker's result is plotted.
bool pollAndWait(RealTimeChartItem &item)
{
    item.pollTrendData();
    return QTest::qWaitFor([&item] { return !item.isDecodingTrend(); }, TestWait::Ms);
}

// A page chart record that owns its geometry, as a loaded page does.
struct Record
{
    RealTimeChartItemLoadData_t data;
    RootScadaData root;
    Record(int chartType, int viewType, const QList<int> &tags)
    {
        root.X = 30;
        root.Y = 40;
        root.W = 400;
        root.H = 240;
        root.ZVAL = 12;
        root.Rot = 5;
        data.rootData = &root;
        data.ChartType = chartType;
        data.ChartViewType = viewType;
        for (int tag : tags)
            data.lines.append(ChartLineData{tag, QStringLiteral("#00FF00"), 2});
        data.ShowLastSeconds = 600;
        data.FollowLastVal = true;
        data.BgColor = QStringLiteral("#202020");
        data.TxtColor = QStringLiteral("#FFFFFF");
    }
};
} // namespace

class TstRealTimeChartItem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstRequestAndAnswer();
    void liveStepsFollowAndRequest();
    void lateFirstHistoryAskedAgainOnce_data();
    void lateFirstHistoryAskedAgainOnce();
    void newAnswerReplacesTheOldOnesSamples();
    void movedRangeOutsideLoadedData();
    void noHistoryKeepsTheValueAxis_data();
    void noHistoryKeepsTheValueAxis();
    void slotsOfDeletedItemsAreDropped();
    void deletedWhileDecoding();
    void newestAnswerWins();
    void samplesShowOnScreen();
    void valueShownOnlyOverASample_data();
    void valueShownOnlyOverASample();
    void unusableAnswerEndsTheRequest_data();
    void unusableAnswerEndsTheRequest();
    void trendCutByTheConnectionIsAskedAgain();
    void quickLoginAfterACutAsksOnce();
    void answerTakesOnlyTheChartsPens();
    void outagesShowAsGaps();
    void noBreakWithoutAnOutage();
    void ownWindowFromTheStart();
    void windowWithoutLengthShowsTheLoadedRange();
    void timeAxisShowsTheWindowBeforeTheAnswer();
    void liveWindowFollowsTheServersClock_data();
    void liveWindowFollowsTheServersClock();
    void linesWithoutColoursStayApart_data();
    void linesWithoutColoursStayApart();
    void placeholders();
    void detachOpensReplicas();
    void detachWindowFitsAndGoesWhenClosed();
    void detachWindowsGoWithThePages();

private:
    QList<ReportQueryData> m_requests;
    Comm *m_comm = nullptr;
    std::unique_ptr<ScadaScene> m_scene;

    static void setTag(int tag, double value, quint32 time);
    // Messages stamped by a server whose clock is this far from ours.
    void serverClockAhead(qint64 offsetMs);
    void answer(qint64 transaction, const QByteArray &bytes);
    void answerLast(const QByteArray &bytes)
    {
        answer(m_comm->trendReceiveBuffer().last().transactionNo, bytes);
    }
    std::unique_ptr<RealTimeChartItem> makeItem(Record &record);
};

void TstRealTimeChartItem::initTestCase()
{
    CoreApp::instance()->setStepInterval(3600 * 1000);
    TestTags::defineAll(); // the pens' tags are the loaded project's
    m_comm = Comm::instance();
    fakeLoggedIn(m_comm); // logged in: trends are asked for
    m_comm->setMessageTap([this](const msg::Message &m) {
        if (m.getMsgId() == user::TagTrendRequestMessage::MessageId)
            m_requests.append(user::TagTrendRequestMessage(m).getQueryData());
    });
}

void TstRealTimeChartItem::init()
{
    serverClockAhead(0);
    m_requests.clear();
    m_comm->trendReceiveBuffer().clear();
    m_scene.reset(new ScadaScene(nullptr, nullptr, nullptr));
}

void TstRealTimeChartItem::cleanup()
{
    m_scene.reset();
}

void TstRealTimeChartItem::setTag(int tag, double value, quint32 time)
{
    pEtiketItem_t item;
    item.tagId = quint32(tag);
    item.typeCode = 7; // double
    item.time = time;
    QVariant v(value);
    Comm::writeToBuffer(&v, item.typeCode, item.rawValue);
    Comm::instance()->on_comm_etiket_recv(item);
}

void TstRealTimeChartItem::answer(qint64 transaction, const QByteArray &bytes)
{
    for (TrendReceiveSlot &slot : m_comm->trendReceiveBuffer()) {
        if (slot.transactionNo == transaction)
            slot.data.addPart({bytes, 0, 1, 0});
    }
}

std::unique_ptr<RealTimeChartItem> TstRealTimeChartItem::makeItem(Record &record)
{
    std::unique_ptr<RealTimeChartItem> item(new RealTimeChartItem(m_scene.get(), &record.data));
    item->setClock([] { return T * 1000; });
    return item;
}

void TstRealTimeChartItem::firstRequestAndAnswer()
{
    Record record(0, 0, {5, 6});
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    auto item = makeItem(record);

    QCOMPARE(item->type(), 65543);
    QCOMPARE(item->pos(), QPointF(30, 40));
    QCOMPARE(item->zValue(), 12.0);
    QCOMPARE(item->rotation(), 90.0);
    QCOMPARE(record.root.scadaItemType, SCADA_ITEM_CHART);
    QVERIFY(item->isPolling());
    QVERIFY(item->isLive());
    QVERIFY(item->getWidget_plot()->canvas()->isAnimationVisible());

    // The last 600 s plus the 600 s margin, for the chart's tags.
    QCOMPARE(m_requests.size(), 1);
    const ReportQueryData &q = m_requests.first();
    QCOMPARE(q.contentType, 0);
    QCOMPARE(q.reptypedef.repTip, 28);
    QCOMPARE(q.timeinterval.intervaltip, 2);
    QCOMPARE(q.tagfilter.ftip, 0);
    QCOMPARE(q.tagfilter.itemIdList, (QList<int>{5, 6}));
    QCOMPARE(q.reservedVal, -1.0);
    QCOMPARE(q.timeinterval.endTime - q.timeinterval.startTime, qint64(1200 * 1000));
    QVERIFY(q.timeinterval.endTime >= before);
    QCOMPARE(m_comm->trendReceiveBuffer().size(), 1);
    QCOMPARE(m_comm->trendReceiveBuffer().first().transactionNo, item->transaction());

    // Nothing happens while the answer is incomplete; a foreign slot is left alone.
    TrendReceiveSlot foreign;
    foreign.transactionNo = item->transaction() + 1;
    foreign.data.addPart({payload(0, {}), 0, 1, 0});
    m_comm->trendReceiveBuffer().prepend(foreign);
    QVERIFY(pollAndWait(*item));
    QVERIFY(item->isPolling());
    QVERIFY(!item->trendPlotted());

    answer(item->transaction(),
           payload(7.0, {block(5, {sample(5, 1.5, 1000000), sample(5, 2.5, 2000000)}), block(6, {})}));
    QVERIFY(pollAndWait(*item));
    QVERIFY(!item->isPolling());
    QVERIFY(item->trendPlotted());
    QVERIFY(!item->getWidget_plot()->canvas()->isAnimationVisible());
    QCOMPARE(m_comm->trendReceiveBuffer().size(), 1);
    QCOMPARE(m_comm->trendReceiveBuffer().first().transactionNo, foreign.transactionNo);
    QCOMPARE(item->margin(), 7.0);

    const QList<int> tags = item->plottedTags();
    QCOMPARE(QSet<int>(tags.begin(), tags.end()), (QSet<int>{5, 6}));
    QCustomPlot *plot = item->getWidget_plot()->plot();
    QCOMPARE(plot->graphCount(), 2);
    QCPGraph *g5 = item->plottedGraphs().at(item->plottedTags().indexOf(5));
    QCOMPARE(g5->dataCount(), 2);
    QCOMPARE(g5->pen().color(), QColor("#00FF00"));
    QCOMPARE(g5->lineStyle(), QCPGraph::lsStepRight); // stored style 2 + 1
    // The empty tag counts the current time as its range.
    QCOMPARE(item->loadedRange(), qMakePair(1000.0, double(T)));
    QCOMPARE(plot->xAxis->range(), QCPRange(T - 594, T + 6)); // the chart's own window
    QCOMPARE(plot->yAxis->range(), QCPRange(1.5, 2.5));
}

void TstRealTimeChartItem::liveStepsFollowAndRequest()
{
    Record record(0, 0, {5});
    auto item = makeItem(record);
    QCustomPlot *plot = item->getWidget_plot()->plot();
    answerLast(
        payload(0, {block(5, {sample(5, 10.0, (T - 1000) * 1000), sample(5, 20.0, (T - 10) * 1000)})}));
    QVERIFY(pollAndWait(*item));
    plot->yAxis->setRange(0, 50);

    // First live step: re-anchored to the 600 s window ending at the newest time.
    setTag(5, 30.0, quint32(T - 1));
    QCPGraph *g = item->plottedGraphs().first();
    item->addNewGraphData();
    QCOMPARE(g->dataCount(), 3);
    QCOMPARE(g->data()->at(2)->key, double(T - 1));
    QCOMPARE(plot->xAxis->range().lower, T - 594.0);
    QCOMPARE(plot->xAxis->range().upper, T + 6.0);
    QCOMPARE(plot->yAxis->range().lower, 30.0 - 45.0); // newest value at nine tenths
    QCOMPARE(plot->yAxis->range().upper, 30.0 + 5.0);
    // The view reaches past the loaded data, so history is asked for again.
    QCOMPARE(m_requests.size(), 2);
    QVERIFY(!item->trendPlotted());
    answerLast(
        payload(0, {block(5, {sample(5, 10.0, (T - 1000) * 1000), sample(5, 20.0, (T + 100) * 1000)})}));
    QVERIFY(pollAndWait(*item));
    g = item->plottedGraphs().first();
    QCOMPARE(plot->xAxis->range().upper, T + 6.0); // only the first answer sets the axes

    // One point per changed update time.
    struct Step
    {
        qint64 now;
        quint32 updated;
        int points;
    };
    const QList<Step> steps{{T + 1, quint32(T), 3}, {T + 2, quint32(T), 3}, {T + 3, quint32(T + 3), 4}};
    for (const Step &s : steps) {
        item->setClock([s] { return s.now * 1000; });
        setTag(5, 30.0, s.updated);
        item->addNewGraphData();
        QCOMPARE(g->dataCount(), s.points);
        QCOMPARE(plot->xAxis->range().upper, s.now + 6.0);
    }

    // Fixed limits hold the value axis.
    record.data.UpperLimit = 100;
    item->addNewGraphData();
    QCOMPARE(plot->yAxis->range(), QCPRange(0, 100));
    record.data.UpperLimit = 0;

    // A wheel zoom keeps following at the narrower width.
    plot->xAxis->setRange(T - 297, T + 3);
    item->addNewGraphData();
    QCOMPARE(plot->xAxis->range().lower, T + 3 - 297.0);

    // A new window length from the popup re-anchors.
    item->getWidget_plot()->setShowLastSeconds(120);
    item->addNewGraphData();
    QCOMPARE(plot->xAxis->range().size(), 120.0);
    const int requests = m_requests.size();

    // Dragging stops following; the view then stays put.
    QMouseEvent drag(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    item->onPlotEvent(&drag);
    QVERIFY(!item->getWidget_plot()->getFollowLastVal());
    const QCPRange held = plot->xAxis->range();
    item->setClock([] { return (T + 500) * 1000; });
    setTag(5, 31.0, quint32(T + 499));
    item->addNewGraphData();
    QCOMPARE(plot->xAxis->range(), held);
    QCOMPARE(m_requests.size(), requests);
    QMouseEvent wheelLike(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    item->getWidget_plot()->setFollowLastVal(true);
    item->onPlotEvent(&wheelLike);
    QVERIFY(item->getWidget_plot()->getFollowLastVal());
}

void TstRealTimeChartItem::lateFirstHistoryAskedAgainOnce_data()
{
    QTest::addColumn<qint64>("fromS"); // the history's samples, seconds before now
    QTest::addColumn<qint64>("toS");
    QTest::addColumn<int>("requests"); // asked in all
    QTest::newRow("days old: none of it in the window") << qint64(500000) << qint64(400000) << 2;
    QTest::newRow("the window's last minutes") << qint64(200) << qint64(10) << 2;
}

// Live steps run while the first history is on its way; once it comes, the
// next live step anchors the window and asks once for what it left out,
// whatever it held, as when live steps wait for the history.
void TstRealTimeChartItem::lateFirstHistoryAskedAgainOnce()
{
    QFETCH(qint64, fromS);
    QFETCH(qint64, toS);
    QFETCH(int, requests);
    Record record(0, 0, {5});
    auto item = makeItem(record);
    // The clock of the first request, so the live window lies inside what it asked for.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    item->setClock([now] { return now * 1000; });
    for (qint64 t : {now - 2, now - 1}) {
        setTag(5, 30.0, quint32(t));
        item->addNewGraphData();
    }
    QCOMPARE(m_requests.size(), 1);

    answerLast(
        payload(0, {block(5, {sample(5, 10.0, (now - fromS) * 1000), sample(5, 20.0, (now - toS) * 1000)})}));
    QVERIFY(pollAndWait(*item));
    QVERIFY(item->trendPlotted());
    for (int step = 0; step < 3; ++step)
        item->addNewGraphData();
    QCOMPARE(m_requests.size(), requests);
    // An answer that covers the window is the last one asked for.
    answerLast(
        payload(0, {block(5, {sample(5, 10.0, (now - 1000) * 1000), sample(5, 20.0, (now + 100) * 1000)})}));
    QVERIFY(pollAndWait(*item));
    for (int step = 0; step < 3; ++step)
        item->addNewGraphData();
    QCOMPARE(m_requests.size(), requests);
}

// A new history answer stands for its pens in place of the last one: an answer
// that leaves a pen empty shows none of the old answer's samples; live points
// newer than the history stay.
void TstRealTimeChartItem::newAnswerReplacesTheOldOnesSamples()
{
    m_comm->forgetTagValues();
    TestTags::defineAll();
    Record record(0, 0, {5});
    record.data.FollowLastVal = false;
    auto item = makeItem(record);
    answerLast(payload(0, {block(5, {sample(5, 1.0, 1000000), sample(5, 2.0, 2000000)})}));
    QVERIFY(pollAndWait(*item));
    const auto finite = [&item] {
        QList<double> keys;
        for (const QCPGraphData &point : *item->plottedGraphs().first()->data()) {
            if (!std::isnan(point.value))
                keys << point.key;
        }
        return keys;
    };
    QCOMPARE(finite(), (QList<double>{1000, 2000}));
    emit item->getWidget_plot()->canvas()->requestRangeData(0, 30000);
    answerLast(payload(0, {block(5, {})}));
    QVERIFY(pollAndWait(*item));
    QCOMPARE(finite(), QList<double>{});
}

void TstRealTimeChartItem::movedRangeOutsideLoadedData()
{
    Record record(0, 0, {5});
    auto item = makeItem(record);
    answerLast(payload(0, {block(5, {sample(5, 1.0, 1000000), sample(5, 2.0, 2000000)})}));
    QVERIFY(pollAndWait(*item));
    const qint64 first = item->transaction();

    // Inside the loaded data, at least half its span: nothing asked.
    emit item->getWidget_plot()->canvas()->requestRangeData(1200, 1800);
    QCOMPARE(m_requests.size(), 1);
    QVERIFY(item->trendPlotted());
    QVERIFY(!item->getWidget_plot()->canvas()->isAnimationVisible());

    // Zoomed out beyond it: the new view plus 10 % on each side.
    emit item->getWidget_plot()->canvas()->requestRangeData(0, 3000);
    QCOMPARE(m_requests.size(), 2);
    QCOMPARE(m_requests.last().timeinterval.startTime, qint64(-300000));
    QCOMPARE(m_requests.last().timeinterval.endTime, qint64(3300000));
    QVERIFY(item->transaction() != first);
    QVERIFY(item->isPolling());
    QCOMPARE(item->margin(), 300.0);

    // Live points go on while the answer is awaited (not following: the view stays where it was moved).
    item->getWidget_plot()->setFollowLastVal(false);
    QCPGraph *g = item->plottedGraphs().first();
    setTag(5, 3.0, quint32(T));
    item->addNewGraphData();
    QCOMPARE(g->dataCount(), 3);

    // The superseded request's slot is gone: only the new one waits.
    QCOMPARE(m_comm->trendReceiveBuffer().size(), 1);
    QCOMPARE(m_comm->trendReceiveBuffer().first().transactionNo, item->transaction());

    // A late answer to the earlier request is not taken for the new one.
    answer(first, payload(0, {}));
    QVERIFY(pollAndWait(*item));
    QVERIFY(!item->trendPlotted());

    // Moving again before the answer came replaces the waiting slot.
    emit item->getWidget_plot()->canvas()->requestRangeData(-5000, 9000);
    QCOMPARE(m_requests.size(), 3);
    QCOMPARE(m_comm->trendReceiveBuffer().size(), 1);
    QCOMPARE(m_comm->trendReceiveBuffer().first().transactionNo, item->transaction());

    // The answer plots the history and keeps the live point newer than it.
    answerLast(
        payload(0, {block(5, {sample(5, 1.0, 1000000), sample(5, 2.0, 2000000), sample(5, 2.5, 2500000)})}));
    QVERIFY(pollAndWait(*item));
    QVERIFY(item->trendPlotted());
    g = item->plottedGraphs().first();
    QCOMPARE(g->dataCount(), 4);
    QCOMPARE((g->data()->constEnd() - 1)->key, double(T));
    QCOMPARE((g->data()->constEnd() - 1)->value, 3.0);
    // And the next live step adds no second point for the same update.
    item->addNewGraphData();
    QCOMPARE(g->dataCount(), 4);
}

void TstRealTimeChartItem::noHistoryKeepsTheValueAxis_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a tag without samples") << payload(0, {block(5, {})});
    QTest::newRow("no tag at all") << payload(0, {});
    QTest::newRow("only a value that is no number") << payload(0, {block(5, {sample(5, qQNaN(), 1000000)})});
}

void TstRealTimeChartItem::noHistoryKeepsTheValueAxis()
{
    QFETCH(QByteArray, bytes);
    Record record(0, 0, {5});
    auto item = makeItem(record);
    QCustomPlot *plot = item->getWidget_plot()->plot();
    plot->yAxis->setRange(10, 20);
    answerLast(bytes);
    QVERIFY(pollAndWait(*item));
    QVERIFY(item->trendPlotted());
    // The trackers' start values never reach the axis.
    QCOMPARE(plot->yAxis->range(), QCPRange(10, 20));
    // The first live value then places the axis around itself.
    if (item->plottedTags().isEmpty())
        return;
    setTag(5, 50.0, quint32(T - 1));
    item->addNewGraphData();
    QVERIFY(plot->yAxis->range().contains(50.0));
    QCOMPARE(plot->yAxis->range().size(), 10.0);
}

void TstRealTimeChartItem::slotsOfDeletedItemsAreDropped()
{
    // Page items and detach replicas come and go over a shift: none may
    // leave its unanswered request behind.
    for (int round = 0; round < 3; ++round) {
        Record record(0, 0, {5, 6});
        auto item = makeItem(record);
        QCOMPARE(m_comm->trendReceiveBuffer().size(), 1);
        item.reset();
        QVERIFY(m_comm->trendReceiveBuffer().isEmpty());
    }
    // Another requester's slot stays.
    TrendReceiveSlot foreign;
    foreign.transactionNo = 42;
    m_comm->trendReceiveBuffer().append(foreign);
    Record record(0, 0, {5});
    makeItem(record).reset();
    QCOMPARE(m_comm->trendReceiveBuffer().size(), 1);
    QCOMPARE(m_comm->trendReceiveBuffer().first().transactionNo, qint64(42));
}

// The page goes while the worker still decodes the chart's answer: the
// result must reach nobody (the sanitizer build catches any use of the item).
void TstRealTimeChartItem::deletedWhileDecoding()
{
    Record record(0, 0, {5, 6});
    auto item = makeItem(record);
    QList<trendbytes::Block> blocks;
    for (int tag : {5, 6}) {
        QList<TagLog> samples;
        for (int i = 0; i < 200000; ++i)
            samples.append(sample(tag, i, 1000LL * i));
        blocks.append(block(tag, samples));
    }
    answerLast(payload(0, blocks));
    item->pollTrendData();
    QVERIFY(item->isDecodingTrend());
    QVERIFY(m_comm->trendReceiveBuffer().isEmpty()); // taken once, not left for a second poll
    item.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestWait::Ms));
    QCoreApplication::processEvents();
    QVERIFY(m_comm->trendReceiveBuffer().isEmpty());
}

// An answer still decoding when the view moves and a newer answer arrives:
// both decode, one after the other, into the table; only the newest is
// plotted, and the item plots once it is in.
void TstRealTimeChartItem::newestAnswerWins()
{
    Record record(0, 0, {5, 6});
    auto item = makeItem(record);
    item->stopLiveSteps();
    QCustomPlot *plot = item->getWidget_plot()->plot();
    answerLast(payload(1.0, {block(5, {sample(5, 1.0, 1000000)}), block(6, {sample(6, 4.0, 1500000)})}));
    item->pollTrendData();
    QVERIFY(item->isDecodingTrend());
    item->pollTrendData(); // the same answer is not taken twice
    emit item->getWidget_plot()->canvas()->requestRangeData(0, 3000);
    answerLast(payload(2.0, {block(5, {sample(5, 7.0, 1000000), sample(5, 8.0, 2000000)})}));
    item->pollTrendData();
    QVERIFY(m_comm->trendReceiveBuffer().isEmpty());
    QVERIFY(!item->trendPlotted());

    QTRY_VERIFY(!item->isDecodingTrend());
    QVERIFY(item->trendPlotted());
    QCOMPARE(item->margin(), 2.0);
    QCOMPARE(item->decodedTrend().value(5).size(), 2);
    QCOMPARE(item->decodedTrend().value(6).size(), 1);
    QCOMPARE(plot->graphCount(), 2);
    const QCPGraph *g5 = item->plottedGraphs().at(item->plottedTags().indexOf(5));
    QCOMPARE(g5->dataCount(), 2);
    QCOMPARE(g5->data()->at(1)->value, 8.0);
    QCOMPARE(item->loadedRange(), qMakePair(1000.0, 2000.0));
}

// What the operator sees: after the answer, each sample is a disc of the
// line's colour, also where no line joins it (a tag with one sample).
void TstRealTimeChartItem::samplesShowOnScreen()
{
    Record record(0, 0, {5, 6});
    record.data.lines[1].lineColor = QStringLiteral("#0000FF");
    record.data.lines[0].lineStyle = 0; // straight lines
    record.data.lines[1].lineStyle = 0;
    record.data.UpperLimit = 10;
    auto item = makeItem(record);
    answerLast(payload(0, {block(5, {sample(5, 2.0, 1000000)}),
                           block(6, {sample(6, 8.0, 1000000), sample(6, 8.0, 3000000)})}));
    QVERIFY(pollAndWait(*item));
    QCustomPlot *plot = item->getWidget_plot()->plot();
    plot->legend->setVisible(false);
    plot->xAxis->setRange(0, 4000);
    plot->replot();
    const QImage image = plot->toPixmap().toImage();
    const auto at = [&](double key, double value, int dx = 0) {
        return image.pixelColor(int(plot->xAxis->coordToPixel(key)) + dx,
                                int(plot->yAxis->coordToPixel(value)));
    };
    QCOMPARE(at(1000, 2.0), QColor("#00FF00"));
    QCOMPARE(at(1000, 2.0, 2), QColor("#00FF00"));
    QVERIFY(at(1000, 2.0, 8) != QColor("#00FF00")); // a disc, not a line
    QCOMPARE(at(1000, 8.0), QColor("#0000FF"));
    QCOMPARE(at(3000, 8.0), QColor("#0000FF"));
    QCOMPARE(at(2000, 8.0), QColor("#0000FF")); // the line between them
}

void TstRealTimeChartItem::valueShownOnlyOverASample_data()
{
    QTest::addColumn<QByteArray>("bytes");  // the answer after the one pointed at
    QTest::addColumn<bool>("pointerMoves"); // after that answer
    const QByteArray none = payload(0, {block(5, {})});
    QTest::newRow("no sample left, the pointer rests") << none << false;
    QTest::newRow("no sample left, the pointer moves on") << none << true;
    QTest::newRow("the marked sample gone, the pointer rests")
        << payload(0, {block(5, {sample(5, 3.0, 2500000)})}) << false;
    QTest::newRow("only a value that is no number left, the pointer rests")
        << payload(0, {block(5, {sample(5, qQNaN(), 1000000)})}) << false;
}

// The value tooltip and the cursor line mark the sample under the pointer: once an answer
// takes that sample away or leaves the pen without any, the chart on its page shows
// neither, whether the pointer rests where it was or moves on.
void TstRealTimeChartItem::valueShownOnlyOverASample()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, pointerMoves);
    Record record(0, 0, {5});
    record.data.FollowLastVal = false; // the view stays where the test puts it
    auto item = makeItem(record);
    QGraphicsView page(m_scene.get());
    page.resize(600, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    answerLast(payload(0, {block(5, {sample(5, 1.0, 1000000), sample(5, 2.0, 2000000)})}));
    QVERIFY(pollAndWait(*item));
    MyQCPlotWidget *canvas = item->getWidget_plot()->canvas();
    const auto moveOver = [canvas](double key) {
        canvas->xAxis->setRange(0, 3000);
        canvas->replot();
        QMouseEvent move(QEvent::MouseMove,
                         QPoint(int(canvas->xAxis->coordToPixel(key)), canvas->height() / 2), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
    };
    QVERIFY(!canvas->cursorLine()->visible()); // nothing pointed at yet
    moveOver(1500);
    QVERIFY(canvas->cursorLine()->visible());
    QCOMPARE(canvas->cursorLine()->start->coords().x(), 1000.0);
    QVERIFY(QToolTip::isVisible());

    // A wider view is asked for and answered.
    emit canvas->requestRangeData(0, 30000);
    answerLast(bytes);
    QVERIFY(pollAndWait(*item));
    QVERIFY(item->trendPlotted());
    if (pointerMoves)
        moveOver(1500);
    QTRY_VERIFY(!canvas->cursorLine()->visible()); // gone with the plot's next picture
    QTRY_VERIFY(!QToolTip::isVisible());           // Qt lets a tooltip go after a short while
}

enum class Unusable
{
    Oversized,
    BrokenParts,
    Dropped,
    Cut,
};
Q_DECLARE_METATYPE(Unusable)

void TstRealTimeChartItem::unusableAnswerEndsTheRequest_data()
{
    QTest::addColumn<Unusable>("unusable");
    QTest::addColumn<bool>("plotsWhatCame");
    QTest::newRow("larger than the bound") << Unusable::Oversized << false;
    QTest::newRow("parts with a gap") << Unusable::BrokenParts << false;
    QTest::newRow("slot dropped") << Unusable::Dropped << false;
    QTest::newRow("cut inside a block") << Unusable::Cut << true;
}

// Whatever becomes of the answer, the request ends: the chart stops looking
// for it, says why on the plot, and goes on taking live values.
void TstRealTimeChartItem::unusableAnswerEndsTheRequest()
{
    QFETCH(Unusable, unusable);
    QFETCH(bool, plotsWhatCame);
    Record record(0, 0, {5});
    auto item = makeItem(record);
    CoreApp *core = CoreApp::instance();
    switch (unusable) {
    case Unusable::Oversized: {
        const QByteArray half(17 * 1024 * 1024, '\0');
        core->getTagTrendDataPart(half, 1, 2, 0, item->transaction());
        QTest::ignoreMessage(QtWarningMsg, "The trend answer is larger than 32 MB; refused.");
        core->getTagTrendDataPart(half, 2, 2, 0, item->transaction());
        // Parts after the refusal are not gathered again.
        core->getTagTrendDataPart(half, 1, 2, 0, item->transaction());
        break;
    }
    case Unusable::BrokenParts:
        core->getTagTrendDataPart("a", 0, 2, 0, item->transaction());
        QTest::ignoreMessage(QtWarningMsg, "The trend answer arrived broken; refused.");
        core->getTagTrendDataPart("b", 2, 2, 0, item->transaction());
        break;
    case Unusable::Dropped:
        m_comm->trendReceiveBuffer().clear();
        break;
    case Unusable::Cut: {
        QByteArray bytes = payload(
            0, {block(5, {sample(5, 1.5, 1000000), sample(5, 2.5, 2000000), sample(5, 3.5, 3000000)})});
        bytes.chop(3);
        answerLast(bytes);
        break;
    }
    }
    QVERIFY(pollAndWait(*item));
    QVERIFY(!item->isPolling());
    QVERIFY(m_comm->trendReceiveBuffer().isEmpty());
    QVERIFY(!item->getWidget_plot()->canvas()->isAnimationVisible());
    QVERIFY2(!item->getWidget_plot()->notice().isEmpty(), "the plot says why its history is missing");
    QCOMPARE(item->plottedTags(), QList<int>{5});
    QCPGraph *graph = item->plottedGraphs().first();
    QCOMPARE(graph->dataCount() > 1, plotsWhatCame);

    // Live values still arrive, and the tag is still polled.
    const int before = graph->dataCount();
    setTag(5, 42.0, quint32(T + 1));
    item->addNewGraphData();
    QCOMPARE(graph->dataCount(), before + 1);
    const auto live = graph->data()->findBegin(double(T + 1), false);
    QVERIFY(live != graph->data()->constEnd());
    QCOMPARE(live->key, double(T + 1));
    QCOMPARE(live->value, 42.0);
    item->scadaobj_update();
    QVERIFY(m_comm->tagTable().pending().contains(5));

    // The next answer clears the notice.
    emit item->getWidget_plot()->canvas()->requestRangeData(0, 3000);
    answerLast(payload(0, {block(5, {sample(5, 1.5, 1000000)})}));
    QVERIFY(pollAndWait(*item));
    QVERIFY(item->getWidget_plot()->notice().isEmpty());
}

// The connection ends while the history is on its way: the chart says so and
// goes on with live values; once the client is logged in again it asks again,
// from the same start up to now, and that answer clears the notice. Live steps
// meanwhile, before and after the link is back, ask nothing more: one request
// per need, and its answer is the one plotted.
void TstRealTimeChartItem::trendCutByTheConnectionIsAskedAgain()
{
    serverClockAhead(T * 1000 - QDateTime::currentMSecsSinceEpoch()); // asked first at the test's time
    Record record(0, 0, {5});
    auto item = makeItem(record);
    item->stopLiveSteps(); // the test steps them
    QCOMPARE(m_requests.size(), 1);
    const ReportQueryData first = m_requests.first();
    const qint64 firstTransaction = item->transaction();
    const QString why = QStringLiteral("The connection ended before the trend answer came.");
    m_comm->setConState(E_CLINETSTATE_DISCONNECTED);
    for (TrendReceiveSlot &slot : m_comm->trendReceiveBuffer())
        slot.refusal = why;
    QVERIFY(pollAndWait(*item));
    QCOMPARE(item->getWidget_plot()->notice(), why);
    QVERIFY(!item->isPolling());
    setTag(5, 4.0, quint32(T));
    item->addNewGraphData(); // follows, and so moves the view, while logged out
    QTest::qWait(50);
    QCOMPARE(m_requests.size(), 1); // nobody to ask while logged out

    fakeLoggedIn(m_comm);
    QTRY_COMPARE(m_requests.size(), 2);
    const qint64 reasked = item->transaction();
    QVERIFY(reasked != firstTransaction);
    QVERIFY(item->isPolling());
    const ReportQueryData &again = m_requests.last();
    QCOMPARE(again.tagfilter.itemIdList, QList<int>{5});
    QCOMPARE(again.timeinterval.startTime, first.timeinterval.startTime);
    QVERIFY(again.timeinterval.endTime >= first.timeinterval.endTime);
    for (int step = 1; step <= 3; ++step) {
        item->setClock([step] { return (T + step) * 1000; });
        item->addNewGraphData();
    }
    QCOMPARE(m_requests.size(), 2);
    QCOMPARE(item->transaction(), reasked);
    answerLast(payload(0, {block(5, {sample(5, 1.5, (T - 300) * 1000)})}));
    QVERIFY(pollAndWait(*item));
    QVERIFY(item->getWidget_plot()->notice().isEmpty());
    QCOMPARE(item->plottedGraphs().first()->data()->at(0)->key, double(T - 300));
    item->addNewGraphData();
    QCOMPARE(m_requests.size(), 2);
}

// A live step after a cut request and a quick new login, before the chart
// ever followed: still one request.
void TstRealTimeChartItem::quickLoginAfterACutAsksOnce()
{
    serverClockAhead(T * 1000 - QDateTime::currentMSecsSinceEpoch()); // asked first at the test's time
    Record record(0, 0, {5});
    auto item = makeItem(record);
    item->stopLiveSteps();
    m_comm->setConState(E_CLINETSTATE_DISCONNECTED);
    for (TrendReceiveSlot &slot : m_comm->trendReceiveBuffer())
        slot.refusal = QStringLiteral("The connection ended before the trend answer came.");
    QVERIFY(pollAndWait(*item));
    fakeLoggedIn(m_comm);
    QTRY_COMPARE(m_requests.size(), 2);
    const qint64 reasked = item->transaction();
    setTag(5, 4.0, quint32(T));
    item->addNewGraphData(); // the first follow step: the live window, asked already
    QCOMPARE(m_requests.size(), 2);
    QCOMPARE(item->transaction(), reasked);
    QVERIFY(item->isPolling());
}

// An answer naming thousands of tags the chart never asked for adds no
// graphs, and the chart never polls those ids.
void TstRealTimeChartItem::answerTakesOnlyTheChartsPens()
{
    Record record(0, 0, {5, 6});
    auto item = makeItem(record);
    QList<trendbytes::Block> blocks;
    for (int tag = 1000; tag < 5000; ++tag)
        blocks.append(block(tag, {sample(tag, 1.0, 1000000)}));
    blocks.append(block(6, {sample(6, 2.0, 1000000)}));
    answerLast(payload(0, blocks));
    QVERIFY(pollAndWait(*item));
    QCOMPARE(item->plottedTags(), (QList<int>{5, 6}));
    QCOMPARE(item->getWidget_plot()->plot()->graphCount(), 2);
    QCOMPARE(item->decodedTrend().size(), 1); // only tag 6 came

    setTag(6, 3.0, quint32(T));
    item->addNewGraphData();
    item->scadaobj_update();
    const QList<int> polled = m_comm->tagTable().pending();
    QVERIFY(polled.contains(5) && polled.contains(6));
    QVERIFY(std::none_of(polled.begin(), polled.end(), [](int id) { return id >= 1000; }));
}

// Logged data with an outage, and live values resuming after one, break the
// line instead of bridging the outage.
void TstRealTimeChartItem::outagesShowAsGaps()
{
    Record record(0, 0, {5});
    record.data.FollowLastVal = false; // the view stays on the loaded data
    auto item = makeItem(record);
    QList<TagLog> samples;
    for (qint64 t : {0, 1, 2, 3, 4, 60, 61, 62})
        samples.append(sample(5, double(t), (T - 100 + t) * 1000));
    answerLast(payload(0, {block(5, samples)}));
    QVERIFY(pollAndWait(*item));
    QCPGraph *graph = item->plottedGraphs().first();
    const auto isGap = [graph](int i) {
        return std::isnan(graph->data()->at(i)->value);
    };
    QCOMPARE(graph->dataCount(), samples.size() + 1);
    QVERIFY(isGap(5));
    QVERIFY(graph->data()->at(5)->key > T - 96.0 && graph->data()->at(5)->key < T - 40.0);
    for (int i : {0, 4, 6, 8})
        QVERIFY(!isGap(i));

    // Live: an outage is what the link and the tag's read code say. A server
    // that stamps a value only when it changes leaves a steady value without
    // new update times for a minute: no outage.
    enum Read
    {
        Value,
        DeviceLost,
        NotAllowed,
        LinkLost,
    };
    struct Step
    {
        quint32 updated;
        Read read;
        bool pointAdded;
        bool gapBefore;
    };
    const QList<Step> steps{
        {quint32(T), Value, true, false},      {quint32(T + 1), Value, true, false},
        {quint32(T + 61), Value, true, false}, {quint32(T + 62), DeviceLost, false, false},
        {quint32(T + 63), Value, true, true},  {quint32(T + 64), NotAllowed, false, false},
        {quint32(T + 65), Value, true, true},  {quint32(T + 66), LinkLost, false, false},
        {quint32(T + 200), Value, true, true}, {quint32(T + 201), Value, true, false},
    };
    int count = graph->dataCount();
    for (const Step &step : steps) {
        item->setClock([step] { return qint64(step.updated) * 1000; });
        m_comm->setValuesStale(step.read == LinkLost);
        pEtiketItem_t state;
        state.tagId = 5;
        state.typeCode = step.read == DeviceLost ? quint32(-3) : 7;
        state.status = step.read == NotAllowed ? TagValueTable::NotAllowedStatus : 0;
        state.time = step.updated;
        QVariant v(7.0);
        Comm::writeToBuffer(&v, 7, state.rawValue);
        m_comm->on_comm_etiket_recv(state);
        item->addNewGraphData();
        count += (step.pointAdded ? 1 : 0) + (step.gapBefore ? 1 : 0);
        QCOMPARE(graph->dataCount(), count);
        if (!step.pointAdded)
            continue;
        QCOMPARE(graph->data()->at(count - 1)->key, double(step.updated));
        QVERIFY(!isGap(count - 1));
        QCOMPARE(isGap(count - 2), step.gapBefore);
    }
    m_comm->setValuesStale(false);
}

// Only a lost link or a read code that tells of no value breaks the line: a
// steady value that comes back after a reconnect with the update time it had
// before, and a tag whose first state has not come yet, do not.
void TstRealTimeChartItem::noBreakWithoutAnOutage()
{
    enum Read
    {
        Value,
        LinkLost,
        NotLoadedYet,
    };
    struct Step
    {
        qint64 now;
        quint32 updated;
        Read read;
    };
    struct Case
    {
        const char *name;
        QList<Step> steps;
        int pointsAdded;
    };
    const quint32 t1 = quint32(T);
    const QList<Case> cases{
        {"steady value across a reconnect",
         {{T, t1, Value}, {T + 10, t1, LinkLost}, {T + 20, t1, Value}, {T + 600, t1 + 600, Value}},
         2},
        {"history answered before the first state",
         {{T, 0, NotLoadedYet}, {T + 1, 0, NotLoadedYet}, {T + 2, t1 + 2, Value}},
         1},
    };
    for (const Case &c : cases) {
        Record record(0, 0, {5});
        record.data.FollowLastVal = false;
        auto item = makeItem(record);
        answerLast(
            payload(0, {block(5, {sample(5, 1.0, (T - 100) * 1000), sample(5, 2.0, (T - 50) * 1000)})}));
        QVERIFY(pollAndWait(*item));
        QCPGraph *graph = item->plottedGraphs().first();
        for (const Step &step : c.steps) {
            item->setClock([step] { return step.now * 1000; });
            m_comm->setValuesStale(step.read == LinkLost);
            pEtiketItem_t state;
            state.tagId = 5;
            state.typeCode = 7;
            state.status = step.read == NotLoadedYet ? TagValueTable::NoValueStatus : 0;
            state.time = step.updated;
            QVariant v(7.0);
            Comm::writeToBuffer(&v, 7, state.rawValue);
            m_comm->on_comm_etiket_recv(state);
            item->addNewGraphData();
        }
        m_comm->setValuesStale(false);
        QVERIFY2(graph->dataCount() == 2 + c.pointsAdded, c.name);
        for (int i = 0; i < graph->dataCount(); ++i)
            QVERIFY2(!std::isnan(graph->data()->at(i)->value), c.name);
    }
}

// From its making on, through its first answer (asked with a margin) to its
// first live step, the time axis shows the chart's own window: it never
// widens to what was asked for and then jumps back.
void TstRealTimeChartItem::ownWindowFromTheStart()
{
    Record record(0, 0, {5});
    record.data.ShowLastSeconds = 300;
    const qint64 before = ServerClock::instance().nowMs() / 1000;
    std::unique_ptr<RealTimeChartItem> item(new RealTimeChartItem(m_scene.get(), &record.data));
    const qint64 after = ServerClock::instance().nowMs() / 1000;
    QCustomPlot *plot = item->getWidget_plot()->plot();
    const QCPRange own = plot->xAxis->range();
    // The newest time at 99 % of the window, whenever in [before, after] it was made.
    const qint64 made = qint64(own.upper) - 3;
    QVERIFY2(made >= before && made <= after, qPrintable(QString::number(own.upper)));
    QCOMPARE(own, QCPRange(made - 297, made + 3));
    const ReportQueryData &asked = m_requests.first();
    QCOMPARE(asked.timeinterval.endTime - asked.timeinterval.startTime, qint64(900 * 1000));

    item->setClock([made] { return made * 1000; });
    answerLast(
        payload(0, {block(5, {sample(5, 10.0, (made - 890) * 1000), sample(5, 20.0, (made - 10) * 1000)})}));
    QVERIFY(pollAndWait(*item));
    QCOMPARE(plot->xAxis->range(), own);
    setTag(5, 30.0, quint32(made));
    item->addNewGraphData();
    QCOMPARE(plot->xAxis->range(), own);
}

// A chart whose live window is 0 seconds long (the element present but empty)
// and that does not follow shows what its first answer loaded.
void TstRealTimeChartItem::windowWithoutLengthShowsTheLoadedRange()
{
    Record record(0, 0, {5});
    record.data.ShowLastSeconds = 0;
    record.data.FollowLastVal = false;
    auto item = makeItem(record);
    QCustomPlot *plot = item->getWidget_plot()->plot();
    QVERIFY(plot->xAxis->range().lower > 1e9); // not the plot's empty default of 1970
    answerLast(payload(0, {block(5, {sample(5, 10.0, (T - 500) * 1000), sample(5, 20.0, (T - 10) * 1000)})}));
    QVERIFY(pollAndWait(*item));
    QCOMPARE(plot->xAxis->range(), QCPRange(T - 500, T - 10));
}

// A chart made again (a project reload) shows its live window on the time
// axis at once, not the plot's empty default of 1970.
void TstRealTimeChartItem::timeAxisShowsTheWindowBeforeTheAnswer()
{
    Record record(0, 0, {5});
    record.data.ShowLastSeconds = 600;
    std::unique_ptr<RealTimeChartItem> item(new RealTimeChartItem(m_scene.get(), &record.data));
    const QCPRange range = item->getWidget_plot()->plot()->xAxis->range();
    const double now = double(QDateTime::currentSecsSinceEpoch());
    QVERIFY2(range.upper > now - 60 && range.upper < now + 60, qPrintable(QString::number(range.upper)));
    QCOMPARE(range.size(), 600.0);
}

void TstRealTimeChartItem::serverClockAhead(qint64 offsetMs)
{
    for (int i = 0; i < ServerClock::Samples; ++i) {
        user::TagStateMessage states;
        states.setTime(QDateTime::currentMSecsSinceEpoch() + offsetMs);
        msg::Message in;
        in.setBuffer(states.getBuffer(), states.getBufferSize());
        m_comm->onMessageReceived(in);
    }
}

// Update times and logged samples are the server's: a server whose clock
// differs from this machine's still gets its live points inside the window.
void TstRealTimeChartItem::liveWindowFollowsTheServersClock_data()
{
    QTest::addColumn<qint64>("offsetS");
    QTest::newRow("server behind") << qint64(-3600);
    QTest::newRow("same clock") << qint64(0);
    QTest::newRow("server ahead") << qint64(5400);
}

void TstRealTimeChartItem::liveWindowFollowsTheServersClock()
{
    QFETCH(qint64, offsetS);
    serverClockAhead(offsetS * 1000);
    const qint64 server = QDateTime::currentSecsSinceEpoch() + offsetS;
    Record record(0, 0, {5});
    std::unique_ptr<RealTimeChartItem> item(new RealTimeChartItem(m_scene.get(), &record.data));

    // History is asked for up to the server's now.
    QCOMPARE(m_requests.size(), 1);
    QVERIFY(qAbs(m_requests.first().timeinterval.endTime / 1000 - server) < 60);
    // The history pickers start from the server's hour too, not this machine's.
    qint64 latestPicked = 0;
    for (const QDateTimeEdit *picker : item->getWidget_plot()->findChildren<QDateTimeEdit *>())
        latestPicked = std::max(latestPicked, picker->dateTime().toSecsSinceEpoch());
    QVERIFY2(qAbs(latestPicked - server) < 60, qPrintable(QString::number(latestPicked - server)));
    answerLast(payload(0, {block(5, {sample(5, 10.0, (server - 100) * 1000)})}));
    QVERIFY(pollAndWait(*item));

    setTag(5, 30.0, quint32(server - 1));
    item->addNewGraphData();
    QCPGraph *graph = item->plottedGraphs().first();
    const double newest = graph->data()->at(graph->dataCount() - 1)->key;
    QCOMPARE(newest, double(server - 1));
    const QCPRange shown = item->getWidget_plot()->plot()->xAxis->range();
    QVERIFY2(shown.contains(newest), qPrintable(QStringLiteral("%1 outside %2..%3")
                                                    .arg(newest, 0, 'f', 0)
                                                    .arg(shown.lower, 0, 'f', 0)
                                                    .arg(shown.upper, 0, 'f', 0)));
}

void TstRealTimeChartItem::linesWithoutColoursStayApart_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("drawn");
    // Older page files give every line the default red.
    QTest::newRow("older file, three lines")
        << QStringList{"#FF0000", "#FF0000", "#FF0000"} << QStringList{"#FF0000", "#5DA5DA", "#FAA43A"};
    QTest::newRow("own colours kept")
        << QStringList{"#00FF00", "#0000FF", "#00FF00"} << QStringList{"#00FF00", "#0000FF", "#00FF00"};
    QTest::newRow("one red line among others")
        << QStringList{"#00FF00", "#ff0000", "#0000FF"} << QStringList{"#00FF00", "#ff0000", "#0000FF"};
    QTest::newRow("no colour at all") << QStringList{"", "#FF0000"} << QStringList{"#4D4D4D", "#FF0000"};
}

void TstRealTimeChartItem::linesWithoutColoursStayApart()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, drawn);
    Record record(0, 0, {});
    for (int i = 0; i < stored.size(); ++i)
        record.data.lines.append(ChartLineData{5 + i, stored.at(i), 0});
    auto item = makeItem(record);
    QList<trendbytes::Block> blocks;
    for (int i = 0; i < stored.size(); ++i)
        blocks.append(block(5 + i, {sample(5 + i, i, 1000000)}));
    answerLast(payload(0, blocks));
    QVERIFY(pollAndWait(*item));
    for (int i = 0; i < stored.size(); ++i) {
        QCOMPARE(item->colorOfTag(5 + i).toUpper(), drawn.at(i).toUpper());
        const QCPGraph *graph = item->plottedGraphs().at(item->plottedTags().indexOf(5 + i));
        QCOMPARE(graph->pen().color(), QColor(drawn.at(i)));
    }
}

void TstRealTimeChartItem::placeholders()
{
    struct Case
    {
        int chartType;
        QColor centre; // colour of the picture's middle pixel
    };
    for (const Case &c :
         {Case{0, QColor("#202020")}, Case{1, QColor()}, Case{2, QColor()}, Case{5, QColor()}}) {
        Record record(c.chartType, 1, {5});
        auto item = makeItem(record);
        QVERIFY(item->isPlaceholder());
        QVERIFY(!item->getWidget_plot());
        QVERIFY(!item->isLive());
        QVERIFY(!item->isPolling());
        QVERIFY(m_requests.isEmpty());
        item->scadaobj_update();

        QImage image(400, 240, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
        painter.end();
        if (c.centre.isValid())
            QCOMPARE(image.pixelColor(10, 10), c.centre);
        if (c.chartType == 5)
            QCOMPARE(image.pixelColor(200, 120), QColor(Qt::transparent));
        else
            QVERIFY(image.pixelColor(200, 120).alpha() > 0);
    }
}

void TstRealTimeChartItem::detachOpensReplicas()
{
    const auto openWindows = [] {
        QList<DetachDialog *> windows;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<DetachDialog *>(w))
                windows << d;
        }
        return windows;
    };

    // A bar placeholder opens a bar chart replica.
    Record bar(1, 1, {5});
    auto placeholder = makeItem(bar);
    placeholder->detachChart();
    QList<DetachDialog *> windows = openWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first()->qtChartItem());
    QVERIFY(!windows.first()->realTimeChartItem());
    delete windows.first();

    // A live line chart opens a live replica on a copy of its record.
    Record line(0, 0, {5, 6});
    auto item = makeItem(line);
    item->getWidget_plot()->maximiseButton()->click();
    windows = openWindows();
    QCOMPARE(windows.size(), 1);
    RealTimeChartItem *replica = windows.first()->realTimeChartItem();
    QVERIFY(replica);
    QVERIFY(replica->isReplica());
    QVERIFY(replica->getWidget_plot()->getIsReplica());
    QVERIFY(replica->data() != &line.data);
    QVERIFY(replica->data()->rootData != &line.root);
    QCOMPARE(replica->data()->lines.size(), 2);
    QCOMPARE(replica->data()->ShowLastSeconds, 600);
    QCOMPARE(line.root.X, 30); // the page item's record stays as it was
    QSignalSpy closed(replica->getWidget_plot(), &PlotterWidget::killMe);
    replica->getWidget_plot()->maximiseButton()->click();
    QCOMPARE(closed.size(), 1);
    delete windows.first(); // frees the replica and its record copy

    Record odd(7, 1, {5});
    auto other = makeItem(odd);
    other->detachChart();
    windows = openWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY(!windows.first()->qtChartItem() && !windows.first()->realTimeChartItem());
    delete windows.first();
}

void TstRealTimeChartItem::detachWindowFitsAndGoesWhenClosed()
{
    Record line(0, 0, {5});
    line.root.W = 700;
    line.root.H = 420;
    auto item = makeItem(line);
    item->detachChart();
    QPointer<DetachDialog> window;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<DetachDialog *>(w))
            window = d;
    }
    QVERIFY(window);
    QCoreApplication::processEvents();
    // The window holds the whole chart, which fills it: no scroll bars.
    QVERIFY(window->width() >= 700 && window->height() >= 420);
    QPointer<RealTimeChartItem> replica = window->realTimeChartItem();
    QCOMPARE(replica->size(), QSizeF(window->size()));
    QCOMPARE(replica->getWidget_plot()->size(), window->size());
    QVERIFY(!window->view()->horizontalScrollBar()->isVisible());
    QVERIFY(!window->view()->verticalScrollBar()->isVisible());
    QCOMPARE(m_comm->trendReceiveBuffer().size(), 2); // page item and replica wait for history

    // Closing ends the window, its replica, its polling and its request.
    replica->getWidget_plot()->maximiseButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QVERIFY(!replica);
    QCOMPARE(m_comm->trendReceiveBuffer().size(), 1);
    QCOMPARE(m_comm->trendReceiveBuffer().first().transactionNo, item->transaction());
}

// A detached chart shows the session's page and reads its tags: unloading the
// pages (a log out, another project version) closes it with its replica.
void TstRealTimeChartItem::detachWindowsGoWithThePages()
{
    Record line(0, 0, {5});
    Record bars(1, 1, {5});
    auto item = makeItem(line);
    auto placeholder = makeItem(bars);
    item->detachChart();
    placeholder->detachChart();
    QList<QPointer<DetachDialog>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<DetachDialog *>(w); d && d->isVisible())
            windows << d;
    }
    QCOMPARE(windows.size(), 2);

    PageStore::instance(nullptr, nullptr)->clearTabs();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<DetachDialog> &window : qAsConst(windows))
        QVERIFY(!window);
    QCOMPARE(m_comm->trendReceiveBuffer().size(), 1); // the page item's own request only
}

QTEST_MAIN(TstRealTimeChartItem)
#include "tst_realtimechartitem.moc"
