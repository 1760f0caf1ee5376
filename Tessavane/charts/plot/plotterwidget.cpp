#include "plotterwidget.h"

#include "autodrawer.h"
#include "core/serverclock.h"
#include "myqcplotwidget.h"
#include "plotresources.h"
#include "plottermenu.h"
#include "trendgraph.h"
#include "ui_plotterwidget.h"

#include "projectfiles/safefilewriter.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "widgets/kit/datetimetyping.h"
#include "widgets/kit/interfacelocale.h"
#include "widgets/kit/livetimerange.h"
#include "widgets/kit/nestedloop.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QStyle>
#include <QTemporaryDir>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

const char *const PlotterWidget::Palette[10] = {"#4D4D4D", "#5DA5DA", "#FAA43A", "#AFB42B", "#60BD68",
                                                "#F17CB0", "#B2912F", "#B276B2", "#DECF3F", "#F15854"};

namespace {
constexpr int DescriptionColumn = 21;
constexpr qint64 OlderThanSpanMs = 30000000000LL;

// Samples carry the server's time.
double nowSeconds()
{
    return double(ServerClock::instance().nowMs() / 1000);
}

QToolButton *iconButton(const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

// Page files may carry any number; QCustomPlot knows styles 0 to 5.
QCPGraph::LineStyle toLineStyle(int style)
{
    if (style < QCPGraph::lsNone || style > QCPGraph::lsImpulse)
        return QCPGraph::lsLine;
    return static_cast<QCPGraph::LineStyle>(style);
}

constexpr double MarkerSize = 6.0;
const char *const DiscMarkerProperty = "tvDiscMarker";

// The sample marker of a graph: a disc of 6 px outlined with the graph's pen,
// as QCustomPlot's disc scatter draws it. Drawn once per colour into a
// pixmap, so thousands of samples cost one small blit each instead of an
// antialiased, stroked ellipse each. QCustomPlot centres a pixmap by its
// pixel size, which only matches on a buffer of device pixel ratio 1; on
// other screens the disc is drawn as a shape.
QCPScatterStyle discMarker(const QPen &pen, double bufferPixelRatio)
{
    const QCPScatterStyle disc(QCPScatterStyle::ssDisc, MarkerSize);
    if (!qFuzzyCompare(bufferPixelRatio, 1.0))
        return disc;
    static QHash<QPair<QRgb, int>, QPixmap> cache; // GUI thread only
    const QPair<QRgb, int> key(pen.color().rgba(), qRound(pen.widthF() * 16));
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // Even side, room for the pen and the antialiased edge.
        const int side = 2 * int(std::ceil((MarkerSize + pen.widthF()) / 2.0 + 1.0));
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QCPPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        disc.applyTo(&painter, pen);
        disc.drawShape(&painter, side / 2.0, side / 2.0);
        painter.end();
        it = cache.insert(key, pixmap);
    }
    QCPScatterStyle marker(it.value());
    // A pixmap has no size of its own: the disc's tells a graph how far a marker reaches.
    marker.setSize(MarkerSize);
    return marker;
}
} // namespace

PlotterWidget::PlotterWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PlotterWidget)
{
    initPlotResources();
    qRegisterMetaType<ReportQueryData>("ReportQueryData");
    qRegisterMetaType<QList<int>>("QList<int>");
    ui->setupUi(this);
    // Solid graph lines are drawn segment by segment on screen, not as one
    // stroked polyline: the 2 px lines look the same (their joins differ by a
    // few edge pixels) and a 32-pen trend draws in about half the time.
    // Images and PDFs still get polylines.
    plot()->setPlottingHint(QCP::phFastPolylines, true);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(HideDrawerMs);
}

PlotterWidget::~PlotterWidget()
{
    delete ui;
}

QCustomPlot *PlotterWidget::plot() const
{
    return ui->widget_plot;
}

MyQCPlotWidget *PlotterWidget::canvas() const
{
    return ui->widget_plot;
}

void PlotterWidget::initWidget(ChartType type)
{
    m_chartType = type;
    if (type != CHART_LINE || m_topDrawer)
        return;
    buildInteractivePlot();
}

