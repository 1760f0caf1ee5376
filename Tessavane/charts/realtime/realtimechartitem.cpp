#include "realtimechartitem.h"

#include "chartrecord.h"
#include "charts/items/chartitemresources.h"
#include "charts/items/detachdialog.h"
#include "charts/items/qtchartitem.h"
#include "charts/plot/myqcplotwidget.h"
#include "charts/plot/plotterwidget.h"
#include "charts/plot/trenddata.h"
#include "charts/plot/trenddecodejob.h"
#include "pages/items/stalelook.h"

#include "core/comm.h"
#include "core/coreapp.h"
#include "core/serverclock.h"
#include "pages/layermanager.h"
#include "pages/scadascene.h"
#include "projectfiles/numberrange.h"

#include <QDateTime>
#include <QDebug>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <limits>

RealTimeChartItem::RealTimeChartItem(ScadaScene *scene, RealTimeChartItemLoadData_t *record)
    : QGraphicsProxyWidget(nullptr)
    , RootItem()
    , m_record(record)
    , m_scene(scene)
    // Tag update times and logged samples carry the server's time: the live
    // window follows that clock, or a server whose clock differs from this
    // machine's would plot its points outside the window.
    , m_nowMs([] { return ServerClock::instance().nowMs(); })
{
    // A record without geometry keeps the default geometry of RootItem.
    if (m_record->rootData)
        setRootData(m_record->rootData);
    setScadaItemType(SCADA_ITEM_CHART);
    setData(LayerIdDataKey, QVariant::fromValue<qulonglong>(rootData()->LayerId));
    if (m_scene && m_scene->getLayerManager())
        m_scene->getLayerManager()->addItemToLayer(this, rootData()->LayerId);
    setAcceptHoverEvents(true);

    if (isPlaceholder()) {
        initChartItemResources();
        auto *blank = new QWidget;
        blank->resize(scadaItemW(), scadaItemH());
        setWidget(blank);
        placeOnPage();
        return;
    }

    m_reanchor = true;
    // Quarter turns; reduced first so a hostile count cannot overflow.
    setRotation(correctAngle((scadaItemRotation() % 4) * 90));
    setTransform(QTransform::fromScale(scadaItemHFlipped() ? -1 : 1, scadaItemVFlipped() ? -1 : 1));

    m_pollTimer.setInterval(PollMs);
    m_liveTimer.setInterval(LiveMs);
    if (m_record->ChartType == CHART_LINE) {
        m_plot = new PlotterWidget(nullptr);
        m_plot->initWidget(CHART_LINE);
        m_plot->setFollowLastVal(m_record->FollowLastVal);
        m_plot->setRescaleValAxis(m_record->RescaleValAxis);
        m_plot->setBgColor(m_record->BgColor);
        m_plot->setPlotBgColor(m_record->PaColor);
        m_plot->setTxtColor(m_record->TxtColor);
        m_plot->setShowLastSeconds(m_record->ShowLastSeconds);
        m_plot->setGeometry(0, 0, scadaItemW(), scadaItemH());
        m_plot->setChartType(CHART_LINE);
        m_plot->setShowDescriptionOnLegend(m_record->ShowDescription);
        m_plot->setAxisFontSize(m_record->AxisFontSize);
        m_plot->setLegendFontSize(m_record->LegendFontSize);
        setWidget(m_plot);
        placeOnPage(); // taking the widget moved the proxy to the widget's origin
        connect(&m_pollTimer, &QTimer::timeout, this, &RealTimeChartItem::pollTrendData);
        connect(m_plot->canvas(), &MyQCPlotWidget::requestRangeData, this,
                &RealTimeChartItem::onRangeChanged);
        connect(m_plot->canvas(), &MyQCPlotWidget::plotEvent, this, &RealTimeChartItem::onPlotEvent);
        connect(m_plot, &PlotterWidget::detachChart, this, &RealTimeChartItem::detachChart);
        m_decoder = new TrendDecodeJob(this);
        // Each pen's line is made on the worker: the plot takes it over whole.
        m_decoder->setPrepare([](TrendDecodeResult &result) {
            for (auto it = result.table.cbegin(); it != result.table.cend(); ++it)
                result.traces.insert(it.key(), PlotTrace::of(it.value(), it.key()));
        });
        connect(m_decoder, &TrendDecodeJob::decoded, this, &RealTimeChartItem::applyTrend);
    }

    connect(&m_liveTimer, &QTimer::timeout, this, &RealTimeChartItem::addNewGraphData);
    for (const ChartLineData &line : qAsConst(m_record->lines))
        m_lineTags.append(line.tagId);
    if (m_decoder)
        m_decoder->setWantedTags(QSet<int>(m_lineTags.cbegin(), m_lineTags.cend()));
    scadaobj_update();
    m_windowCopy = m_record->ShowLastSeconds;
    m_margin = StartMargin;
    m_transaction = CoreApp::getRandomNumber();

    if (m_record->ChartType == CHART_LINE) {
        m_plot->canvas()->showAndStartAnimation();
        const qint64 now = m_nowMs();
        // The chart's own window from the start: not the plot's empty default
        // (which reads as 1970) before the history, nor the wider window the
        // history is asked for after it.
        showOwnWindow();
        requestTrend(now - qint64(m_record->ShowLastSeconds) * 1000 - qint64(m_margin * 1000), now);
        m_pollTimer.start();
    }
    m_liveTimer.start();
}

