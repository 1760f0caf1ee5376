/*
 * Exercises the trend plot widget together with its canvas, settings popup and line style rows.
 * Many tests build an Answered, which sends a query, records the request signal and hands samples
 * back under the transaction number of the last request, since an answer with another number is
 * dropped. The checks then read graph points, axis ranges, signals, tooltips or the pixels of a
 * rendered picture. Tests that read pixels show the window at a fixed size first, then give the
 * answer, and replot before they take the picture. A function ending in _data supplies the rows
 * for the test of the same name.
 */
#include "charts/plot/autodrawer.h"
#include "charts/plot/linestylechooser.h"
#include "charts/plot/linestylewidget.h"
#include "charts/plot/myqcplotwidget.h"
#include "charts/plot/plottermenu.h"
#include "charts/plot/plotterwidget.h"
#include "core/serverclock.h"
#include "support/solidrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// Stands in for the report engine: it only announces answers.
class FakeEngine : public QObject
{
    Q_OBJECT
signals:
    // The transaction number comes first in each signal, so the widget can match an answer to its
    // own last request and ignore the others.
    void trendReady(qint64 transactionNo, QList<TagLog> samples);
    void trendRefused(qint64 transactionNo, const QString &reason);
    void trendNotice(qint64 transactionNo, const QString &notice);
};

// Stands in for the report engine that makes each tag's line where it decodes the answer.
class TraceEngine : public QObject
{
    Q_OBJECT
signals:
    void trendReady(qint64 transactionNo, QList<TagLog> samples);
    // Traces are keyed by tag. A tag without samples in the answer has no entry, so contains() is
    // asked before the points are used.
    void trendTracesReady(qint64 transactionNo, PlotTraces traces);
};

// The popup's form parts, found by their object names.
struct MenuParts
{
    // findChild gives null where no child has the name, so a widget renamed in the form has to be
    // renamed here too.
    explicit MenuParts(QObject *menu)
        : spin(menu->findChild<QSpinBox *>(QStringLiteral("spinBox_latestSecond")))
        , legend(menu->findChild<QCheckBox *>(QStringLiteral("checkBox_legend")))
        , follow(menu->findChild<QPushButton *>(QStringLiteral("pushButton_flv")))
        , rescale(menu->findChild<QPushButton *>(QStringLiteral("pushButton_resValAxis")))
        , print(menu->findChild<QPushButton *>(QStringLiteral("pushButton_print")))
        , close(menu->findChild<QPushButton *>(QStringLiteral("pushButton")))
    {}
    QSpinBox *spin;
    QCheckBox *legend;
    QPushButton *follow;
    QPushButton *rescale;
    QPushButton *print;
    QPushButton *close;
};

// Times go in as milliseconds, while the plot's keys are whole seconds: 6000999 becomes 6000.
TagLog sample(int tag, double value, qint64 timeMs)
{
    TagLog log;
    log.tagId = tag;
    log.value = value;
    log.time = timeMs;
    return log;
}

ReportQueryData queryFor(const QList<int> &tags, qint64 startMs, qint64 endMs)
{
    ReportQueryData query;
    // Kind 2 takes the start and end as given. Kinds 0 and 1, tested in queryWindow, work the
    // window out from the current time instead.
    query.timeinterval.intervaltip = 2;
    query.timeinterval.startTime = startMs;
    query.timeinterval.endTime = endMs;
    query.tagfilter.itemIdList = tags;
    return query;
}

// A plot widget with an active query, answered through its own transaction.
struct Answered
{
    PlotterWidget widget;
    // Declared after the widget, so it is built once the widget exists and is listening before the
    // constructor body sends the first request.
    QSignalSpy requests{&widget, &PlotterWidget::requestTrendDataFromServer};

    // initPlot sends a request at once, so requests holds one entry when the constructor ends and
    // lastTx() is valid from then on.
    Answered(const QList<int> &tags, qint64 startMs, qint64 endMs)
    {
        widget.initWidget(CHART_LINE);
        widget.initPlot(queryFor(tags, startMs, endMs));
    }
    qint64 lastTx() const { return requests.last().at(0).toLongLong(); }
    // Calls the slot directly, without an engine, so the answer has been worked through when this
    // returns and the checks can follow on the next line.
    void answer(const QList<TagLog> &samples) { widget.onTrendReady(lastTx(), samples); }
    // Shown at a fixed size, for tests that look at what is drawn on screen.
    bool showOnScreen()
    {
        widget.resize(800, 400);
        widget.show();
        // False if the window does not appear within Qt's timeout. Callers wrap it in QVERIFY,
        // because pixel positions mean nothing before the window is laid out.
        return QTest::qWaitForWindowExposed(&widget);
    }
    QCPRange xRange() const { return widget.plot()->xAxis->range(); }
    QCPRange yRange() const { return widget.plot()->yAxis->range(); }
};
} // namespace

class TstPlotterWidget : public QObject
{
    Q_OBJECT
private slots:
    void settingsPopupInAPageHasNoTitleBar();
    // Qt Test runs this before the first test function, though it is declared second here.
    void initTestCase();
    void answerDrawsOneGraphPerTag();
    void answerOfAnotherTransactionChangesNothing();
    void refusedAnswerSaysSoOnThePlot();
    void outagesBreakTheLine_data();
    void outagesBreakTheLine();
    void denseTrendShowsWhatEachColumnHolds_data();
    void denseTrendShowsWhatEachColumnHolds();
    void denseTrendTooltipReadsTheSamples();
    void denseTrendFarOutsideTheValueAxis();
    void denseTrendBarsForSolidLines_data();
    void denseTrendBarsForSolidLines();
    void denseTrendMarkersOnEverySample_data();
    void denseTrendMarkersOnEverySample();
    void markersWhereTheLibraryPutsThem();
    void graphsKeepTheirOrderOnThePicture();
    void legendOfManyPensLeavesThePlotAreaFree();
    void legendTextKeepsItsHeight_data();
    void legendTextKeepsItsHeight();
    void queryWindow_data();
    void queryWindow();
    void movedRange_data();
    void movedRange();
    void comparisonPlotKeepsRequestedWindow();
    void valueAxisModes_data();
    void valueAxisModes();
    void samplesOfOtherTagsAndEmptyAnswers();
    void linesMadeWithTheAnswerAreTakenOverWhole_data();
    void linesMadeWithTheAnswerAreTakenOverWhole();
    void legendNames_data();
    void legendNames();
    void legendVisibilityFollowsFlag();
    void saving_data();
    void saving();
    void maximiseButton();
    void drawersSlide();
    void canvasZoomAndDebounce();
    void valueText_data();
    void valueText();
    void tooltipFollowsSelectedGraph();
    void tooltipShowsRealSamplesOnly_data();
    void tooltipShowsRealSamplesOnly();
    void cursorLineLeavesWithThePointer();
    void selectionIsKeptConsistent();
    void settingsPopup();
    void lineStyleRows();
};

// QSignalSpy keeps signal arguments as QVariant, which needs these types registered before the
// first spy records one.
void TstPlotterWidget::initTestCase()
{
    qRegisterMetaType<ReportQueryData>();
    qRegisterMetaType<QCPGraph *>();
}

// Follows one plot through its first and second answer: what is requested, which graphs appear,
// how they look, which points they hold and where the time axis ends up each time.
void TstPlotterWidget::answerDrawsOneGraphPerTag()
{
    QList<int> tags;
    // Eleven tags are asked for but only 100 and 104 get samples, so nine graphs have to be made
    // for tags with nothing to show.
    for (int i = 0; i < 11; ++i)
        tags << 100 + i;
    Answered p(tags, 0, 10000000);
    QCOMPARE(p.requests.size(), 1);
    QCOMPARE(p.requests.last().at(1).value<ReportQueryData>().tagfilter.itemIdList, tags);
    // The animation runs while a request is open and stops with its answer.
    QVERIFY(p.widget.canvas()->isAnimationVisible());

    QSignalSpy ready(&p.widget, &PlotterWidget::plotsReady);
    p.answer({sample(100, 1.0, 5000000), sample(104, 2.0, 6000999), sample(100, 3.0, 7000000)});
    QCOMPARE(ready.size(), 1);
    QVERIFY(!p.widget.canvas()->isAnimationVisible());
    QCOMPARE(p.widget.plot()->graphCount(), 11);
    const auto tagGraph = p.widget.getTagGraph();
    QCOMPARE(tagGraph.first, tags);
    // The colour follows the tag's place in the query, not its samples: place 10 is tag 110, which
    // got none.
    QCOMPARE(tagGraph.second.at(4)->pen().color(), QColor("#60BD68"));
    QCOMPARE(tagGraph.second.at(10)->pen().color(), QColor("#4D4D4D"));
    QCOMPARE(tagGraph.second.at(0)->pen().width(), 2);
    QCOMPARE(tagGraph.second.at(0)->lineStyle(), QCPGraph::lsLine);
    QCOMPARE(tagGraph.second.at(0)->name(), QStringLiteral(" None"));

    // Samples become whole seconds, in list order.
    QCPGraph *g0 = p.widget.getGraphOfTag(100);
    QCOMPARE(g0->dataCount(), 2);
    QCOMPARE(g0->data()->at(0)->key, 5000.0);
    QCOMPARE(g0->data()->at(1)->value, 3.0);
    // 6000999 ms is cut to 6000 s, not rounded up to 6001.
    QCOMPARE(p.widget.getGraphOfTag(104)->data()->at(0)->key, 6000.0);

    // The first answer shows the loaded range (tags without samples count the
    // current time as theirs); the next one keeps the requested window.
    const double now = double(QDateTime::currentMSecsSinceEpoch() / 1000);
    QCOMPARE(p.widget.loadedRange().first, 5000.0);
    // The widget read the clock before this test did, perhaps just before the second changed,
    // hence one second of slack below and none above.
    QVERIFY(p.widget.loadedRange().second >= now - 1 && p.widget.loadedRange().second <= now);
    QCOMPARE(p.xRange().lower, 5000.0);
    QCOMPARE(p.xRange().upper, p.widget.loadedRange().second);
    p.widget.requestTrend();
    p.answer({sample(100, 1.0, 5000000)});
    QCOMPARE(p.xRange(), QCPRange(0, 10000));
    QCOMPARE(p.widget.plot()->graphCount(), 11); // graphs are reused per tag

    // The time axes share one date-time ticker.
    auto ticker = p.widget.plot()->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
    QVERIFY(ticker);
    QCOMPARE(ticker->dateTimeFormat(), QStringLiteral("dd.MM.yy \n hh:mm:ss"));
    QCOMPARE(p.widget.plot()->xAxis2->ticker(), p.widget.plot()->xAxis->ticker());
    QCOMPARE(p.widget.plot()->xAxis->label(), QStringLiteral("Date"));
}