void PlotterWidget::buildInteractivePlot()
{
    MyQCPlotWidget *p = ui->widget_plot;
    const int leftMargin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);

    m_topDrawer = new AutoDrawer(AutoDrawer::OpensDown, this);
    m_topDrawer->move(0, 0);
    auto *top = new QHBoxLayout(m_topDrawer);
    top->setSpacing(0);
    top->setContentsMargins(leftMargin, 0, 29, 0);
    QToolButton *settings = iconButton(QStringLiteral(":/images/downArrow.png"), m_topDrawer);
    m_maximise = iconButton(QStringLiteral(":/images/fullScreen.png"), m_topDrawer);
    m_startEdit = new QDateTimeEdit(m_topDrawer);
    m_endEdit = new QDateTimeEdit(m_topDrawer);
    // The server's last hour, as its history, until the operator picks other times.
    m_range = new LiveTimeRange(m_startEdit, m_endEdit, 3600, &ServerClock::currentTime);
    for (QDateTimeEdit *edit : {m_startEdit, m_endEdit}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("hh:mm / dd.MM.yyyy"));
        DateTimeTyping::install(edit);
        InterfaceLocale::applyToDateFields(edit);
    }
    auto *apply = new QPushButton(tr(" Apply "), m_topDrawer);
    top->addWidget(settings);
    top->addWidget(m_maximise);
    top->addWidget(m_startEdit);
    top->addWidget(m_endEdit);
    top->addWidget(apply);
    connect(settings, &QToolButton::clicked, this, &PlotterWidget::onToolButton_settings_clicked);
    connect(m_maximise, &QToolButton::clicked, this, &PlotterWidget::onToolButton_maximise_clicked);
    connect(apply, &QPushButton::clicked, this, &PlotterWidget::onRangeApplied);

    m_zoomDrawer = new AutoDrawer(AutoDrawer::OpensSideways, this);
    auto *side = new QVBoxLayout(m_zoomDrawer);
    side->setSpacing(0);
    side->setContentsMargins(leftMargin, 0, 29, 0);
    QToolButton *zoomIn = iconButton(QStringLiteral(":/images/zoom-in.png"), m_zoomDrawer);
    QToolButton *zoomOut = iconButton(QStringLiteral(":/images/zoom_out.png"), m_zoomDrawer);
    side->addWidget(zoomIn);
    side->addWidget(zoomOut);
    connect(zoomIn, &QToolButton::clicked, this, &PlotterWidget::onToolButton_zoomIn_clicked);
    connect(zoomOut, &QToolButton::clicked, this, &PlotterWidget::onToolButton_zoomOut_clicked);
    m_zoomDrawer->move(0, height() / 3);

    connect(&m_hideTimer, &QTimer::timeout, this, &PlotterWidget::hideDrawer);

    p->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables | QCP::iSelectAxes |
                       QCP::iSelectLegend);
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("dd.MM.yy \n hh:mm:ss"));
    p->xAxis->setTicker(ticker);
    p->xAxis2->setTicker(ticker);
    const QFont tickFont(QFont().family(), 8);
    p->xAxis->setTickLabelFont(tickFont);
    p->yAxis->setTickLabelFont(tickFont);
    p->xAxis->setLabel(tr("Date"));
    p->yAxis->setLabel(tr("Tag Value"));
    connect(p, &MyQCPlotWidget::requestRangeData, this, &PlotterWidget::onRangeChanged);
    // However the legend is shown or hidden, each picture lays it out anew.
    connect(p, &QCustomPlot::beforeReplot, this, &PlotterWidget::placeLegend);
    placeLegend();
}

void PlotterWidget::setBgColor(const QString &color)
{
    m_bgColor = color;
    plot()->setBackground(QBrush(QColor(color)));
}

void PlotterWidget::setPlotBgColor(const QString &color)
{
    m_plotBgColor = color;
    if (QCPAxisRect *rect = plot()->axisRect())
        rect->setBackground(QBrush(QColor(color)));
}

void PlotterWidget::setTxtColor(const QString &color)
{
    m_txtColor = color;
    const QColor c(color);
    for (QCPAxis *axis : {plot()->xAxis, plot()->yAxis}) {
        axis->setBasePen(QPen(c));
        axis->setTickPen(QPen(c));
        axis->setSubTickPen(QPen(c));
        axis->setLabelColor(c);
        axis->setTickLabelColor(c);
    }
}

void PlotterWidget::setShowLegend(bool show)
{
    m_showLegend = show;
    plot()->legend->setVisible(show);
}

void PlotterWidget::setLegendFontSize(int pixels)
{
    if (pixels <= 0)
        return; // records without a size keep the default font
    QFont font = plot()->legend->font();
    font.setPixelSize(pixels);
    plot()->legend->setFont(font);
}