RealTimeChartItem::~RealTimeChartItem()
{
    m_pollTimer.stop();
    m_liveTimer.stop();
    dropOutstandingRequest(); // nobody would take its answer out of the list
    if (QWidget *embedded = widget()) {
        setWidget(nullptr);
        embedded->deleteLater();
    }
    if (m_replica) {
        setRootData(nullptr);
        deleteChartRecord(m_record);
    }
}

void RealTimeChartItem::showOwnWindow()
{
    // Where a live step puts it: the newest time at 99 % of the width.
    const double t = double(nowSeconds());
    const double span = m_plot->getShowLastSeconds();
    if (span > 0) {
        m_viewStart = t - 0.99 * span;
        m_viewEnd = t + 0.01 * span;
    } else if (m_loadedEnd > m_loadedStart) {
        // A window of no length: what was loaded.
        m_viewStart = m_loadedStart;
        m_viewEnd = m_loadedEnd;
    } else {
        // Nothing loaded yet: what the first request asks for.
        m_viewStart = t - StartMargin;
        m_viewEnd = t;
    }
    m_plot->setXaxisRange(m_viewStart, m_viewEnd);
}

void RealTimeChartItem::placeOnPage()
{
    setPos(scadaItemX(), scadaItemY());
    setZValue(scadaItemZVal());
}

bool RealTimeChartItem::isDecodingTrend() const
{
    return m_decoder && m_decoder->isBusy();
}

bool RealTimeChartItem::isPlaceholder() const
{
    return m_record->ChartViewType != 0;
}

void RealTimeChartItem::setIsReplica(bool replica)
{
    m_replica = replica;
    if (m_plot)
        m_plot->setIsReplica(replica);
}

void RealTimeChartItem::scadaobj_update()
{
    if (isPlaceholder())
        return;
    Comm *comm = Comm::instance();
    if (!comm)
        return;
    for (int tag : qAsConst(m_lineTags)) {
        if (tag == -1)
            continue;
        QVariant value;
        comm->bus_read_etiket_value(&value, static_cast<unsigned long>(tag));
    }
}

void RealTimeChartItem::requestTrend(qint64 startMs, qint64 endMs)
{
    Comm *comm = Comm::instance();
    if (!comm)
        return;
    m_askedStartMs = startMs;
    m_askedEndMs = endMs;
    // Up to now, give or take the live step that follows: what comes later
    // arrives as live values.
    m_askedUpToNow = endMs + LiveMs >= m_nowMs();
    m_session.asked();
    comm->requestTrendData(m_transaction, chartTrendQuery(m_lineTags, startMs, endMs));
    m_trendComm = comm;
}

void RealTimeChartItem::askTrendAgain()
{
    if (!m_plot)
        return;
    m_plot->canvas()->showAndStartAnimation();
    dropOutstandingRequest();
    m_transaction = CoreApp::getRandomNumber();
    // The live values missed while the link was down come with the history.
    requestTrend(m_askedStartMs, std::max(m_askedEndMs, m_nowMs()));
    m_pollTimer.start();
}

void RealTimeChartItem::dropOutstandingRequest()
{
    if (m_trendComm)
        m_trendComm->cancelTrendData(m_transaction);
}

void RealTimeChartItem::parseTrendData(QByteArray *bytes)
{
    if (bytes)
        m_decoder->decode(m_transaction, *bytes, m_trend);
}