// Three ways an answer can arrive: with the right number through an engine, before a request was
// made, and with a number that is not the open one. Only the first may draw.
void TstPlotterWidget::answerOfAnotherTransactionChangesNothing()
{
    {
        Answered viaEngine({1}, 0, 10000000);
        FakeEngine engine;
        viaEngine.widget.setReportEngine(&engine);
        emit engine.trendReady(viaEngine.lastTx(), {sample(1, 1.0, 1000)});
        QCOMPARE(viaEngine.widget.plot()->graphCount(), 1);
    }

    // A widget that has asked for nothing must not take 0 for its own number.
    PlotterWidget fresh;
    fresh.onTrendReady(0, {sample(1, 1.0, 1000)}); // no request made yet
    QCOMPARE(fresh.plot()->graphCount(), 0);

    Answered p({1}, 0, 10000000);
    QSignalSpy ready(&p.widget, &PlotterWidget::plotsReady);
    // The request made by the constructor is still open after this, so the animation has to go on.
    p.widget.onTrendReady(p.lastTx() + 1, {sample(1, 1.0, 1000)});
    QCOMPARE(ready.size(), 0);
    QCOMPARE(p.widget.plot()->graphCount(), 0);
    QVERIFY(p.widget.canvas()->isAnimationVisible());
}

// Refusals and notices go through the same number check as answers, so each is sent once with a
// foreign number and once with the widget's own.
void TstPlotterWidget::refusedAnswerSaysSoOnThePlot()
{
    Answered p({1}, 0, 10000000);
    FakeEngine engine;
    p.widget.setReportEngine(&engine);
    emit engine.trendRefused(p.lastTx() + 1, QStringLiteral("not ours"));
    QVERIFY(p.widget.notice().isEmpty());
    emit engine.trendRefused(p.lastTx(), QStringLiteral("Too large"));
    QCOMPARE(p.widget.notice(), QStringLiteral("Too large"));
    QVERIFY(!p.widget.canvas()->isAnimationVisible());

    // Once a later request has been answered, the old refusal is gone. Whether the request or the
    // answer clears it is not told apart here.
    p.widget.requestTrend();
    emit engine.trendReady(p.lastTx(), {sample(1, 1.0, 1000)});
    QVERIFY(p.widget.notice().isEmpty());

    // A cut answer is plotted, and said to be cut.
    emit engine.trendNotice(p.lastTx() + 1, QStringLiteral("not ours"));
    QVERIFY(p.widget.notice().isEmpty());
    // The notice comes after the answer it belongs to, so the widget has to keep accepting the
    // number of a transaction already answered.
    emit engine.trendNotice(p.lastTx(), QStringLiteral("Cut short"));
    QCOMPARE(p.widget.notice(), QStringLiteral("Cut short"));
}

void TstPlotterWidget::linesMadeWithTheAnswerAreTakenOverWhole_data()
{
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<QList<TagLog>>("samples");
    QList<TagLog> steady;
    QList<TagLog> outage;
    // Samples are one second apart. For the second tag the times jump in the middle: index 999 is
    // at 1999 s and index 1000 at 2500 s, so its line gets a break, while the first tag's line has
    // none.
    for (int i = 0; i < 2000; ++i) {
        steady << sample(1, std::sin(i * 0.01) * 40, 1000000 + qint64(i) * 1000);
        outage << sample(2, i, 1000000 + qint64(i < 1000 ? i : i + 500) * 1000);
    }
    QTest::newRow("two tags, one with an outage") << QList<int>{1, 2} << steady + outage;
    // The times 9, 2, 4 and 1 s have to be sorted on the way, and NaN and infinity have to arrive
    // with their own times, just as in the reference graph.
    QTest::newRow("unsorted times, values without number")
        << QList<int>{3}
        << QList<TagLog>{sample(3, 5.0, 9000), sample(3, qQNaN(), 2000), sample(3, qInf(), 4000),
                         sample(3, -2.0, 1000)};
    // Tag 4 is requested but has no samples, which leads to the branch below where the clock
    // decides the end of the range.
    QTest::newRow("a tag the answer does not name") << QList<int>{1, 4} << steady;
}

// The report engine makes each tag's line where it decodes the answer: the plot takes the
// points over, no copy, and ends as the one-step fill of the same samples.
void TstPlotterWidget::linesMadeWithTheAnswerAreTakenOverWhole()
{
    QFETCH(QList<int>, tags);
    QFETCH(QList<TagLog>, samples);
    // The same query and samples take two paths: here as a plain list, and below as ready traces
    // sent by the engine. Both widgets must end in the same state.
    Answered whole(tags, 0, 10000000000LL);
    whole.answer(samples);

    Answered taken(tags, 0, 10000000000LL);
    TraceEngine engine;
    taken.widget.setReportEngine(&engine);
    // The test keeps its own copy of the traces, so that the address of the points can be compared
    // after the widget has taken them over.
    const PlotTraces traces = tracesOf(samples);
    emit engine.trendTracesReady(taken.lastTx(), traces);

    QCOMPARE(taken.widget.plot()->graphCount(), whole.widget.plot()->graphCount());
    // Owns the reference graphs, which therefore live until the end of the test.
    QCustomPlot plain;
    for (int tag : qAsConst(tags)) {
        QCPGraph *graph = taken.widget.getGraphOfTag(tag);
        QVERIFY(graph);
        // The one-step fill: the tag's times and values given to the graph as they come.
        QCPGraph *reference = plain.addGraph();
        const auto xy = PlotterWidget::logsToXY(samples, tag);
        // The last argument tells the library that the keys are already in order. Passing true for
        // unsorted times would leave the points out of order, so it is worked out for each tag.
        reference->setData(xy.first, xy.second, std::is_sorted(xy.first.cbegin(), xy.first.cend()));
        // The same address proves that the points were shared and not copied. A tag without a
        // trace has nothing to share.
        if (traces.contains(tag))
            QCOMPARE(graph->data().data(), traces.value(tag).points.data());
        QCOMPARE(graph->data()->size(), reference->data()->size());
        for (int i = 0; i < graph->data()->size(); ++i) {
            const QCPGraphData a = *graph->data()->at(i);
            const QCPGraphData b = *reference->data()->at(i);
            QCOMPARE(a.key, b.key);
            // NaN is not equal to itself, so two NaN values are accepted as a match separately.
            QVERIFY(a.value == b.value || (std::isnan(a.value) && std::isnan(b.value)));
        }
    }
    QCOMPARE(taken.xRange().lower, whole.xRange().lower);
    QCOMPARE(taken.widget.loadedRange().first, whole.widget.loadedRange().first);
    const bool allNamed =
        std::all_of(tags.cbegin(), tags.cend(), [&traces](int tag) { return traces.contains(tag); });
    // When each tag has samples, the upper end comes from them and both widgets agree exactly.
    // Otherwise each widget read the clock for itself, and the readings may lie a second apart.
    if (allNamed) {
        QCOMPARE(taken.xRange().upper, whole.xRange().upper);
        QCOMPARE(taken.widget.loadedRange().second, whole.widget.loadedRange().second);
    } else {
        // A tag without samples ends the loaded range at the time it was plotted.
        const double now = double(ServerClock::instance().nowMs() / 1000);
        // The first widget was answered earlier, so its reading cannot be later than this one's,
        // and neither can lie after the present.
        QVERIFY(taken.xRange().upper >= whole.xRange().upper && taken.xRange().upper <= now);
        QCOMPARE(taken.widget.loadedRange().second, taken.xRange().upper);
    }
    QCOMPARE(taken.yRange(), whole.yRange());
    QCOMPARE(taken.widget.getMinVal(), whole.widget.getMinVal());
    QCOMPARE(taken.widget.getMaxVal(), whole.widget.getMaxVal());
}

void TstPlotterWidget::outagesBreakTheLine_data()
{
    QTest::addColumn<QList<qint64>>("seconds");
    QTest::addColumn<QList<int>>("gapsAfter"); // indexes of the samples a gap follows
    QTest::newRow("steady") << QList<qint64>{0, 1, 2, 3, 4, 5} << QList<int>{};
    // From 3 s to 60 s is 57 s against a usual step of 1 s, so a gap follows the sample at index
    // 3.
    QTest::newRow("one outage") << QList<qint64>{0, 1, 2, 3, 60, 61, 62} << QList<int>{3};
    QTest::newRow("two outages") << QList<qint64>{0, 1, 2, 40, 41, 42, 43, 100} << QList<int>{2, 6};
    // Slow logging is no outage: the usual interval sets the measure.
    QTest::newRow("every minute") << QList<qint64>{0, 60, 120, 180, 240} << QList<int>{};
    // 3600 s are missing against a usual 60 s. The 60 s steps around them stay joined, although
    // they are longer than the 57 s that broke the line above.
    QTest::newRow("every minute, one hour missing") << QList<qint64>{0, 60, 120, 3720, 3780} << QList<int>{2};
    // Short pauses stay joined however fast the logging.
    QTest::newRow("fast, a pause of 8 s") << QList<qint64>{0, 1, 2, 3, 11, 12} << QList<int>{};
    // A single interval has no usual one to be measured against, so even 5000 s stay joined.
    QTest::newRow("two samples") << QList<qint64>{0, 5000} << QList<int>{};
}