void PlotterWidget::setAxisFontSize(int pixels)
{
    if (pixels <= 0)
        return;
    QFont font = plot()->xAxis->labelFont();
    font.setPixelSize(pixels);
    plot()->xAxis->setLabelFont(font);
    plot()->yAxis->setLabelFont(font);
}

void PlotterWidget::onUserAction()
{
    m_follow = false;
    m_rescaleValue = false;
}

void PlotterWidget::setXaxisRange(double lower, double upper)
{
    plot()->xAxis->setRange(lower, upper);
}

void PlotterWidget::setYaxisRange(double lower, double upper)
{
    plot()->yAxis->setRange(lower, upper);
}

void PlotterWidget::setValueAxisLimits(int lower, int upper)
{
    m_lowerLimit = lower;
    m_upperLimit = upper;
}

void PlotterWidget::applyValueAxisMode()
{
    if (m_vxControl == VAL_AXIS_DYNAMIC) {
        if (!hasTrackedValues())
            return; // nothing plotted yet: the axis keeps its range
        const double margin = 0.1 * std::abs(m_maxVal - m_minVal);
        plot()->yAxis->setRange(m_minVal - margin, m_maxVal + margin);
    } else if (m_vxControl == VAL_AXIS_FIXED) {
        plot()->yAxis->setRange(m_lowerLimit, m_upperLimit);
    }
}

void PlotterWidget::setVxControlType(ValAxisControl mode)
{
    m_vxControl = mode;
    if (mode == VAL_AXIS_USER)
        return;
    applyValueAxisMode();
    plot()->replot(QCustomPlot::rpQueuedReplot);
}

void PlotterWidget::setIsReplica(bool replica)
{
    m_replica = replica;
    if (replica && m_maximise) {
        m_maximise->setIcon(QIcon(QStringLiteral(":/images/close-plot.png")));
        m_maximise->setToolTip(tr("Close Window"));
    }
}

void PlotterWidget::setReportEngine(QObject *engine)
{
    m_reportEngine = engine;
    // Lines made where the answer was decoded, when the engine makes them.
    if (engine && engine->metaObject()->indexOfSignal("trendTracesReady(qint64,PlotTraces)") >= 0)
        connect(engine, SIGNAL(trendTracesReady(qint64, PlotTraces)), this,
                SLOT(onTracesReady(qint64, PlotTraces)));
    else if (engine)
        connect(engine, SIGNAL(trendReady(qint64, QList<TagLog>)), this,
                SLOT(onTrendReady(qint64, QList<TagLog>)));
    if (engine && engine->metaObject()->indexOfSignal("trendRefused(qint64,QString)") >= 0)
        connect(engine, SIGNAL(trendRefused(qint64, QString)), this, SLOT(onTrendRefused(qint64, QString)));
    if (engine && engine->metaObject()->indexOfSignal("trendNotice(qint64,QString)") >= 0)
        connect(engine, SIGNAL(trendNotice(qint64, QString)), this, SLOT(onTrendNotice(qint64, QString)));
}

void PlotterWidget::onTrendNotice(qint64 transactionNo, const QString &notice)
{
    if (!m_hasTransaction || transactionNo != m_lastTransaction)
        return;
    // Told while the answer is awaited (it is late), the notice ends the busy look;
    // the answer, should it come, still replaces it.
    canvas()->stopAndHideAnimation();
    setNotice(notice);
}

void PlotterWidget::onTrendRefused(qint64 transactionNo, const QString &reason)
{
    if (!m_hasTransaction || transactionNo != m_lastTransaction)
        return;
    m_hasTransaction = false;
    canvas()->stopAndHideAnimation();
    setNotice(reason);
}

void PlotterWidget::initPlot(const ReportQueryData &query)
{
    m_activeQuery = query;
    m_takeRange = true;
    plotActiveQuery();
}

void PlotterWidget::plotActiveQuery()
{
    clearPlots();
    TimeIntervalDef &interval = m_activeQuery.timeinterval;
    // "The last ..." of the server's log: by the server's clock.
    const qint64 now = ServerClock::instance().nowMs();
    if (interval.intervaltip == 0) {
        interval.endTime = now;
        interval.startTime = now - interval.timeValue;
    } else if (interval.intervaltip == 1) {
        interval.endTime = now - interval.timeValue;
        interval.startTime = interval.endTime - OlderThanSpanMs;
    }
    m_requestedStart = double(interval.startTime / 1000);
    m_requestedEnd = double(interval.endTime / 1000);
    {
        const QSignalBlocker blocker(plot()->xAxis);
        plot()->xAxis->setRange(m_requestedStart, m_requestedEnd);
    }
    printd(QStringLiteral("plotActiveQuery"));
    requestTrend();
}