void RealTimeChartItem::pollTrendData()
{
    Comm *comm = Comm::instance();
    if (!comm || !m_plot)
        return;
    TrendAnswer answer = comm->takeTrendAnswer(m_transaction);
    switch (answer.state) {
    case TrendAnswer::Waiting:
        return; // the answer is still arriving: look again next second
    case TrendAnswer::Late:
        // Told, and looked for on: a late answer still shows.
        m_plot->canvas()->stopAndHideAnimation();
        m_plot->setNotice(answer.refusal);
        return;
    case TrendAnswer::Refused:
        endRequest(answer.refusal);
        // Live values go on meanwhile; the notice stays until the answer.
        m_session.askAgainIfSessionEnded(this, [this] { askTrendAgain(); });
        return;
    case TrendAnswer::Ready:
        m_pollTimer.stop();
        // The bytes are decoded off the GUI thread and plotted in applyTrend().
        parseTrendData(&answer.bytes);
        return;
    }
}

void RealTimeChartItem::endRequest(const QString &reason)
{
    m_pollTimer.stop();
    m_plot->canvas()->stopAndHideAnimation();
    m_plot->setNotice(reason);
    // Live values go on, into the graphs the chart has, or into empty ones.
    if (m_graphs.isEmpty())
        plotPens();
    m_trendPlotted = true;
    firstHistoryEnded();
    m_plot->plot()->replot(QCustomPlot::rpQueuedReplot);
}

void RealTimeChartItem::firstHistoryEnded()
{
    if (m_historyEnded)
        return;
    m_historyEnded = true;
    // Live steps taken while the first history was on its way asked for
    // nothing: the next one anchors the window and asks for what the history
    // left out of it, once, as when live steps wait for the history.
    m_reanchor = true;
}

void RealTimeChartItem::applyTrend(const TrendDecodeResult &result)
{
    m_trend = result.table;
    // A newer request superseded this answer; its own answer plots every
    // pen of the table again.
    if (result.transaction != m_transaction || !m_plot)
        return;
    m_margin = result.leading;
    m_trendPlotted = true;
    m_plot->setNotice(result.whole ? QString() : TrendDecodeJob::cutShortNotice());
    const LivePoints live = takeLivePoints();
    plotPens(result.traces);
    restoreLivePoints(live);

    if (m_takeRange) {
        showOwnWindow();
        // Without logged values the trackers hold no range: the axis
        // keeps its own until the live values arrive.
        if (hasLimits())
            m_plot->setYaxisRange(m_record->LowerLimit, m_record->UpperLimit);
        else if (m_plot->hasTrackedValues())
            m_plot->setYaxisRange(m_plot->getMinVal(), m_plot->getMaxVal());
        m_takeRange = false;
    }
    firstHistoryEnded();
    m_plot->plot()->replot(QCustomPlot::rpQueuedReplot);
    m_plot->canvas()->stopAndHideAnimation();
}

void RealTimeChartItem::plotPens(const PlotTraces &traces)
{
    m_tags.clear();
    m_graphs.clear();
    m_lastTags.clear();
    m_lastTimes.clear();
    m_outage.clear();
    m_historyNewest.clear();
    m_plot->clearPlots();

    // One graph per pen of the chart, whatever tags the answer named.
    double earliest = 0.0;
    double latest = 0.0;
    bool first = true;
    for (int tag : qAsConst(m_lineTags)) {
        if (tag == -1 || m_tags.contains(tag))
            continue;
        const auto made = traces.constFind(tag);
        const QPair<double, double> span =
            plotTrace(tag, made != traces.cend() ? *made : PlotTrace::of(m_trend.value(tag), tag));
        if (first || span.first < earliest)
            earliest = span.first;
        if (first || span.second > latest)
            latest = span.second;
        first = false;
    }
    m_loadedStart = earliest;
    m_loadedEnd = latest;
}

namespace {

// The key of the newest point with a value (-inf when there is none).
double newestValueKey(const QCPGraphDataContainer &data)
{
    for (auto it = data.constEnd(); it != data.constBegin();) {
        --it;
        if (!std::isnan(it->value))
            return it->key;
    }
    return -std::numeric_limits<double>::infinity();
}

} // namespace