void TstPlotterWidget::outagesBreakTheLine()
{
    QFETCH(QList<qint64>, seconds);
    QFETCH(QList<int>, gapsAfter);
    QList<TagLog> samples;
    for (qint64 t : seconds)
        samples.append(sample(4, double(t), t * 1000));
    const auto xy = PlotterWidget::logsToXY(samples, 4);
    // Each gap adds one point of its own, with NaN as its value, which makes the library interrupt
    // the line. In the row with one outage, 7 samples become 8 points.
    QCOMPARE(xy.first.size(), seconds.size() + gapsAfter.size());
    // Walks the points while i walks the samples; the two move one further apart at each gap.
    int at = 0;
    for (int i = 0; i < seconds.size(); ++i) {
        QCOMPARE(xy.first.at(at), double(seconds.at(i)));
        QCOMPARE(xy.second.at(at), double(seconds.at(i)));
        ++at;
        if (gapsAfter.contains(i)) {
            QVERIFY(std::isnan(xy.second.at(at)));
            QVERIFY(xy.first.at(at) > seconds.at(i) && xy.first.at(at) < seconds.at(i + 1));
            ++at;
        }
    }
}

// A trend of weeks: one sample a minute, far more samples than pixel columns.
constexpr qint64 DenseStartMs = 1700000000000LL;
// Close to 14 days of minutes. On a widget 800 pixels wide, that is at least 25 samples to a pixel
// column on average.
constexpr int DenseSamples = 20000;

// valueAt is given the sample's index, not its time. The number of samples stays the same with
// outages, and the trend only grows longer: with the default of 10, the sample after an outage
// comes 11 minutes later instead of one.
QList<TagLog> denseSamples(const std::function<double(int)> &valueAt, const QList<int> &outageAfter = {},
                           int outageSamples = 10)
{
    QList<TagLog> samples;
    qint64 at = DenseStartMs;
    for (int i = 0; i < DenseSamples; ++i) {
        samples.append(sample(4, valueAt(i), at));
        at += 60000;
        if (outageAfter.contains(i))
            at += qint64(outageSamples) * 60000;
    }
    return samples;
}

// Whether the rendered plot shows the pen's dark grey within `radius` pixels of (x, y).
bool inked(const QImage &image, int x, int y, int radius)
{
    for (int dx = -radius; dx <= radius; ++dx) {
        for (int dy = -radius; dy <= radius; ++dy) {
            // Positions off the image are skipped, so a point lying wholly outside counts as
            // blank.
            if (!image.rect().contains(x + dx, y + dy))
                continue;
            const QColor c = image.pixelColor(x + dx, y + dy);
            // All three channels have to be dark: pure red, 255, 0, 0, does not count, and neither
            // does a pale grid line.
            if (c.red() < 140 && c.green() < 140 && c.blue() < 140)
                return true;
        }
    }
    return false;
}

// Far more samples than columns: each column still shows its extremes, an
// outage still breaks the line, however the samples fall into the columns.
void TstPlotterWidget::denseTrendShowsWhatEachColumnHolds_data()
{
    QTest::addColumn<QList<TagLog>>("samples");
    QTest::addColumn<QList<QPointF>>("inkedAt"); // (seconds, value) the picture must show
    QTest::addColumn<QList<QPointF>>("blankAt"); // (seconds, value) it must leave blank
    // Gives whole seconds, the unit of the plot's keys, so the points can be turned into pixels
    // directly.
    const auto when = [](const QList<TagLog> &s, int i) {
        return double(s.at(i).time / 1000);
    };

    // Only index 12345 is at 90. The spot at 90 above index 6000 must be blank, so a picture that
    // is dark everywhere would not pass.
    const QList<TagLog> spike = denseSamples([](int i) { return i == 12345 ? 90.0 : 10.0; });
    QTest::newRow("a spike one sample wide")
        << spike << QList<QPointF>{{when(spike, 12345), 90.0}} << QList<QPointF>{{when(spike, 6000), 90.0}};

    // Ten-minute outages, each a step from 10 to 90 or back, spread over the
    // columns at all phases: no line bridges one.
    QList<int> steps;
    // Gives the indexes 1000, 2777 and so on up to 16993, which leaves samples on both sides of
    // each outage.
    for (int k = 0; k < 10; ++k)
        steps.append(1000 + 1777 * k);
    const QList<TagLog> stepped = denseSamples(
        [&steps](int i) {
            // Counts the steps already behind this sample; an odd count means the upper level.
            // Index 1000 is still at 10, index 1001 is at 90, and index 2778 is back at 10.
            int crossed = 0;
            for (int after : steps)
                crossed += i > after ? 1 : 0;
            return crossed % 2 ? 90.0 : 10.0;
        },
        steps);
    QList<QPointF> blank;
    QList<QPointF> ink;
    for (int after : steps) {
        // Half way through the outage and half way between 10 and 90 is just where a line joining
        // the two samples would pass. The samples on either side must show ink at their own
        // values.
        blank.append({(when(stepped, after) + when(stepped, after + 1)) / 2, 50.0});
        ink.append({when(stepped, after), stepped.at(after).value});
        ink.append({when(stepped, after + 1), stepped.at(after + 1).value});
    }
    QTest::newRow("short outages across a step") << stepped << ink << blank;

    // Two days without samples: their columns stay empty.
    const QList<TagLog> longOutage = denseSamples([](int) { return 50.0; }, {9000}, 2880);
    const double from = when(longOutage, 9000);
    const double to = when(longOutage, 9001);
    QList<QPointF> empty;
    // Nine points at tenths of the outage. Its two ends are left out because the samples there are
    // drawn.
    for (int k = 1; k < 10; ++k)
        empty.append({from + (to - from) * k / 10, 50.0});
    QTest::newRow("a long outage") << longOutage << QList<QPointF>{{from, 50.0}, {to, 50.0}} << empty;
}

void TstPlotterWidget::denseTrendShowsWhatEachColumnHolds()
{
    QFETCH(QList<TagLog>, samples);
    QFETCH(QList<QPointF>, inkedAt);
    QFETCH(QList<QPointF>, blankAt);
    Answered a({4}, samples.constFirst().time, samples.constLast().time);
    QVERIFY(a.showOnScreen());
    a.answer(samples);
    QCustomPlot *plot = a.widget.plot();
    // Set after the answer, since an answer may move the value axis, and before the replot that
    // lays the graph out for it.
    plot->yAxis->setRange(0, 100);
    plot->replot();
    // Guards the premise of the test: with fewer points than this, the columns would not be
    // crowded.
    QVERIFY(plot->graph(0)->dataCount() > 10 * plot->axisRect()->width());
    const QImage image = plot->grab().toImage();
    const auto pixel = [plot](const QPointF &point) {
        return QPoint(int(plot->xAxis->coordToPixel(point.x())), int(plot->yAxis->coordToPixel(point.y())));
    };
    for (const QPointF &point : inkedAt) {
        // Pixel positions are cut to whole numbers, so ink is accepted up to 2 pixels away. The
        // blank spots below are searched only 1 pixel around, to keep clear of lines that are
        // rightly drawn nearby.
        const QPoint at = pixel(point);
        QVERIFY2(inked(image, at.x(), at.y(), 2),
                 qPrintable(QStringLiteral("nothing drawn at %1, %2").arg(point.x()).arg(point.y())));
    }
    for (const QPointF &point : blankAt) {
        const QPoint at = pixel(point);
        QVERIFY2(!inked(image, at.x(), at.y(), 1),
                 qPrintable(QStringLiteral("a line at %1, %2").arg(point.x()).arg(point.y())));
    }
}

// A counter near 4e9 on a fixed axis of [0, 100] lies billions of pixels off
// the plot: the screen, an image and a PDF are drawn all the same.
void TstPlotterWidget::denseTrendFarOutsideTheValueAxis()
{
    // Values run from 4e9 to 4e9 + 6000. On an axis 100 high, that is about 4e7 times the height
    // of the plot area, more than a 32-bit pixel position can hold.
    const QList<TagLog> samples = denseSamples([](int i) { return 4e9 + (i % 7) * 1000.0; });
    Answered a({4}, samples.constFirst().time, samples.constLast().time);
    QVERIFY(a.showOnScreen());
    // Control type 0 holds the fixed limits through the answer, so the axis needs no setRange
    // afterwards, unlike in the other dense tests.
    a.widget.setValueAxisLimits(0, 100);
    a.widget.setVxControlType(ValAxisControl(0));
    a.answer(samples);
    QCustomPlot *plot = a.widget.plot();
    QCOMPARE(plot->yAxis->range(), QCPRange(0, 100));
    plot->replot();
    const QImage image = plot->grab().toImage();
    const int y = plot->axisRect()->center().y();
    // The line lies far above the plot, so the middle must stay blank. A position that overflowed
    // could bring it back into the picture.
    QVERIFY(!inked(image, plot->axisRect()->center().x(), y, 2));
    QVERIFY(!plot->toPixmap(400, 200).isNull());
    QTemporaryDir dir;
    QVERIFY(a.widget.savePlotTo(dir.filePath(QStringLiteral("far.pdf"))));
}

// A dense solid line is laid as bars of the pen's colour alone, on screen and in
// images alike; step lines and dashed pens get the library's strokes.
void TstPlotterWidget::denseTrendBarsForSolidLines_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<int>("lineStyle");
    QTest::addColumn<int>("penStyle");
    QTest::addColumn<bool>("bars");
    QTest::newRow("screen, solid line") << false << int(QCPGraph::lsLine) << int(Qt::SolidLine) << true;
    QTest::newRow("image, solid line") << true << int(QCPGraph::lsLine) << int(Qt::SolidLine) << true;
    QTest::newRow("screen, steps") << false << int(QCPGraph::lsStepLeft) << int(Qt::SolidLine) << false;
    QTest::newRow("screen, dashed pen") << false << int(QCPGraph::lsLine) << int(Qt::DashLine) << false;
}