void PlotterWidget::requestTrend()
{
    canvas()->showAndStartAnimation();
    // Only the newest answer is drawn: the one asked before is no longer wanted.
    if (m_hasTransaction)
        emit trendRequestWithdrawn(m_lastTransaction);
    // Two random numbers multiplied into 32 bits, as the server expects a
    // number of that size; computed unsigned so the product may wrap.
    const quint32 a = QRandomGenerator::global()->bounded(RAND_MAX);
    const quint32 b = QRandomGenerator::global()->bounded(RAND_MAX);
    m_lastTransaction = qint64(qint32(a * b));
    m_hasTransaction = true;
    emit requestTrendDataFromServer(m_lastTransaction, m_activeQuery);
}

void PlotterWidget::onRangeChanged(double lower, double upper)
{
    m_requestedStart = lower;
    m_requestedEnd = upper;
    if (upper <= m_loadedEnd && lower >= m_loadedStart &&
        (m_loadedEnd - m_loadedStart) <= 2 * (upper - lower))
        return;
    m_pendingRange = true;
    m_activeQuery.timeinterval.startTime = qint64(lower * 1000);
    m_activeQuery.timeinterval.endTime = qint64(upper * 1000);
    requestTrend();
}

void PlotterWidget::onTrendReady(qint64 transactionNo, const QList<TagLog> &samples)
{
    if (!m_hasTransaction || transactionNo != m_lastTransaction)
        return;
    onTracesReady(transactionNo, tracesOf(samples));
}

void PlotterWidget::onTracesReady(qint64 transactionNo, const PlotTraces &traces)
{
    if (!m_hasTransaction || transactionNo != m_lastTransaction)
        return;
    setNotice(QString());
    if (m_behaviour == PLOT_BEHAVE_COMPARISON)
        m_pendingRange = false;

    QCustomPlot *p = plot();
    const QSignalBlocker blockX(p->xAxis);
    const QSignalBlocker blockY(p->yAxis);
    m_minVal = TrackerStart;
    m_maxVal = -TrackerStart;

    double loadedStart = 999999999999.0;
    double loadedEnd = 0.0;
    const QList<int> &tags = m_activeQuery.tagfilter.itemIdList;
    for (int i = 0; i < tags.size(); ++i) {
        QCPGraph *graph = getGraphOfTag(tags.at(i));
        LinePaintProperties properties;
        properties.lineStyle = QCPGraph::lsLine;
        properties.color = QString::fromLatin1(Palette[i % 10]);
        properties.fill = false;
        // Of an empty answer every tag shows a point without value; of another, a tag it
        // does not name shows no point.
        PlotTrace trace = traces.value(tags.at(i));
        if (!traces.isEmpty() && !trace.points)
            trace.points = QSharedPointer<QCPGraphDataContainer>::create();
        const QPair<double, double> span = plotTrace(tags.at(i), trace, graph, properties);
        // A tag without samples has no first time (NaN) and cannot lower the start.
        if (span.first < loadedStart)
            loadedStart = span.first;
        if (span.second > loadedEnd)
            loadedEnd = span.second;
    }

    if (!m_pendingRange)
        p->xAxis->setRange(m_requestedStart, m_requestedEnd);
    m_pendingRange = false;
    m_loadedStart = loadedStart;
    m_loadedEnd = loadedEnd;
    if (m_takeRange) {
        p->xAxis->setRange(m_loadedStart, m_loadedEnd);
        m_takeRange = false;
    }
    emit plotsReady();
    applyValueAxisMode();
    canvas()->stopAndHideAnimation();
    p->replot(QCustomPlot::rpQueuedReplot);
}

double PlotterWidget::gapSeconds(const QVector<double> &times)
{
    QVector<double> steps;
    steps.reserve(times.size());
    for (int i = 1; i < times.size(); ++i) {
        const double step = times.at(i) - times.at(i - 1);
        if (step > 0)
            steps.append(step);
    }
    if (steps.isEmpty())
        return std::numeric_limits<double>::infinity();
    // The usual interval: the median, which an outage or two cannot move.
    const auto middle = steps.begin() + steps.size() / 2;
    std::nth_element(steps.begin(), middle, steps.end());
    return qMax(GapPeriods * *middle, MinGapSeconds);
}