RealTimeChartItem::LivePoints RealTimeChartItem::takeLivePoints() const
{
    LivePoints live;
    for (int i = 0; i < m_tags.size(); ++i) {
        LiveLine &line = live[m_tags.at(i)];
        line.lastTime = m_lastTimes.at(i);
        line.outage = m_outage.at(i);
        // The previous answer's own samples are not live: the new answer replaces them.
        const QCPGraphDataContainer &data = *m_graphs.at(i)->data();
        for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
            if (it->key > m_historyNewest.at(i))
                line.points.append(*it);
        }
    }
    return live;
}

void RealTimeChartItem::restoreLivePoints(const LivePoints &live)
{
    for (int i = 0; i < m_tags.size(); ++i) {
        const auto line = live.constFind(m_tags.at(i));
        if (line == live.cend())
            continue;
        m_lastTimes[i] = line->lastTime;
        m_outage[i] = line->outage;
        // The history answers for its own time; what came live after its
        // newest value stays (an empty history holds only a gap marker).
        QCPGraphDataContainer &data = *m_graphs.at(i)->data();
        const double latest = newestValueKey(data);
        QVector<QCPGraphData> newer;
        for (const QCPGraphData &point : line->points) {
            if (point.key > latest)
                newer.append(point);
        }
        // A gap marker means something only between values (an empty
        // graph's one marker stands for no value at all).
        while (!newer.isEmpty() && std::isnan(newer.constFirst().value))
            newer.removeFirst();
        while (!newer.isEmpty() && std::isnan(newer.constLast().value))
            newer.removeLast();
        if (newer.isEmpty())
            continue;
        data.removeAfter(latest);
        data.add(newer, true);
    }
}

const ChartLineData *RealTimeChartItem::lineOf(int tag) const
{
    for (const ChartLineData &line : qAsConst(m_record->lines)) {
        if (line.tagId == tag)
            return &line;
    }
    return nullptr;
}

QString RealTimeChartItem::colorOfTag(int tag) const
{
    return chartLineColourOfTag(m_record, tag);
}

int RealTimeChartItem::styleOfTag(int tag) const
{
    const ChartLineData *line = lineOf(tag);
    // A record made elsewhere than the page reader may hold any number.
    return line ? NumberRange::clamp(line->lineStyle, 0, 4) + 1 : 1;
}

QPair<double, double> RealTimeChartItem::plotTrendData(int tag, const QList<TagLog> &samples)
{
    return plotTrace(tag, PlotTrace::of(samples, tag));
}

QPair<double, double> RealTimeChartItem::plotTrace(int tag, const PlotTrace &trace)
{
    if (CoreApp *core = CoreApp::instance())
        m_plot->setTchModel(core->getTagChannelItemModel());
    LinePaintProperties properties;
    properties.lineStyle = styleOfTag(tag);
    properties.color = colorOfTag(tag);
    properties.fill = false;
    QCPGraph *graph = nullptr;
    m_plot->plotTrace(tag, trace, graph, properties);
    m_tags.append(tag);
    m_graphs.append(graph);
    m_lastTags.append(tag);
    m_lastTimes.append(0);
    m_outage.append(false);
    m_historyNewest.append(newestValueKey(*graph->data()));

    // No samples at all: the point without value stands at the time it was plotted.
    if (!trace.points) {
        const double now = double(nowSeconds());
        return {now, now};
    }
    return {double(trace.earliestSecond), double(trace.latestSecond)};
}

QPair<QVector<double>, QVector<double>> RealTimeChartItem::logsToXY(const QList<TagLog> &samples)
{
    QVector<double> x;
    QVector<double> y;
    x.reserve(samples.size());
    y.reserve(samples.size());
    for (const TagLog &log : samples) {
        x.append(double(log.time / 1000));
        y.append(log.value);
    }
    return {x, y};
}