void TstPlotterWidget::denseTrendBarsForSolidLines()
{
    QFETCH(bool, image);
    QFETCH(int, lineStyle);
    QFETCH(int, penStyle);
    QFETCH(bool, bars);
    // A fixed start makes each run draw the same picture. The unsigned arithmetic wraps by
    // definition, and noise >> 8 divided by 2 to the 24th lies from 0 to just under 1, so the
    // values stay between 10 and 90 and inside the axis.
    quint32 noise = 12345;
    const QList<TagLog> samples = denseSamples([&noise](int i) {
        noise = noise * 1664525u + 1013904223u;
        return 50.0 + 30.0 * std::sin(i * 0.001) + (noise >> 8) / double(1 << 24) * 20.0 - 10.0;
    });
    Answered a({4}, samples.constFirst().time, samples.constLast().time);
    QVERIFY(a.showOnScreen());
    a.answer(samples);
    QCustomPlot *plot = a.widget.plot();
    plot->yAxis->setRange(0, 100);
    QCPGraph *graph = plot->graph(0);
    graph->setLineStyle(QCPGraph::LineStyle(lineStyle));
    graph->setScatterStyle(QCPScatterStyle::ssNone); // the line alone
    // pen() returns a copy, so the changed pen has to be set back on the graph to take effect.
    QPen pen = graph->pen();
    pen.setStyle(Qt::PenStyle(penStyle));
    graph->setPen(pen);
    plot->replot();
    const QImage picture = image ? plot->toPixmap().toImage() : plot->grab().toImage();
    // The middle of the stretch: the shades of the pen's colour it holds, the
    // background and grid aside.
    const QRect area = plot->axisRect()->rect();
    QSet<QRgb> shades;
    // Only the middle third is read, without the top and bottom rows, which keeps the frame and
    // the ends of the line out of the count.
    for (int x = area.left() + area.width() / 3; x < area.left() + 2 * area.width() / 3; ++x) {
        for (int y = area.top() + 1; y < area.bottom(); ++y)
            shades.insert(picture.pixel(x, y));
    }
    // Bars of one colour leave few shades, while strokes with smoothed edges blend into many. The
    // room between 6 and 12 keeps the two cases clearly apart.
    if (bars)
        QVERIFY2(shades.size() <= 6, qPrintable(QString::number(shades.size())));
    else
        QVERIFY2(shades.size() > 12, qPrintable(QString::number(shades.size())));
}

// Every sample of a new graph carries its disc of size 6, also where hundreds
// crowd a pixel column: a flat stretch shows a band as high as a disc (8 pixels
// with the pen) on screen, in images and where the library draws the graph
// itself (a PDF, drawn as vectors), not the 2-pixel line alone.
void TstPlotterWidget::denseTrendMarkersOnEverySample_data()
{
    QTest::addColumn<QString>("drawnOn");
    QTest::newRow("screen") << QStringLiteral("screen");
    QTest::newRow("image") << QStringLiteral("image");
    QTest::newRow("vectors") << QStringLiteral("vectors");
}

void TstPlotterWidget::denseTrendMarkersOnEverySample()
{
    QFETCH(QString, drawnOn);
    const QList<TagLog> samples = denseSamples([](int) { return 50.0; });
    Answered a({4}, samples.constFirst().time, samples.constLast().time);
    QVERIFY(a.showOnScreen());
    a.answer(samples);
    QCustomPlot *plot = a.widget.plot();
    plot->yAxis->setRange(0, 100);
    plot->replot();
    QVERIFY(plot->graph(0)->dataCount() > 10 * plot->axisRect()->width());
    QImage picture;
    if (drawnOn == QLatin1String("screen")) {
        picture = plot->grab().toImage();
    } else if (drawnOn == QLatin1String("image")) {
        picture = plot->toPixmap().toImage();
    } else {
        // As the plot is drawn into a PDF, onto pixels here to be looked at.
        picture = QImage(plot->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so without the fill the rows counted below could be
        // anything.
        picture.fill(Qt::white);
        QCPPainter painter(&picture);
        // Each setMode call switches one flag on and leaves the others alone, so both modes are
        // active while painting.
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        plot->toPainter(&painter, plot->width(), plot->height());
    }
    const QRgb firstPen = QColor(QString::fromLatin1(PlotterWidget::Palette[0])).rgb();
    const int y = qRound(plot->yAxis->coordToPixel(50.0));
    const QRect area = plot->axisRect()->rect();
    for (int x = area.left() + area.width() / 3; x < area.left() + 2 * area.width() / 3; x += 5) {
        // Five rows are well over the 2 of a bare line and under the 8 of a full band, which
        // leaves room for edge rows blended with the background.
        const int rows = tvtest::solidRows(picture, x, y, firstPen);
        QVERIFY2(rows >= 5, qPrintable(QStringLiteral("%1 rows at x %2").arg(rows).arg(x)));
    }
}

// Drawn into one picture with the plot's other graphs, a graph's markers stand
// where the library's own graph puts them, to the pixel.
void TstPlotterWidget::markersWhereTheLibraryPutsThem()
{
    QList<TagLog> samples;
    // Forty samples on a plot 800 pixels wide leave most markers room of their own, and 50 plus or
    // minus 37 keeps them inside the axis of 0 to 100.
    for (int i = 0; i < 40; ++i)
        samples.append(sample(4, 50.0 + 37.0 * std::sin(i * 0.7), DenseStartMs + i * 61700));
    Answered a({4}, samples.constFirst().time, samples.constLast().time);
    QVERIFY(a.showOnScreen());
    a.answer(samples);
    QCustomPlot *plot = a.widget.plot();
    plot->yAxis->setRange(0, 100);
    QCPGraph *ours = plot->graph(0);
    ours->setLineStyle(QCPGraph::lsNone);
    // A plain library graph on the same axes, which the plot owns like its others. It shares the
    // points, pen and markers, so only the way of drawing can make a difference.
    auto *library = new QCPGraph(plot->xAxis, plot->yAxis);
    library->setData(ours->data());
    library->setPen(ours->pen());
    library->setLineStyle(QCPGraph::lsNone);
    library->setScatterStyle(ours->scatterStyle());
    // Shows exactly one of the two graphs at a time. The replot is needed because changing the
    // visibility does not redraw the plot by itself.
    const auto pictureOf = [plot](QCPGraph *shown, QCPGraph *hidden, bool image) {
        shown->setVisible(true);
        hidden->setVisible(false);
        plot->replot();
        return image ? plot->toPixmap().toImage() : plot->grab().toImage();
    };
    for (bool image : {false, true}) {
        const QImage expected = pictureOf(library, ours, image);
        const QImage drawn = pictureOf(ours, library, image);
        QCOMPARE(drawn, expected);
    }

    // Their lines, from one sample to the next, cover about the same pixels.
    ours->setLineStyle(QCPGraph::lsLine);
    library->setLineStyle(QCPGraph::lsLine);
    // Collects the positions darker than a grey of 160, so that two pictures can be compared as
    // sets, whatever the exact shade of their edges.
    const auto covered = [plot](const QImage &picture) {
        QSet<QPair<int, int>> pixels;
        const QRect area = plot->axisRect()->rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(picture.pixel(x, y)) < 160)
                    pixels.insert({x, y});
        return pixels;
    };
    const QSet<QPair<int, int>> expected = covered(pictureOf(library, ours, false));
    const QSet<QPair<int, int>> drawn = covered(pictureOf(ours, library, false));
    const int apart = (expected - drawn).size() + (drawn - expected).size();
    // Pixels found in only one of the pictures, counted from both sides, must stay under a tenth
    // of the library's. Multiplying instead of dividing avoids rounding, and an empty reference
    // picture fails the check instead of passing it.
    QVERIFY2(apart * 10 < expected.size(),
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(apart).arg(expected.size())));
}

// Graphs are drawn in their order, whichever of them the library draws itself
// (here a dashed one) and whichever are hidden.
void TstPlotterWidget::graphsKeepTheirOrderOnThePicture()
{
    QList<TagLog> samples;
    // The four tags have the same value at the same times, so their lines lie exactly on each
    // other and the colour that shows tells which was drawn last.
    for (int tag : {1, 2, 3, 4})
        for (int i = 0; i < 3000; ++i)
            samples.append(sample(tag, 50.0, DenseStartMs + i * 60000));
    Answered a({1, 2, 3, 4}, samples.constFirst().time, samples.constLast().time);
    QVERIFY(a.showOnScreen());
    a.answer(samples);
    QCustomPlot *plot = a.widget.plot();
    plot->yAxis->setRange(0, 100);
    const QList<QColor> colors{Qt::red, Qt::green, QColor(255, 0, 255), Qt::blue};
    for (int i = 0; i < 4; ++i) {
        QCPGraph *graph = plot->graph(i);
        graph->setScatterStyle(QCPScatterStyle::ssNone);
        // Six pixels wide, so the row read below lies inside the line and away from its smoothed
        // edges; the checks expect exactly one colour there.
        QPen pen(colors.at(i), 6);
        if (i == 1)
            pen.setStyle(Qt::DashLine);
        graph->setPen(pen);
    }
    // The colours the line shows along its middle row.
    const auto shown = [&] {
        plot->replot();
        const QRect area = plot->axisRect()->rect();
        const QImage picture = plot->grab().toImage();
        const int y = qRound(plot->yAxis->coordToPixel(50.0));
        QSet<QRgb> seen;
        // Ten pixels are left out at either side, so the frame and the ends of the lines add no
        // colours.
        for (int x = area.left() + 10; x < area.right() - 10; ++x)
            seen.insert(picture.pixel(x, y));
        return seen;
    };
    QCOMPARE(shown(), QSet<QRgb>{QColor(Qt::blue).rgb()});
    plot->graph(3)->setVisible(false);
    QCOMPARE(shown(), QSet<QRgb>{QColor(255, 0, 255).rgb()});
    plot->graph(2)->setVisible(false);
    // The dashed line over the first one: green dashes, red between them.
    const QSet<QRgb> dashes = shown();
    QVERIFY(dashes.contains(QColor(Qt::green).rgb()));
    QVERIFY(dashes.contains(QColor(Qt::red).rgb()));
    // Shown again, the graph returns to its old place above the dashed one.
    plot->graph(2)->setVisible(true);
    QCOMPARE(shown(), QSet<QRgb>{QColor(255, 0, 255).rgb()});
}