QPair<QVector<double>, QVector<double>> PlotterWidget::logsToXY(const QList<TagLog> &samples, int tag)
{
    QVector<double> x;
    QVector<double> y;
    x.reserve(samples.size());
    y.reserve(samples.size());
    for (const TagLog &log : samples) {
        if (log.tagId != tag)
            continue;
        x.append(double(log.time / 1000));
        y.append(log.value);
    }
    const double gap = gapSeconds(x);
    if (!std::isfinite(gap))
        return {x, y};
    QVector<double> gx;
    QVector<double> gy;
    gx.reserve(x.size());
    gy.reserve(y.size());
    for (int i = 0; i < x.size(); ++i) {
        if (i > 0 && x.at(i) - x.at(i - 1) > gap) {
            gx.append((x.at(i - 1) + x.at(i)) / 2);
            gy.append(std::numeric_limits<double>::quiet_NaN());
        }
        gx.append(x.at(i));
        gy.append(y.at(i));
    }
    return {gx, gy};
}

QPair<double, double> PlotterWidget::plotTrendData(int tag, const QList<TagLog> &samples, QCPGraph *&graph,
                                                   const LinePaintProperties &properties)
{
    return plotTrace(tag, PlotTrace::of(samples, tag), graph, properties);
}

QPair<double, double> PlotterWidget::plotTrace(int tag, const PlotTrace &trace, QCPGraph *&graph,
                                               const LinePaintProperties &properties)
{
    QCustomPlot *p = plot();
    QSharedPointer<QCPGraphDataContainer> points = trace.points;
    double first = trace.firstTime;
    double last = trace.lastTime;
    if (!points) {
        points = QSharedPointer<QCPGraphDataContainer>::create();
        first = last = nowSeconds();
        points->add(QCPGraphData(first, std::numeric_limits<double>::quiet_NaN()));
    }

    if (!graph) {
        graph = new TrendGraph(p->xAxis, p->yAxis);
        graph->setLineStyle(toLineStyle(properties.lineStyle));
        graph->setProperty(DiscMarkerProperty, true);
    }
    const QColor color(properties.color);
    graph->setPen(QPen(color, 2));
    // The disc follows the pen, as a disc scatter drawn as a shape would.
    if (graph->property(DiscMarkerProperty).toBool())
        graph->setScatterStyle(discMarker(graph->pen(), p->bufferDevicePixelRatio()));
    graph->setName(tr("%1 %2").arg(getLegendName(), getTagDisplayString(tag)));
    if (properties.fill) {
        QColor fill = color;
        fill.setAlpha(130);
        graph->setBrush(QBrush(fill));
    }
    // The points are taken over, not copied: the graph owns them from now on.
    graph->setData(points);
    p->legend->setVisible(m_showLegend);
    p->replot(QCustomPlot::rpQueuedReplot);

    // The maximum starts from 0 once there is a value. Only finite values
    // count: a graph without one leaves the trackers at their start values,
    // which must never reach an axis.
    if (trace.hasValue) {
        m_minVal = qMin(m_minVal, trace.minimum);
        m_maxVal = qMax(m_maxVal, trace.maximum);
    }
    setGraphOfTag(tag, graph);

    if (points->isEmpty())
        return {std::numeric_limits<double>::quiet_NaN(), nowSeconds()};
    return {first, last};
}

QCPGraph *PlotterWidget::getGraphOfTag(int tag) const
{
    const int i = m_tags.indexOf(tag);
    return i < 0 ? nullptr : m_graphs.at(i);
}

void PlotterWidget::setGraphOfTag(int tag, QCPGraph *graph)
{
    const int i = m_tags.indexOf(tag);
    if (i >= 0) {
        m_graphs[i] = graph;
        return;
    }
    m_tags.append(tag);
    m_graphs.append(graph);
}

bool PlotterWidget::isDataInsideOfRange(double lower, double upper) const
{
    const auto inside = [this](double v) {
        return v >= m_loadedStart && v <= m_loadedEnd;
    };
    return inside(lower) && inside(upper);
}