void RealTimeChartItem::addNewGraphData()
{
    if (m_record->ChartType != CHART_LINE || !m_plot)
        return;
    Comm *comm = Comm::instance();
    if (!comm)
        return;
    // Live values run from the start, whatever the history does: a late
    // trend answer keeps neither the polling of the tags nor their points
    // waiting, and the answer keeps the points that are newer than it.
    if (m_graphs.isEmpty())
        plotPens();
    QCustomPlot *p = m_plot->plot();
    for (int i = 0; i < m_tags.size(); ++i) {
        const int tag = m_tags.at(i);
        const double value = plottableValue(comm->bus_read_etiket_number(static_cast<unsigned long>(tag)));
        const qint64 t = nowSeconds();

        if (m_plot->getShowLastSeconds() != m_windowCopy) {
            m_reanchor = true;
            m_windowCopy = m_plot->getShowLastSeconds();
        }
        if (t > m_viewEnd && !m_reanchor && !m_plot->getFollowLastVal())
            continue;
        const pEtiketItem_t *slot = comm->bus_get_etiket(static_cast<unsigned long>(tag));
        if (!slot)
            continue;
        QCPGraph *graph = m_graphs.at(i);
        // An outage is what the link and the tag's read code say, not a long
        // wait between update times: a server may stamp a value only when it
        // changes, and a steady value is no outage.
        if (slot->status == TagValueTable::NoValueStatus && !comm->valuesStale()) {
            // Not loaded yet: neither a lost link nor a state of the device,
            // so no break; the line goes on once a value comes.
        } else if (comm->valuesStale() || !TagValueTable::holdsValue(*slot)) {
            m_outage[i] = true;
        } else if (slot->time != m_lastTimes.at(i)) {
            // Values that resume after an outage do not join the ones before.
            if (m_outage.at(i) && !graph->data()->isEmpty()) {
                const double last = (graph->data()->constEnd() - 1)->key;
                if (last < double(slot->time))
                    graph->addData((last + double(slot->time)) / 2, std::numeric_limits<double>::quiet_NaN());
            }
            m_outage[i] = false;
            graph->addData(slot->time, value);
            m_lastTimes[i] = slot->time;
        } else {
            // Back with the update time it had: the value held all along.
            m_outage[i] = false;
        }
        if (m_plot->getRescaleValAxis()) {
            graph->rescaleAxes(true);
            m_plot->setRescaleValAxis(false);
        }
        if (m_plot->getRescaleKeyAxis()) {
            graph->rescaleKeyAxis(true);
            m_plot->setRescaleKeyAxis(false);
        }
        if (m_mouseDown)
            continue;

        if (m_plot->getFollowLastVal()) {
            if (m_reanchor) {
                const double window = m_plot->getShowLastSeconds();
                p->xAxis->setRange(t + 0.25 - window, t + 0.25);
                m_reanchor = false;
                const double span = p->xAxis->range().size();
                m_viewStart = t - 0.99 * span;
                m_viewEnd = t + 0.01 * span;
                onRangeChanged(m_viewStart, m_viewEnd);
            }
            if (hasLimits()) {
                p->yAxis->setRange(m_record->LowerLimit, m_record->UpperLimit);
            } else {
                const double d = p->yAxis->range().size();
                p->yAxis->setRange(value - 0.9 * d, value + 0.1 * d);
            }
            const double s = p->xAxis->range().size();
            m_viewStart = t - 0.99 * s;
            m_viewEnd = t + 0.01 * s;
            p->xAxis->setRange(m_viewStart, m_viewEnd);
        } else {
            m_reanchor = true;
        }
        if (m_shown)
            p->replot(QCustomPlot::rpQueuedReplot);
        else
            m_replotPending = true;
    }
}

void RealTimeChartItem::setShown(bool shown)
{
    m_shown = shown;
    if (shown && m_replotPending && m_plot) {
        m_replotPending = false;
        m_plot->plot()->replot(QCustomPlot::rpQueuedReplot);
    }
}

void RealTimeChartItem::onRangeChanged(double lower, double upper)
{
    if (m_record->ChartType == CHART_BAR || m_record->ChartType == CHART_PIE || !m_plot)
        return;
    m_viewStart = lower;
    m_viewEnd = upper;
    if (upper <= m_loadedEnd && lower >= m_loadedStart &&
        m_loadedEnd - m_loadedStart <= 2 * (upper - lower)) {
        m_plot->canvas()->stopAndHideAnimation();
        return;
    }
    // One request per need: the one on its way, or waiting to be asked again
    // once logged in, already brings this view.
    if (askedFor(lower, upper))
        return;
    const double margin = (upper - lower) / 10;
    const qint64 startMs = qint64((lower - margin) * 1000);
    const qint64 endMs = qint64((upper + margin) * 1000);
    if (m_session.isWaiting()) {
        // Not logged in: the request asked again then covers this view instead.
        m_margin = margin;
        m_askedStartMs = startMs;
        m_askedEndMs = endMs;
        return;
    }
    m_plot->canvas()->showAndStartAnimation();
    qDebug() << "Request Trend";
    m_trendPlotted = false;
    dropOutstandingRequest(); // superseded: its answer would never be taken
    m_transaction = CoreApp::getRandomNumber();
    m_margin = margin;
    requestTrend(startMs, endMs);
    m_pollTimer.start();
}