// The picture leaves samples out; the value under the pointer is still the true sample's.
void TstPlotterWidget::denseTrendTooltipReadsTheSamples()
{
    // Each value names its sample: a tooltip reading 6000.5 can only come from index 6000.
    const QList<TagLog> samples = denseSamples([](int i) { return i + 0.5; });
    Answered a({4}, samples.constFirst().time, samples.constLast().time);
    QVERIFY(a.showOnScreen());
    a.answer(samples);
    QCustomPlot *plot = a.widget.plot();
    plot->replot();
    for (int x : {plot->axisRect()->left() + 37, plot->axisRect()->center().x() + 3,
                  plot->axisRect()->right() - 11}) {
        // A pointer 125 s after the start gives ceil(2.08) - 1 = 2, the sample at 120 s. Exactly
        // at 120 s it gives 1, since the sample has to lie before the pointer.
        const double seconds = plot->xAxis->pixelToCoord(x);
        // The last sample before the pointer's time.
        const int index = int(std::ceil((seconds - DenseStartMs / 1000) / 60.0)) - 1;
        QMouseEvent move(QEvent::MouseMove, QPoint(x, plot->height() / 2), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers the move before it returns, so the tooltip and the cursor line can be
        // read straight away.
        QCoreApplication::sendEvent(plot, &move);
        QVERIFY(QToolTip::isVisible());
        const QString tip = QToolTip::text();
        QVERIFY2(tip.contains(QStringLiteral("bold;\">%1</span>").arg(index + 0.5)), qPrintable(tip));
        QCOMPARE(a.widget.canvas()->cursorLine()->start->coords().x(), double(samples.at(index).time / 1000));
        QToolTip::hideText();
    }
}

// However many pens, the legend lies outside the plot area, so the newest
// values at its right edge stay in sight; it takes columns as the width allows.
void TstPlotterWidget::legendOfManyPensLeavesThePlotAreaFree()
{
    QList<int> tags;
    for (int tag = 1; tag <= 32; ++tag)
        tags.append(tag);
    Answered p(tags, 0, 10000000);
    p.widget.resize(1200, 700);
    p.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.widget));
    QList<TagLog> samples;
    for (int tag : tags)
        samples.append(sample(tag, tag, 1000000));
    p.answer(samples);
    QCustomPlot *plot = p.widget.plot();
    plot->replot();
    QCOMPARE(plot->graphCount(), 32);
    QVERIFY(plot->legend->visible());
    // The outer rectangle includes the legend's margins, so these too have to stay off the plot
    // area.
    const QRect legend = plot->legend->outerRect();
    const QRect area = plot->axisRect()->rect();
    QVERIFY(!legend.isEmpty());
    QVERIFY2(!legend.intersects(area), "the legend covers no data");
    QVERIFY2(legend.height() < area.height(), "the legend takes columns, not a column of 32 rows");

    // Hidden, it gives its room back to the plot area.
    plot->legend->setVisible(false);
    // The replot works the layout out again. The height in area is a copy taken while the legend
    // was visible, so the two can be compared.
    plot->replot();
    QVERIFY(plot->axisRect()->rect().height() > area.height());
}

void TstPlotterWidget::legendTextKeepsItsHeight_data()
{
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<int>("height");
    QTest::newRow("page chart") << 10 << 240;
    QTest::newRow("large font") << 20 << 240;
    QTest::newRow("short chart") << 10 << 120;
    QTest::newRow("short chart, large font") << 20 << 120;
}

// Each entry's text has its whole line height inside the entry, clear of the
// legend's frame, however the plot area's height runs short.
void TstPlotterWidget::legendTextKeepsItsHeight()
{
    QFETCH(int, fontPixels);
    QFETCH(int, height);
    Answered p({1, 2}, 0, 10000000);
    p.widget.setLegendFontSize(fontPixels);
    p.widget.resize(540, height);
    p.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.widget));
    p.answer({sample(1, 1, 1000000), sample(2, 2, 1000000)});
    QCustomPlot *plot = p.widget.plot();
    plot->replot();
    QCPLegend *legend = plot->legend;
    QCOMPARE(legend->itemCount(), 2);
    for (int i = 0; i < legend->itemCount(); ++i) {
        QCPAbstractLegendItem *entry = legend->item(i);
        const QRect text = entry->rect();
        // rect() leaves out the entry's margins, so the line height has to fit into what remains
        // for the text itself.
        QVERIFY2(text.height() >= QFontMetrics(entry->font()).height(), "the text line fits");
        QVERIFY2(text.top() > legend->rect().top(), "clear of the top of the frame");
        QVERIFY2(text.bottom() < legend->rect().bottom(), "clear of the bottom of the frame");
    }
}

void TstPlotterWidget::queryWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("timeValue");
    QTest::addColumn<qint64>("endBeforeNow");
    QTest::addColumn<qint64>("span");

    QTest::newRow("last hour") << 0 << qint64(3600000) << qint64(0) << qint64(3600000);
    // Here the time value sets how long ago the window ends, one day, and the window reaches back
    // 30000000000 ms from there, a little over 347 days. In the row above, the time value is the
    // window's length and its end is now.
    QTest::newRow("older than a day") << 1 << qint64(86400000) << qint64(86400000) << qint64(30000000000);
}

void TstPlotterWidget::queryWindow()
{
    QFETCH(int, kind);
    QFETCH(qint64, timeValue);
    QFETCH(qint64, endBeforeNow);
    QFETCH(qint64, span);

    PlotterWidget widget;
    widget.initWidget(CHART_LINE);
    QSignalSpy requests(&widget, &PlotterWidget::requestTrendDataFromServer);
    // The start of 1 and the end of 2 must not survive: for these kinds the widget has to replace
    // them with times worked out from the clock.
    ReportQueryData query = queryFor({1}, 1, 2);
    query.timeinterval.intervaltip = kind;
    query.timeinterval.timeValue = timeValue;
    // The widget reads the clock between this reading and the one after initPlot, so its end time
    // must fall between the two, less the distance given by the row.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    widget.initPlot(query);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    QCOMPARE(requests.size(), 1);
    const ReportQueryData sent = requests.last().at(1).value<ReportQueryData>();
    QVERIFY(sent.timeinterval.endTime >= before - endBeforeNow &&
            sent.timeinterval.endTime <= after - endBeforeNow);
    QCOMPARE(sent.timeinterval.endTime - sent.timeinterval.startTime, span);
    // The active query holds the window that was worked out, not the one passed in, and the time
    // axis already shows it before an answer arrives.
    QCOMPARE(widget.activeQuery().timeinterval.startTime, sent.timeinterval.startTime);
    QCOMPARE(widget.plot()->xAxis->range().upper, double(sent.timeinterval.endTime / 1000));
}

void TstPlotterWidget::movedRange_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<bool>("asks");

    // Loaded range after the answer below: [1000, 2000].
    QTest::newRow("inside, at least half the loaded span") << 1200.0 << 1700.0 << false;
    QTest::newRow("the loaded range itself") << 1000.0 << 2000.0 << false;
    // 200 s is less than half of the loaded 1000 s, so new data is requested. The 500 s of the
    // first row are just enough to go without.
    QTest::newRow("narrower than half the loaded span") << 1200.0 << 1400.0 << true;
    QTest::newRow("zoomed out past the loaded range") << 500.0 << 2500.0 << true;
    QTest::newRow("moved past the end") << 1600.0 << 2100.0 << true;
}

void TstPlotterWidget::movedRange()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(bool, asks);

    Answered p({1}, 900000, 2100000);
    p.answer({sample(1, 1.0, 1000000), sample(1, 2.0, 2000000)});
    // The canvas only reports the range; the widget decides whether to send a request. One request
    // is already recorded from the constructor, hence 2 or 1 below.
    emit p.widget.canvas()->requestRangeData(lower, upper);
    QCOMPARE(p.requests.size(), asks ? 2 : 1);
    // The window is remembered even when the loaded data covers it and nothing is sent.
    QCOMPARE(p.widget.requestedWindow(), qMakePair(lower, upper));
    if (!asks)
        return;
    const ReportQueryData sent = p.requests.last().at(1).value<ReportQueryData>();
    QCOMPARE(sent.timeinterval.startTime, qint64(lower * 1000));
    QCOMPARE(sent.timeinterval.endTime, qint64(upper * 1000));
    // The answer to a moved range leaves the view where the operator put it.
    p.widget.plot()->xAxis->setRange(lower + 1, upper + 1);
    p.answer({sample(1, 1.0, 1000000)});
    // The shift by one second tells a view left alone from one set back to the requested range.
    QCOMPARE(p.xRange(), QCPRange(lower + 1, upper + 1));
}

void TstPlotterWidget::comparisonPlotKeepsRequestedWindow()
{
    Answered p({1}, 900000, 2100000);
    // With this behaviour the answer to a moved range sets the view to the requested window, where
    // movedRange expects the view to be left alone.
    p.widget.setBehave(PLOT_BEHAVE_COMPARISON);
    p.answer({sample(1, 1.0, 1000000), sample(1, 2.0, 2000000)});
    // Emitting the signal does not move the axis by itself, so a view of 500 to 2500 afterwards is
    // the widget's doing. The range goes past the loaded one on both sides, so a second request is
    // due and the next answer belongs to it.
    emit p.widget.canvas()->requestRangeData(500.0, 2500.0);
    p.answer({sample(1, 1.0, 1000000)});
    QCOMPARE(p.xRange(), QCPRange(500, 2500));
}