QString PlotterWidget::getTagDisplayString(int tag) const
{
    if (m_showDescription) {
        const QModelIndex item =
            m_tchModel ? m_tchModel->getTagModelItem(tag, DescriptionColumn) : QModelIndex();
        return item.isValid() ? item.data().toString() : QStringLiteral("tag");
    }
    return m_tchModel ? m_tchModel->getTagNameWithID(tag) : QStringLiteral("None");
}

QString PlotterWidget::getLegendName() const
{
    QString kind;
    switch (m_activeQuery.reptypedef.repTip) {
    case 21:
        kind = tr("averages for ");
        break;
    case 22:
        kind = tr("sums for ");
        break;
    case 23:
        kind = tr("maximums for ");
        break;
    case 24:
        kind = tr("minimums for ");
        break;
    case 25:
        kind = tr("medians for ");
        break;
    case 26:
        kind = tr("changes for ");
        break;
    default:
        return QString();
    }
    QString period;
    switch (m_activeQuery.reptypedef.periodTip) {
    case 1:
        period = tr("Mınute ");
        break;
    case 2:
        period = tr("Hourly ");
        break;
    case 3:
        period = tr("Dailly ");
        break;
    case 4:
        period = tr("Weekly ");
        break;
    case 5:
        period = tr("Monthly ");
        break;
    case 6:
        period = tr("Yearly ");
        break;
    default:
        break;
    }
    return period + kind;
}

void PlotterWidget::showDrawer()
{
    if (m_topDrawer)
        m_topDrawer->slideIn();
    if (m_zoomDrawer)
        m_zoomDrawer->slideIn();
    m_hideTimer.stop();
}

void PlotterWidget::hideDrawer()
{
    if (m_topDrawer)
        m_topDrawer->slideOut();
    if (m_zoomDrawer)
        m_zoomDrawer->slideOut();
}

void PlotterWidget::startHideTimer()
{
    m_hideTimer.start();
}

void PlotterWidget::onToolButton_settings_clicked()
{
    PlotterMenu menu(this);
    menu.setLatestSecond(m_showLastSeconds);
    menu.setShowLegend(m_showLegend);
    connect(&menu, &PlotterMenu::printClicked, this, &PlotterWidget::printPlot);
    connect(&menu, &PlotterMenu::followClicked, this, &PlotterWidget::followLastValue);
    connect(&menu, &PlotterMenu::rescaleClicked, this, &PlotterWidget::rescaleValueAxis);
    connect(&menu, &PlotterMenu::showLegendClicked, this, &PlotterWidget::setShowLegend);
    connect(&menu, &PlotterMenu::latestSecondChanged, this, &PlotterWidget::setShowLastSeconds);
    menu.move(mapToGlobal(QPoint(0, 0)));
    NestedLoop::exec(this, &menu);
}

void PlotterWidget::onToolButton_maximise_clicked()
{
    if (m_replica)
        emit killMe();
    else
        emit detachChart();
}

void PlotterWidget::onToolButton_zoomIn_clicked()
{
    canvas()->zoomInXRange();
}

void PlotterWidget::onToolButton_zoomOut_clicked()
{
    canvas()->zoomOutXRange();
}

void PlotterWidget::onRangeApplied()
{
    onUserAction();
    if (!m_startEdit || !m_endEdit)
        return;
    m_range->refresh();
    const double lower = double(m_startEdit->dateTime().toMSecsSinceEpoch() / 1000);
    const double upper = double(m_endEdit->dateTime().toMSecsSinceEpoch() / 1000);
    emit canvas()->requestRangeData(lower, upper);
    plot()->xAxis->setRange(lower, upper);
}

void PlotterWidget::printPlot()
{
    const QString name = NestedLoop::saveFileName(this, this, tr("Save Chart"),
                                                  QDir::homePath() + QDir::separator() + "chart.png",
                                                  tr("Images (*.png *.jpg *.bmp *.pdf)"));
    if (name.isEmpty())
        return;
    QString error;
    if (!savePlotTo(name, &error))
        NestedLoop::message(this, QMessageBox::Warning, this, tr("Save Chart"),
                            tr("The chart could not be saved.\n%1").arg(error));
}