bool RealTimeChartItem::askedFor(double lower, double upper) const
{
    const bool outstanding = m_pollTimer.isActive() || isDecodingTrend() || m_session.isWaiting();
    if (!outstanding || lower * 1000 < double(m_askedStartMs))
        return false;
    return upper * 1000 <= double(m_askedEndMs) || m_askedUpToNow;
}

void RealTimeChartItem::onPlotEvent(QEvent *event)
{
    if (!m_plot || !event || event->type() != QEvent::MouseMove)
        return;
    if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
        m_plot->onUserAction();
}

void RealTimeChartItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    if (m_plot)
        m_plot->showDrawer();
    QGraphicsProxyWidget::hoverEnterEvent(event);
}

void RealTimeChartItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    if (m_plot)
        m_plot->startHideTimer();
    QGraphicsProxyWidget::hoverLeaveEvent(event);
}

void RealTimeChartItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (isPlaceholder()) {
        detachChart();
        event->accept();
        return;
    }
    qDebug() << "press mouse";
    m_mouseDown = true;
    QGraphicsProxyWidget::mousePressEvent(event);
}

void RealTimeChartItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    qDebug() << "release mouse";
    m_mouseDown = false;
    QGraphicsProxyWidget::mouseReleaseEvent(event);
}

void RealTimeChartItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
}

void RealTimeChartItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (isPlaceholder()) {
        paintPlaceholder(painter);
        return;
    }
    QGraphicsProxyWidget::paint(painter, option, widget);
    if (StaleLook::active())
        StaleLook::paintOver(painter, boundingRect());
}

void RealTimeChartItem::paintPlaceholder(QPainter *painter)
{
    const int w = scadaItemW();
    const int h = scadaItemH();
    const QRect r(0, 0, w, h);
    if (m_record->ChartType == CHART_BAR || m_record->ChartType == CHART_PIE) {
        const QPixmap picture(m_record->ChartType == CHART_BAR ? QStringLiteral(":/images/barChart.png")
                                                               : QStringLiteral(":/images/pieChart.png"));
        painter->drawPixmap(boundingRect().toAlignedRect(), picture);
        return;
    }
    if (m_record->ChartType != CHART_LINE)
        return;
    painter->fillRect(r, Qt::white);
    painter->fillRect(r.adjusted(3, 3, -3, -3), QColor(m_record->BgColor));
    painter->setPen(QPen(Qt::red, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QPolygonF trace({QPointF(w / 8, h / 1.3), QPointF(w / 4, h / 2), QPointF(3 * w / 8, h / 1.8),
                           QPointF(w / 2, h / 2.5), QPointF(5 * w / 8, h / 2.2), QPointF(3 * w / 4, h / 4),
                           QPointF(7 * w / 8, h / 3)});
    painter->drawPolyline(trace);
    const QColor text(m_record->TxtColor);
    painter->setPen(QPen(text, 3));
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topLeft(), r.bottomLeft());
    painter->setPen(QPen(text, 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);
    painter->drawRect(QRect(0, 0, w / 2, h));
    painter->drawRect(QRect(0, h / 2, w, h - h / 2));
}

void RealTimeChartItem::detachChart()
{
    DetachDialog::openFor(this, m_record);
}

int RealTimeChartItem::correctAngle(int angle)
{
    return angle % 360; // into (-360, 360), keeping the sign
}

void RealTimeChartItem::flipHorizontal(bool flip)
{
    setScadaItemHFlipped(flip);
    setTransform(QTransform::fromScale(flip ? -1 : 1, scadaItemVFlipped() ? -1 : 1));
}

void RealTimeChartItem::flipVertical(bool flip)
{
    setScadaItemVFlipped(flip);
    setTransform(QTransform::fromScale(scadaItemHFlipped() ? -1 : 1, flip ? -1 : 1));
}

bool RealTimeChartItem::isDataInsideOfRange(double lower, double upper) const
{
    return lower >= m_loadedStart && lower <= m_loadedEnd && upper >= m_loadedStart && upper <= m_loadedEnd;
}