void TstPlotterWidget::valueAxisModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("axisLower");
    QTest::addColumn<double>("axisUpper");

    // The dynamic axis adds a tenth of the tracked span at each end: 10 to 20 gives 9 and 21. In
    // the next row the maximum counts as 0, so the span is 20, the margin 2 and the axis runs from
    // -22 to 2.
    QTest::newRow("dynamic, positive values") << 1 << 10.0 << 20.0 << 9.0 << 21.0;
    QTest::newRow("dynamic, negative values, maximum from 0") << 1 << -20.0 << -10.0 << -22.0 << 2.0;
    // The samples have no say here, and the test sets no limits of its own, so -20 and 120 come
    // from the widget's starting state.
    QTest::newRow("fixed limits") << 0 << 10.0 << 20.0 << -20.0 << 120.0;
    QTest::newRow("left to the user") << 2 << 10.0 << 20.0 << 3.0 << 4.0;
    // NaN stands for "no samples": the dynamic axis is left alone, never inverted.
    QTest::newRow("dynamic, no values") << 1 << qQNaN() << qQNaN() << 3.0 << 4.0;
}

void TstPlotterWidget::valueAxisModes()
{
    QFETCH(int, mode);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, axisLower);
    QFETCH(double, axisUpper);

    Answered p({1, 2}, 0, 10000000);
    p.widget.plot()->yAxis->setRange(3, 4);
    p.widget.setVxControlType(ValAxisControl(mode));
    // Setting the control type may already move the axis, so it is put back to 3 to 4. What is
    // read at the end is then the effect of the answer alone.
    p.widget.plot()->yAxis->setRange(3, 4);
    if (qIsNaN(low))
        p.answer({});
    else
        p.answer({sample(1, low, 1000), sample(2, high, 2000), sample(2, high, 3000)});
    if (!qIsNaN(low)) {
        QCOMPARE(p.widget.getMinVal(), low);
        // After initPlot the tracked maximum does not fall below 0, so samples of -20 and -10 read
        // back as -20 and 0.
        QCOMPARE(p.widget.getMaxVal(), qMax(0.0, high));
    }
    QCOMPARE(p.yRange().lower, axisLower);
    QCOMPARE(p.yRange().upper, axisUpper);
}

// Calls plotTrendData directly on a widget without a query, to tell three cases apart: an empty
// list, a value that is not finite, and samples that belong to another tag.
void TstPlotterWidget::samplesOfOtherTagsAndEmptyAnswers()
{
    PlotterWidget widget;
    // Given a null pointer, plotTrendData makes a graph and hands it back through this argument;
    // given a graph, it uses that one again.
    QCPGraph *graph = nullptr;
    LinePaintProperties properties;
    properties.lineStyle = 77; // out of range in a page file
    properties.fill = true;

    // No samples at all: one NaN point at the current time.
    const double now = double(QDateTime::currentMSecsSinceEpoch() / 1000);
    auto span = widget.plotTrendData(3, {}, graph, properties);
    QVERIFY(graph);
    // The test's own reading was taken first and cut to whole seconds, so the widget's cannot be
    // smaller.
    QVERIFY(span.first >= now);
    QCOMPARE(span.second, span.first);
    QCOMPARE(graph->dataCount(), 1);
    QVERIFY(qIsNaN(graph->data()->at(0)->value));
    QCOMPARE(graph->lineStyle(), QCPGraph::lsLine);
    QCOMPARE(graph->brush().color().alpha(), 130);
    // No value: the trackers keep their start values and hold no range.
    QCOMPARE(widget.getMinVal(), PlotterWidget::TrackerStart);
    QCOMPARE(widget.getMaxVal(), -PlotterWidget::TrackerStart);
    QVERIFY(!widget.hasTrackedValues());
    // An infinite value never reaches the trackers either.
    QCPGraph *other = nullptr;
    // Infinity is left out, so the one finite sample gives both the minimum and the maximum.
    widget.plotTrendData(8, {sample(8, qInf(), 1000), sample(8, 5.0, 2000)}, other, properties);
    QCOMPARE(widget.getMinVal(), 5.0);
    QCOMPARE(widget.getMaxVal(), 5.0);

    // Samples of other tags only: no points, the graph is kept and reused.
    QCPGraph *same = graph;
    span = widget.plotTrendData(3, {sample(4, 1.0, 1000)}, graph, properties);
    QCOMPARE(graph, same);
    QCOMPARE(graph->dataCount(), 0);
    // Unlike the empty list, which gives one point at the current time, samples for other tags
    // alone give neither a point nor a time span.
    QVERIFY(qIsNaN(span.first));
    QCOMPARE(widget.getGraphOfTag(3), graph);
    QCOMPARE(widget.getGraphOfTag(4), nullptr);

    // The tags have to be forgotten along with the graphs, or getGraphOfTag would return a deleted
    // one. The local pointers must not be used after this either.
    widget.clearPlots();
    QCOMPARE(widget.plot()->graphCount(), 0);
    QCOMPARE(widget.getGraphOfTag(3), nullptr);
}

void TstPlotterWidget::legendNames_data()
{
    QTest::addColumn<int>("repTip");
    QTest::addColumn<int>("periodTip");
    QTest::addColumn<QString>("name");

    QTest::newRow("raw data") << 0 << 2 << QString();
    // The report type picks the kind of value and the period type the word before it: 21 with 2
    // gives hourly averages, 25 with 1 minute medians. Type 26 with period 0 has no period word,
    // and types 0 and 28 give no text at all.
    QTest::newRow("hourly averages") << 21 << 2 << QStringLiteral("Hourly averages for ");
    // The comparison is exact down to the dotless letter, so this text and the widget's have to
    // change together.
    QTest::newRow("minute medians") << 25 << 1 << QStringLiteral("Mınute medians for ");
    QTest::newRow("changes, no period") << 26 << 0 << QStringLiteral("changes for ");
    QTest::newRow("chart trend") << 28 << 3 << QString();
}

void TstPlotterWidget::legendNames()
{
    QFETCH(int, repTip);
    QFETCH(int, periodTip);
    QFETCH(QString, name);

    PlotterWidget widget;
    ReportQueryData query;
    query.reptypedef.repTip = repTip;
    query.reptypedef.periodTip = periodTip;
    // The name is worked out from the active query, so the query is set before the graph is made
    // and named.
    widget.setActiveQuery(query);
    QCOMPARE(widget.getLegendName(), name);
    QCPGraph *graph = nullptr;
    widget.plotTrendData(1, {sample(1, 1.0, 1000)}, graph, LinePaintProperties());
    QCOMPARE(graph->name(), name + QStringLiteral(" None"));
}

void TstPlotterWidget::legendVisibilityFollowsFlag()
{
    PlotterWidget widget;
    QCPGraph *graph = nullptr;
    widget.plotTrendData(1, {sample(1, 1.0, 1000)}, graph, LinePaintProperties());
    // Hiding the legend directly does not last: the next plotTrendData sets its visibility from
    // the widget's flag again. Only setShowLegend(false) keeps it hidden.
    widget.plot()->legend->setVisible(false);
    widget.plotTrendData(1, {sample(1, 1.0, 1000)}, graph, LinePaintProperties());
    QVERIFY(widget.plot()->legend->visible());
    widget.setShowLegend(false);
    widget.plotTrendData(1, {sample(1, 1.0, 1000)}, graph, LinePaintProperties());
    QVERIFY(!widget.plot()->legend->visible());
}

void TstPlotterWidget::saving_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");

    // The first bytes show the format really written, whatever the suffix says.
    QTest::newRow("png") << QStringLiteral("chart.png") << QByteArray("\x89PNG", 4);
    QTest::newRow("jpg") << QStringLiteral("chart.jpg") << QByteArray("\xff\xd8\xff", 3);
    QTest::newRow("bmp") << QStringLiteral("chart.bmp") << QByteArray("BM");
    QTest::newRow("pdf") << QStringLiteral("chart.pdf") << QByteArray("%PDF");
    // An unknown suffix stays in the name as it was given, while the content is written as PNG.
    QTest::newRow("other suffix as png") << QStringLiteral("chart.tiff") << QByteArray("\x89PNG", 4);
}

void TstPlotterWidget::saving()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);

    QTemporaryDir dir;
    PlotterWidget widget;
    widget.resize(200, 120);
    QCPGraph *graph = nullptr;
    widget.plotTrendData(1, {sample(1, 1.0, 1000), sample(1, 2.0, 2000)}, graph, LinePaintProperties());
    const QString path = dir.filePath(name);
    QVERIFY(widget.savePlotTo(path));
    // The folder must hold exactly the name asked for, so no suffix was added and no second file
    // was left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(magic.size()) == magic);
}

void TstPlotterWidget::maximiseButton()
{
    PlotterWidget widget;
    widget.initWidget(CHART_LINE);
    QSignalSpy detach(&widget, &PlotterWidget::detachChart);
    QSignalSpy kill(&widget, &PlotterWidget::killMe);
    widget.maximiseButton()->click();
    QCOMPARE(detach.size(), 1);
    // As a replica, the same button closes the window instead of detaching the chart, so the
    // detach count has to stay at 1 after the second click.
    widget.setIsReplica(true);
    QCOMPARE(widget.maximiseButton()->toolTip(), QStringLiteral("Close Window"));
    widget.maximiseButton()->click();
    QCOMPARE(kill.size(), 1);
    QCOMPARE(detach.size(), 1);

    PlotterWidget bare; // never initialised: no buttons, the flag alone
    bare.setIsReplica(true);
    QVERIFY(bare.getIsReplica());
}