bool PlotterWidget::savePlotTo(const QString &fileName, QString *error)
{
    QCustomPlot *p = plot();
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // The plotting library writes to a path of its own; the finished picture is then
    // put in place whole, so a failed save never leaves a cut file under the name.
    QTemporaryDir work;
    const QString built =
        work.filePath(QStringLiteral("chart.") + (suffix.isEmpty() ? QStringLiteral("png") : suffix));
    bool drawn = false;
    if (!work.isValid())
        drawn = false;
    else if (suffix == QLatin1String("jpg"))
        drawn = p->saveJpg(built, p->width(), p->height(), 1.0, -1, 96);
    else if (suffix == QLatin1String("bmp"))
        drawn = p->saveBmp(built, p->width(), p->height(), 1.0, 96);
    else if (suffix == QLatin1String("pdf"))
        drawn = p->savePdf(built, p->width(), p->height(), QCP::epAllowCosmetic, QString(), QString());
    else
        drawn = p->savePng(built, p->width(), p->height(), 1.0, -1, 96);
    if (!drawn) {
        if (error)
            *error = tr("The chart could not be drawn into a picture.");
        return false;
    }
    return SafeFileWriter::copyFile(built, fileName, error);
}

void PlotterWidget::printd(const QString &text) const
{
    qDebug().noquote() << QStringLiteral("[%1] %2").arg(
        QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), text);
}

void PlotterWidget::clearPlots()
{
    plot()->clearGraphs();
    m_tags.clear();
    m_graphs.clear();
    plot()->replot(QCustomPlot::rpQueuedReplot);
}

void PlotterWidget::setNotice(const QString &text)
{
    QCustomPlot *p = plot();
    if (text.isEmpty()) {
        if (m_notice)
            p->removeItem(m_notice);
        m_notice = nullptr;
        p->replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    if (!m_notice) {
        m_notice = new QCPItemText(p);
        m_notice->setClipToAxisRect(false);
        m_notice->position->setType(QCPItemPosition::ptAxisRectRatio);
        m_notice->position->setCoords(0.5, 0.5);
        m_notice->setPositionAlignment(Qt::AlignCenter);
        m_notice->setTextAlignment(Qt::AlignCenter);
        m_notice->setPadding(QMargins(8, 4, 8, 4));
        m_notice->setPen(QPen(QColor(180, 40, 40)));
        m_notice->setBrush(QBrush(QColor(255, 255, 255, 230)));
        m_notice->setColor(QColor(150, 20, 20));
        m_notice->setSelectable(false);
    }
    m_notice->setText(text);
    p->replot(QCustomPlot::rpQueuedReplot);
}

QString PlotterWidget::notice() const
{
    return m_notice ? m_notice->text() : QString();
}

void PlotterWidget::placeLegend()
{
    QCustomPlot *p = plot();
    QCPLegend *legend = p->legend;
    if (!legend)
        return;
    QCPLayoutGrid *layout = p->plotLayout();
    if (QCPLayoutInset *inset = p->axisRect() ? p->axisRect()->insetLayout() : nullptr) {
        if (legend->layout() == inset) {
            // Out of the plot area, into a row of its own below it.
            inset->take(legend);
            legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
            legend->setMargins(QMargins(4, 0, 4, 2));
            legend->setRowSpacing(0);
        }
    }
    // A hidden legend leaves its row, so the plot area takes the height.
    const bool inLayout = legend->layout() == layout;
    if (legend->visible() && !inLayout) {
        layout->addElement(layout->rowCount(), 0, legend);
        layout->setRowStretchFactor(layout->rowCount() - 1, 0.001);
        // The layout squeezes every row alike once the heights run short; the
        // plot area's fixed minimum would take the legend's text height.
        if (QCPAxisRect *rect = p->axisRect())
            rect->setMinimumSize(rect->minimumSize().width(), 0);
    } else if (!legend->visible() && inLayout) {
        layout->take(legend);
        layout->simplify();
    }
    // As many columns as fit at about 160 pixels each; the entries are laid
    // out again only when their number or the columns change.
    const QPair<int, int> shape(qMax(1, p->width() / 160), legend->itemCount());
    if (shape != m_legendShape) {
        m_legendShape = shape;
        legend->setWrap(shape.first);
        legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
    }
    // Entries come without room above and below, so their text would touch
    // the legend's frame; graphs made anew bring new entries.
    for (int i = 0; i < legend->itemCount(); ++i) {
        QCPAbstractLegendItem *entry = legend->item(i);
        if (entry && entry->margins().top() != LegendEntryPadding) {
            QMargins margins = entry->margins();
            margins.setTop(LegendEntryPadding);
            margins.setBottom(LegendEntryPadding);
            entry->setMargins(margins);
        }
    }
}