void TstPlotterWidget::drawersSlide()
{
    PlotterWidget widget;
    widget.initWidget(CHART_LINE);
    widget.resize(600, 300);
    widget.show();
    QVERIFY(widget.topDrawer()->isHidden());
    // showDrawer has to stop a hide timer that is already running, or the drawers would close
    // again soon after they open.
    widget.startHideTimer();
    widget.showDrawer();
    QVERIFY(!widget.isHideTimerActive());
    QVERIFY(!widget.topDrawer()->isHidden());
    QVERIFY(widget.topDrawer()->isAnimating());
    QVERIFY(widget.zoomDrawer()->isAnimating());
    QCOMPARE(widget.topDrawer()->height(), 0); // opens downwards from zero height
    // The animation needs the event loop, which QTRY_VERIFY keeps running until the condition
    // holds or its time is up. Only then has the drawer reached its full size.
    QTRY_VERIFY(!widget.topDrawer()->isAnimating());
    QCOMPARE(widget.topDrawer()->size(), widget.topDrawer()->sizeHint());
    widget.hideDrawer();
    QTRY_VERIFY(widget.topDrawer()->isHidden());
    QTRY_VERIFY(widget.zoomDrawer()->isHidden());
}

void TstPlotterWidget::canvasZoomAndDebounce()
{
    MyQCPlotWidget plot;
    plot.resize(400, 300);
    plot.addGraph();
    QSignalSpy ranges(&plot, &MyQCPlotWidget::requestRangeData);
    plot.xAxis->setRange(1000, 2000);
    // The zoom keeps the middle, 1500, in place: in, the span goes from 1000 to 500, and out, it
    // doubles back to 1000. Each zoom reports its range at once, without waiting for the drag
    // timer.
    plot.zoomInXRange();
    QCOMPARE(plot.xAxis->range(), QCPRange(1250, 1750));
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(ranges.last().at(0).toDouble(), 1250.0);
    plot.zoomOutXRange();
    QCOMPARE(plot.xAxis->range(), QCPRange(1000, 2000));
    QCOMPARE(ranges.size(), 2);

    // A drag step arms the 500 ms report; a plain move does not.
    QMouseEvent plain(QEvent::MouseMove, QPointF(50, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&plot, &plain);
    QVERIFY(!plot.isRangeTimerActive());
    // A move counts as a drag by the buttons held, the fourth argument. The third names the button
    // that caused the event, and a move has none.
    QMouseEvent drag(QEvent::MouseMove, QPointF(60, 50), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&plot, &drag);
    QVERIFY(plot.isRangeTimerActive());
}

void TstPlotterWidget::valueText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("trailing zeros") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("whole number") << 3.0 << QStringLiteral("3");
    // Ten decimals are kept. The rows above show that trailing zeros go, and the decimal point
    // with them when nothing follows it.
    QTest::newRow("ten decimals") << 0.1234567891 << QStringLiteral("0.1234567891");
    QTest::newRow("negative") << -2.25 << QStringLiteral("-2.25");
}

void TstPlotterWidget::valueText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(MyQCPlotWidget::valueText(value), text);
}

void TstPlotterWidget::tooltipFollowsSelectedGraph()
{
    MyQCPlotWidget plot;
    plot.resize(400, 300);
    QCPGraph *a = plot.addGraph();
    QCPGraph *b = plot.addGraph();
    a->setData({10, 20, 30}, {1, 2, 3});
    b->setData({10, 20, 30}, {4, 5e8, 6});
    b->setPen(QPen(Qt::green));
    plot.xAxis->setRange(0, 40);
    plot.replot();

    // Turns a time into a pointer position. The height of 100 stays the same throughout, as only
    // the time picks the sample.
    const auto at = [&](double key) {
        return QPoint(int(plot.xAxis->coordToPixel(key)), 100);
    };
    QVERIFY(plot.showValueAt(at(15)));
    QCOMPARE(plot.trackedGraph(), 0);
    QCOMPARE(plot.cursorLine()->start->coords().x(), 10.0); // the sample before the pointer

    // Selecting a single point is enough to make the second graph the tracked one; the cursor line
    // takes over its pen colour too.
    b->setSelection(QCPDataSelection(QCPDataRange(0, 1)));
    QVERIFY(plot.showValueAt(at(25)));
    QCOMPARE(plot.trackedGraph(), 1);
    QCOMPARE(plot.cursorLine()->start->coords(), QPointF(20, -7.5e8)); // beyond ±1e7: ±1.5 × value
    QCOMPARE(plot.cursorLine()->pen().color(), QColor(Qt::green));
    b->setSelection(QCPDataSelection());
    QVERIFY(plot.showValueAt(at(5)));
    // Clearing the selection does not send the tracking back to the first graph: the last one
    // selected stays tracked.
    QCOMPARE(plot.trackedGraph(), 1);
    QCOMPARE(plot.cursorLine()->start->coords(), QPointF(10, -1e7)); // before the first: the first

    // The first graph still has its points, but only the tracked graph is looked at, and with that
    // one empty there is nothing to show.
    b->data()->clear();
    QVERIFY(!plot.showValueAt(at(5)));
    // The one point without value of a tag without samples is no sample either.
    b->setData({10}, {qQNaN()});
    QVERIFY(!plot.showValueAt(at(15)));
    MyQCPlotWidget empty;
    QVERIFY(!empty.showValueAt(QPoint(1, 1)));

    const QString tip = MyQCPlotWidget::valueTooltip(QStringLiteral("Level"), QStringLiteral("then"), 3.0);
    QVERIFY(tip.contains(QStringLiteral(">Level</span>")));
    QVERIFY(tip.contains(QStringLiteral(">then</span>")));
    QVERIFY(tip.contains(QStringLiteral("font-weight: bold;\">3</span>")));
}

// The break drawn in the middle of an outage, and a value the server sent that
// is no number, are no samples: a pointer over them shows the real sample
// before them (or the first one), and the cursor line stands on it.
void TstPlotterWidget::tooltipShowsRealSamplesOnly_data()
{
    QTest::addColumn<QList<TagLog>>("samples");
    QTest::addColumn<double>("pointer"); // seconds
    QTest::addColumn<double>("shownTime");
    QTest::addColumn<QString>("shownValue");
    // The hole from 1003 s to 1060 s gets its break at about 1031 s. The pointers at 1040 and 1010
    // lie on either side of it, and both have to read the sample at 1003.
    const QList<TagLog> outage{sample(4, 1.5, 1000000), sample(4, 2.5, 1001000), sample(4, 3.5, 1002000),
                               sample(4, 4.5, 1003000), sample(4, 9.5, 1060000), sample(4, 8.5, 1061000)};
    QTest::newRow("inside an outage, past its break") << outage << 1040.0 << 1003.0 << "4.5";
    QTest::newRow("inside an outage, before its break") << outage << 1010.0 << 1003.0 << "4.5";
    QTest::newRow("after the outage") << outage << 1060.5 << 1060.0 << "9.5";
    const QList<TagLog> noNumber{sample(4, qQNaN(), 1000000), sample(4, 7.25, 1005000),
                                 sample(4, qQNaN(), 1010000)};
    QTest::newRow("past a value that is no number") << noNumber << 1012.0 << 1005.0 << "7.25";
    // With no number before the pointer, and NaN as the first sample, the first real number is
    // shown, although it lies 6 s later.
    QTest::newRow("before the first number") << noNumber << 999.0 << 1005.0 << "7.25";
}

void TstPlotterWidget::tooltipShowsRealSamplesOnly()
{
    QFETCH(QList<TagLog>, samples);
    QFETCH(double, pointer);
    QFETCH(double, shownTime);
    QFETCH(QString, shownValue);
    Answered a({4}, 990000, 1070000);
    QVERIFY(a.showOnScreen());
    a.answer(samples);
    QCustomPlot *plot = a.widget.plot();
    // Set after the answer, because the first answer moves the view to the loaded range. The
    // pointer positions below are worked out from this range.
    plot->xAxis->setRange(990, 1070);
    plot->replot();
    // Confirms that the NaN samples and the break are really in the graph: at least one point for
    // each sample, and one more for the outage.
    QVERIFY(plot->graph(0)->dataCount() > samples.size() - 1);

    const QPoint at(int(plot->xAxis->coordToPixel(pointer)), plot->height() / 2);
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    QVERIFY(QToolTip::isVisible());
    const QString tip = QToolTip::text();
    QVERIFY2(!tip.contains(QLatin1String("nan"), Qt::CaseInsensitive), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("bold;\">%1</span>").arg(shownValue)), qPrintable(tip));
    // Written with the canvas's own locale, since the time is looked up in the tooltip as plain
    // text.
    const QString time = a.widget.canvas()->locale().toString(
        QDateTime::fromMSecsSinceEpoch(qint64(shownTime) * 1000), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    QVERIFY2(tip.contains(time), qPrintable(tip));
    QCPItemLine *cursor = a.widget.canvas()->cursorLine();
    QVERIFY(cursor->visible());
    // Small values get the fixed length of -1e7 to 1e7. The line only grows with the value beyond
    // that, as tooltipFollowsSelectedGraph checks with 5e8.
    QCOMPARE(cursor->start->coords(), QPointF(shownTime, -1e7));
    QCOMPARE(cursor->end->coords(), QPointF(shownTime, 1e7));
    QToolTip::hideText();
}

// The cursor line marks the sample under the pointer: it goes when the pointer
// leaves the plot instead of standing there as if it were data.
void TstPlotterWidget::cursorLineLeavesWithThePointer()
{
    MyQCPlotWidget plot;
    plot.resize(400, 300);
    plot.addGraph()->setData({10, 20, 30}, {1, 2, 3});
    plot.xAxis->setRange(0, 40);
    plot.replot();
    const QPoint over(int(plot.xAxis->coordToPixel(15)), 100);
    QVERIFY(plot.showValueAt(over));
    QVERIFY(plot.cursorLine()->visible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&plot, &leave);
    QVERIFY(!plot.cursorLine()->visible());
    // Leaving only hides the line, so the next position over a sample brings it back.
    QVERIFY(plot.showValueAt(over));
    QVERIFY(plot.cursorLine()->visible());
}

// Selecting one part has to carry over to the parts that belong to it: the opposite time axis, and
// the graph behind a legend entry.
void TstPlotterWidget::selectionIsKeptConsistent()
{
    MyQCPlotWidget plot;
    plot.legend->setVisible(true);
    QCPGraph *a = plot.addGraph();
    QCPGraph *b = plot.addGraph();
    a->setData({1, 2, 3}, {1, 2, 3});
    b->setData({1, 2, 3, 4}, {1, 2, 3, 4});

    plot.xAxis->setSelectedParts(QCPAxis::spTickLabels);
    plot.legend->itemWithPlottable(b)->setSelected(true);
    // The library emits this for selections made by the user, not for those set in code, so the
    // test emits it to start the handling.
    emit plot.selectionChangedByUser();
    QCOMPARE(plot.xAxis2->selectedParts(), QCPAxis::spAxis | QCPAxis::spTickLabels);
    QCOMPARE(plot.xAxis->selectedParts(), QCPAxis::spAxis | QCPAxis::spTickLabels);
    QCOMPARE(plot.yAxis->selectedParts(), QCPAxis::spNone);
    // The end of a data range is exclusive, so 0 to 4 covers the four points of this graph.
    QCOMPARE(b->selection(), QCPDataSelection(QCPDataRange(0, 4)));
    QVERIFY(a->selection().isEmpty());
    QVERIFY(!plot.legend->itemWithPlottable(a)->selected());
}

// Checks the popup alone first, by its start values and signals, and then wired to a plot widget,
// to see what each signal changes there.
void TstPlotterWidget::settingsPopup()
{
    PlotterMenu menu;
    MenuParts parts(&menu);
    MenuParts *form = &parts;
    QVERIFY(menu.windowFlags() & Qt::Popup);
    QVERIFY(form->legend->isChecked());
    QCOMPARE(form->spin->value(), 3600);
    QCOMPARE(form->spin->maximum(), 86400);
    QCOMPARE(form->spin->suffix(), QStringLiteral(" seconds"));

    QSignalSpy seconds(&menu, &PlotterMenu::latestSecondChanged);
    QSignalSpy legend(&menu, &PlotterMenu::showLegendClicked);
    QSignalSpy follow(&menu, &PlotterMenu::followClicked);
    QSignalSpy rescale(&menu, &PlotterMenu::rescaleClicked);
    QSignalSpy print(&menu, &PlotterMenu::printClicked);
    // takeFirst also removes the entry, so each check sees the signal of its own step and not an
    // earlier one.
    form->spin->setValue(120);
    QCOMPARE(seconds.takeFirst().at(0).toInt(), 120);
    // The spin box cuts a value over its maximum down to 86400 instead of refusing it.
    form->spin->setValue(90000);
    QCOMPARE(form->spin->value(), 86400);
    form->legend->click();
    QCOMPARE(legend.takeFirst().at(0).toBool(), false);
    form->follow->click();
    form->rescale->click();
    form->print->disconnect(&menu); // no file dialog here
    QCOMPARE(follow.size(), 1);
    QCOMPARE(rescale.size(), 1);
    QCOMPARE(print.size(), 0);

    menu.setLatestSecond(600);
    menu.setShowLegend(true);
    QCOMPARE(form->spin->value(), 600);
    QVERIFY(form->legend->isChecked());
    QSignalSpy rejected(&menu, &QDialog::rejected);
    form->close->click();
    QCOMPARE(rejected.size(), 1);

    // What the popup's signals do to the plot widget they are wired to.
    PlotterWidget widget;
    // These start values differ from those expected below, so 120 seconds and following the last
    // value can only come from the popup's signals.
    widget.setShowLastSeconds(300);
    widget.setFollowLastVal(false);
    PlotterMenu wired;
    connect(&wired, &PlotterMenu::followClicked, &widget, &PlotterWidget::followLastValue);
    connect(&wired, &PlotterMenu::rescaleClicked, &widget, &PlotterWidget::rescaleValueAxis);
    connect(&wired, &PlotterMenu::latestSecondChanged, &widget, &PlotterWidget::setShowLastSeconds);
    connect(&wired, &PlotterMenu::showLegendClicked, &widget, &PlotterWidget::setShowLegend);
    MenuParts wiredParts(&wired);
    wiredParts.follow->click();
    wiredParts.rescale->click();
    wiredParts.spin->setValue(120);
    wiredParts.legend->click();
    QVERIFY(widget.getFollowLastVal());
    QVERIFY(widget.getRescaleValAxis());
    QCOMPARE(widget.getShowLastSeconds(), 120);
    QVERIFY(!widget.getShowLegend());
    // An action by the user ends both following and rescaling, so the view is no longer moved from
    // under them.
    widget.onUserAction();
    QVERIFY(!widget.getFollowLastVal());
    QVERIFY(!widget.getRescaleValAxis());
}

// Each row of the chooser edits one graph, so the checks work the row's controls and read the
// result on the graph itself.
void TstPlotterWidget::lineStyleRows()
{
    MyQCPlotWidget plot;
    plot.legend->setVisible(true);
    LineStyleChooser chooser;
    QList<QCPGraph *> graphs;
    for (int i = 0; i < 5; ++i) {
        graphs << plot.addGraph();
        graphs.last()->setData({1, 2, 3}, {1, 2, 3});
        graphs.last()->setPen(QPen(QColor(Qt::red)));
        chooser.addLineFor(QStringLiteral("tag %1").arg(i), graphs.last());
    }
    QGridLayout *grid = chooser.findChild<QGridLayout *>(QStringLiteral("layout_lines"));
    const QList<LineStyleWidget *> rows = chooser.lines();
    QCOMPARE(rows.size(), 5);
    // Rows are laid out four across, so the fifth one starts the next line of the grid.
    const QList<QPair<int, int>> cells{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}};
    for (int i = 0; i < 5; ++i) {
        int row = -1, column = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(rows.at(i)), &row, &column, &rs, &cs);
        QCOMPARE(qMakePair(row, column), cells.at(i));
    }

    LineStyleWidget *first = rows.first();
    QCOMPARE(first->styleBox()->count(), 4);
    QVERIFY(first->swatch()->styleSheet().contains(QStringLiteral("#ff0000")));
    QSignalSpy styleChanged(&chooser, &LineStyleChooser::graphStyleChanged);
    // The box has four entries and leaves out the library's "no line" style, so its index is the
    // style's number less one: 3 gives lsStepCenter, which is 4, and 0 gives lsLine, which is 1.
    first->styleBox()->setCurrentIndex(3);
    QCOMPARE(graphs.first()->lineStyle(), QCPGraph::lsStepCenter);
    first->styleBox()->setCurrentIndex(0);
    QCOMPARE(graphs.first()->lineStyle(), QCPGraph::lsLine);
    QCOMPARE(styleChanged.size(), 2);

    first->visibilityButton()->click();
    QVERIFY(!graphs.first()->visible());
    first->visibilityButton()->click();
    QVERIFY(graphs.first()->visible());

    first->fillButton()->click();
    // The fill takes the pen's red and makes it partly see-through, with an alpha of 130; the
    // second click takes the brush away again.
    QCOMPARE(graphs.first()->brush().color(), QColor(255, 0, 0, 130));
    first->fillButton()->click();
    QCOMPARE(graphs.first()->brush().style(), Qt::NoBrush);

    // Moving the text cursor in the name field is enough to select the row's graph and its legend
    // entry, with its three points.
    rows.at(1)->nameField()->setCursorPosition(2);
    QVERIFY(plot.legend->itemWithPlottable(graphs.at(1))->selected());
    QCOMPARE(graphs.at(1)->selection(), QCPDataSelection(QCPDataRange(0, 3)));

    // A graph removed before the rows are cleared leaves its row inert.
    plot.removeGraph(graphs.at(2));
    // Nothing is compared here: the point is that the row no longer touches its deleted graph,
    // which would be a use of freed memory.
    rows.at(2)->visibilityButton()->click();
    rows.at(2)->styleBox()->setCurrentIndex(1);

    chooser.clearLines();
    QVERIFY(chooser.lines().isEmpty());
    // The five rows have left the grid; the one item that remains is not a row and has to survive
    // clearing.
    QCOMPARE(grid->count(), 1);
}

void TstPlotterWidget::settingsPopupInAPageHasNoTitleBar()
{
    // A chart on a page: its plot widget sits in the page's scene.
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    // Made without a parent, because the scene takes ownership of the widget when it is added
    // below.
    auto *widget = new PlotterWidget;
    widget->initWidget(CHART_LINE);
    widget->resize(400, 300);
    scene.addWidget(widget);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    bool embedded = false;
    QRectF frame;
    QRectF inner;
    // Opening the popup blocks until it is closed, so the check is queued beforehand. The timer
    // fires inside the popup's own event loop, reads the geometry while the popup is up, and then
    // closes it.
    QTimer::singleShot(0, this, [&] {
        for (QGraphicsItem *item : scene.items()) {
            // The popup of a widget embedded in a scene gets a proxy item of its own, and this is
            // the one looked for among the scene's items.
            auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
            auto *menu = proxy ? qobject_cast<PlotterMenu *>(proxy->widget()) : nullptr;
            if (!menu)
                continue;
            embedded = true;
            frame = proxy->windowFrameGeometry();
            inner = proxy->geometry();
        }
        // Done even if no proxy was found, since the call that opens the popup would otherwise not
        // return.
        if (auto *menu = widget->findChild<PlotterMenu *>())
            menu->reject();
    });
    widget->onToolButton_settings_clicked();
    QVERIFY(embedded);
    // The frame geometry includes a title bar and borders where there are some, so two equal
    // rectangles mean that there are none.
    QCOMPARE(frame, inner); // no title bar around the popup
}

// The moc include that follows is needed because classes with Q_OBJECT are declared in this source
// and not in a header.
QTEST_MAIN(TstPlotterWidget)
#include "tst_plotterwidget.moc"
