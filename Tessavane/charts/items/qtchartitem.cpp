/*
 * Builds a bar, pie or line chart from a page record and keeps it filled with tag values.
 * createChartWidget() picks the builder by the record's chart type, and changeSeries() swaps the
 * bar or pie series shown. After that a timer runs addNewGraphData(), which matches bars and
 * slices to the record's lines by index. A line chart instead sends one trend request, polls for
 * the answer, has it decoded off the GUI thread and draws it in applyTrend(). The transaction
 * number ties request, answer and decoded result together, so it must be set before the first
 * build.
 */
#include "qtchartitem.h"

#include <QGraphicsSimpleTextItem>

#include "chartitemresources.h"
#include "detachdialog.h"
#include "drilldownslice.h"

#include "charts/plot/trenddata.h"
#include "charts/plot/trenddecodejob.h"
#include "charts/realtime/chartrecord.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/serverclock.h"
#include "pages/items/stalelook.h"
#include "pages/scadascene.h"
#include "pages/texts/tagtext.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"

#include "QorvexApi/user/reportquerydata.h"

#include <QDateTime>
#include <QDebug>
#include <QGraphicsSceneEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStandardItem>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

using namespace QtCharts;

namespace {

constexpr int TagDescriptionColumn = 21;
constexpr int NoValueYet = 111111;

bool isTagId(int id)
{
    // The upper bound is excluded: 63999 is an id, 64000 is not. readTagValue() gives 0 for an id
    // outside the range without asking the client.
    return id >= 0 && id < 64000;
}

// A bar or slice of a tag without a number (say one the loaded project does
// not define) takes no room: no 0 stands in for its value, its label says why.
double chartedValue(double value)
{
    return std::isnan(value) ? 0.0 : value;
}

// Font sizes of 0 come from records saved before the fields existed: keep Qt's.
QFont withPixelSize(QFont font, int pixelSize)
{
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

void colourAxis(QAbstractAxis *axis, const QColor &colour)
{
    if (!axis)
        return;
    axis->setLinePenColor(colour);
    axis->setLabelsBrush(QBrush(colour));
    axis->setTitleBrush(QBrush(colour));
}

} // namespace

QtChartItem::QtChartItem(ScadaScene *scene, RealTimeChartItemLoadData_t *record)
    : QChart(nullptr)
    , RootItem(record->rootData)
    , m_record(record)
    , m_scene(scene)
{
    // Both intervals are set before init(), which starts the live timer itself and, for a line
    // chart, starts the trend timer through requestTrend().
    m_liveTimer.setInterval(LiveIntervalMs);
    m_trendTimer.setInterval(TrendPollIntervalMs);
    init();
}

QtChartItem::~QtChartItem()
{
    m_liveTimer.stop();
    m_trendTimer.stop();
    // An answer still outstanding would stay in the connection's list for good.
    if (m_trendComm)
        m_trendComm->cancelTrendData(m_transactionNo);
    // Series and axes are the chart's and die with it; a replica's record is its own.
    if (m_replica)
        deleteChartRecord(m_record);
}

void QtChartItem::init()
{
    initChartItemResources();
    setOpacity(0.999);
    setScadaItemType(SCADA_ITEM_CHART);
    setPos(scadaItemX(), scadaItemY());
    setZValue(scadaItemZVal());
    connect(&m_liveTimer, &QTimer::timeout, this, &QtChartItem::addNewGraphData);
    // A detach window resizes its replica.
    connect(this, &QGraphicsWidget::geometryChanged, this, &QtChartItem::fitSideLegend);
    scadaobj_update();
    // The transaction number, the shown seconds and the margin must be in place before
    // createChartWidget(), because a line chart computes its time window and sends its request
    // from there.
    m_transactionNo = CoreApp::getRandomNumber();
    m_showLastSeconds = m_record->ShowLastSeconds;
    m_margin = 600;
    createChartWidget();
    setFlags(flags() | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsFocusable);
    m_liveTimer.start();
    // Hover handlers get no events from the scene unless the item accepts them.
    setAcceptHoverEvents(true);
}

void QtChartItem::scadaobj_update()
{
    Comm *comm = Comm::instance();
    // A preview shows a picture in place of values, so its tags are not read here.
    if (!comm || m_record->ChartViewType != 0)
        return;
    for (const ChartLineData &line : qAsConst(m_record->lines)) {
        QVariant value;
        comm->bus_read_etiket_value(&value, static_cast<unsigned long>(line.tagId));
    }
}

double QtChartItem::readTagValue(int tagId) const
{
    Comm *comm = Comm::instance();
    if (!comm || !isTagId(tagId))
        return 0;
    const auto id = static_cast<unsigned long>(tagId);
    QVariant value;
    // A defined tag still waiting for its first value counts as 0. An undefined tag goes on to
    // numberOf() instead, so that its label can say why it has no number rather than show a plain
    // 0.
    if (comm->bus_read_etiket_value(&value, id) == NoValueYet && !comm->tagTable().isUndefined(id))
        return 0;
    return comm->tagTable().numberOf(value, id);
}

QString QtChartItem::noValueText(int tagId, double value)
{
    // A null string marks a real number. barLabel() tests for it with isNull(), so returning an
    // empty but non-null string here would add a stray space to the label.
    return std::isnan(value) ? TagText::getTagValueString(tagId) : QString();
}

QString QtChartItem::barLabel(int tagId, double value) const
{
    const QString label = getTagDisplayString(tagId);
    const QString none = noValueText(tagId, value);
    return none.isNull() ? label : label + QLatin1Char(' ') + none;
}

QColor QtChartItem::textColor() const
{
    return QColor(m_record->TxtColor);
}

void QtChartItem::createChartWidget()
{
    // The tag list is rebuilt from the record on each build. requestTrend() asks for these tags
    // and parseTrendData() lets only these through, so it has to be filled before a line chart is
    // created.
    m_lineTags.clear();
    for (const ChartLineData &line : qAsConst(m_record->lines))
        m_lineTags.append(line.tagId);
    if (m_timeAxis)
        m_timeAxis->deleteLater();
    if (m_valueAxis)
        m_valueAxis->deleteLater();
    // deleteLater() acts only once control is back in the event loop. Until then the guarded
    // pointers would still name the old axes, so they are cleared by hand.
    m_timeAxis = nullptr;
    m_valueAxis = nullptr;

    switch (m_record->ChartType) {
    case 2:
        createPieChartWidget();
        break;
    case 1:
        createBarChartWidget();
        break;
    case 0:
        createLineChartWidget();
        break;
    default:
        // An unknown chart type gets title, colours and legend but no series.
        applyCommonLook(true);
        break;
    }
    // The font comes before fitSideLegend(), which measures the legend's preferred size. With the
    // order reversed the legend would be as wide as labels in the old font.
    legend()->setFont(withPixelSize(legend()->font(), m_record->LegendFontSize));
    fitSideLegend();
}

// Qt Charts gives a legend beside the plot at most two fifths of the chart's width and
// cuts its labels to that, however much room the plot leaves: a pie is as wide as it is
// high. A pie's side legend is laid out here instead, over the plot area: as wide as its
// labels, the pie keeping at least a third of the width, its entries stacked and centred
// beside the pie, which is drawn in the rest as Qt would draw it there.
void QtChartItem::fitSideLegend()
{
    // Laying the chart out may move it again.
    if (m_fittingLegend)
        return;
    // The rollback resets the flag on each way out of this method, the early returns included.
    // While it is set, a geometryChanged signal raised by the layout work below ends at the check
    // above instead of recursing.
    const QScopedValueRollback<bool> fitting(m_fittingLegend, true);
    QLegend *shown = legend();
    const Qt::Alignment side = legendAlignment(m_record->LegendAlignment);
    const bool fit = m_pieSeries && m_record->ChartType == 2 && m_record->ShowLegend &&
                     (side == Qt::AlignLeft || side == Qt::AlignRight);
    // Undoes an earlier fit, for instance after the legend was switched off or moved to the top.
    // The pie goes back to the middle and to its default size, as nothing else in this class
    // resets them.
    if (!fit) {
        if (!shown->isAttachedToChart()) {
            shown->attachToChart();
            shown->setAlignment(side);
        }
        if (m_pieSeries) {
            m_pieSeries->setHorizontalPosition(0.5);
            m_pieSeries->setPieSize(DefaultPieSize);
        }
        return;
    }
    if (shown->isAttachedToChart())
        shown->detachFromChart();
    // A detached legend stacks its entries from the top, each starting at the left.
    shown->setAlignment(Qt::AlignLeft);
    // With the legend detached the plot area is the whole content.
    if (QGraphicsLayout *chartLayout = layout())
        chartLayout->activate();
    // The area is empty while the chart has no room yet. The method then leaves early and runs
    // again on the next geometryChanged.
    const QRectF content = plotArea();
    if (content.width() <= 0 || content.height() <= 0)
        return;
    const QSizeF wanted = shown->effectiveSizeHint(Qt::PreferredSize);
    // Take a content area of 600 x 300 at the origin and a legend on the right. A wanted width of
    // 150 is granted and the pie keeps 450. A wanted width of 500 is cut to 400, two thirds of
    // 600, and the pie keeps 200.
    const qreal width = qMin(wanted.width(), content.width() * 2 / 3);
    // Centred when the entries fit one column; below them the legend reaches the bottom,
    // so that its column is never cut short.
    const qreal top = qMax(content.top(), content.center().y() - wanted.height() / 2);
    shown->setGeometry(QRectF(side == Qt::AlignRight ? content.right() - width : content.left(), top, width,
                              content.bottom() - top));
    shown->update();
    const QRectF pieArea =
        side == Qt::AlignRight ? content.adjusted(0, 0, -width, 0) : content.adjusted(width, 0, 0, 0);
    // The position is a share of the whole plot area's width, and the size a share of its shorter
    // side, so both are converted from the pie's part. With 200 of 600 x 300 left for the pie, its
    // centre at 100 becomes 0.167, and its size 0.7 * 200 / 300 = 0.467.
    m_pieSeries->setHorizontalPosition((pieArea.center().x() - content.left()) / content.width());
    m_pieSeries->setPieSize(DefaultPieSize * qMin(pieArea.width(), pieArea.height()) /
                            qMin(content.width(), content.height()));
}

// Each builder calls this first. It may change the geometry and so run fitSideLegend() while an
// older series is still shown; the call at the end of createChartWidget() then lays out the
// finished chart.
void QtChartItem::applyCommonLook(bool allAnimations)
{
    setTitle(m_record->ChartTitle);
    // With allAnimations false only the series move and the axes do not. Bar charts ask for that,
    // and their axes are made anew whenever a live value changes.
    if (m_record->IsAnimated)
        setAnimationOptions(allAnimations ? QChart::AllAnimations : QChart::SeriesAnimations);
    else
        setAnimationOptions(QChart::NoAnimation);
    legend()->setVisible(m_record->ShowLegend);
    setGeometry(scadaItemX(), scadaItemY(), scadaItemW(), scadaItemH());
    // The series are child items: the stale look must lie above them. A
    // placeholder picture shows no values.
    if (m_record->ChartViewType == 0) {
        // The overlay is made once, as a child of the chart, and later builds only have it follow
        // the chart again.
        if (!m_staleLook)
            m_staleLook = new StaleLookItem(this);
        m_staleLook->followParent();
    }
    setBackgroundBrush(QBrush(QColor(m_record->BgColor)));
    setPlotAreaBackgroundBrush(QBrush(QColor(m_record->PaColor)));
    setPlotAreaBackgroundVisible(true);
    setTitleBrush(QBrush(textColor()));
    legend()->setAlignment(legendAlignment(m_record->LegendAlignment));
    legend()->setLabelColor(textColor());
}

Qt::Alignment QtChartItem::legendAlignment(int stored)
{
    // Qt Charts lays a legend out on one side only; any other value (0 in
    // older pages) would leave it out altogether although it is switched on.
    const Qt::Alignment sides =
        Qt::Alignment(stored) & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignTop | Qt::AlignBottom);
    // Exactly one side must remain after masking. Top combined with a horizontal centre flag gives
    // top, while left and right together match no single side and fall back to the default.
    for (Qt::Alignment side : {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop, Qt::AlignBottom}) {
        if (sides == side)
            return side;
    }
    return DefaultLegendAlignment;
}

// Makes the given series the one shown; null leaves the chart without the former one. Passing the
// current series is allowed and used for live updates: it is taken out and added again, which also
// detaches it from its axes.
void QtChartItem::changeSeries(QAbstractSeries *series)
{
    const QList<QAbstractSeries *> shown = QChart::series();
    if (m_currentSeries && shown.contains(m_currentSeries.data())) {
        removeSeries(m_currentSeries);
        m_currentSeries->setParent(this); // removal hands the series back; keep it a child
    }
    if (series) {
        // Catches a series that is in the chart without being the current one, since a chart
        // refuses to add the same series twice.
        if (QChart::series().contains(series))
            removeSeries(series);
        addSeries(series);
    }
    m_currentSeries = series;
}

QAbstractBarSeries *QtChartItem::orientationSeries() const
{
    // Orientation 0 stands for upright bars and 1 for horizontal ones, as in
    // createBarChartWidget(). Any other value has no series, and callers must cope with null.
    switch (m_record->ChartOrientation) {
    case 0:
        return m_barSeries.data();
    case 1:
        return m_hBarSeries.data();
    default:
        return nullptr;
    }
}

QString QtChartItem::getTagDisplayString(int tagId) const
{
    CoreApp *core = CoreApp::instance();
    TagChannelItemModel *model = core ? core->getTagChannelItemModel() : nullptr;
    if (m_record->ShowDescription) {
        const QModelIndex item = model ? model->getTagModelItem(tagId, TagDescriptionColumn) : QModelIndex();
        return item.isValid() ? item.data().toString() : QStringLiteral("tag");
    }
    return model ? model->getTagNameWithID(tagId) : QStringLiteral("None");
}

// Puts the category axis on the series' category side and colours the value
// axis that createDefaultAxes made on the other side.
void QtChartItem::attachBarAxes(QAbstractBarSeries *series, bool applyFonts)
{
    const QColor colour = textColor();
    m_categoryAxis = new QBarCategoryAxis(this);
    m_categoryAxis->append(tr("Data"));
    colourAxis(m_categoryAxis, colour);
    // createDefaultAxes() deletes the axes already in the chart and makes new ones for its series.
    // The new category axis survives because it is not added until further down.
    createDefaultAxes();
    if (!series)
        return;
    const bool horizontal = m_record->ChartOrientation == 1;
    const Qt::Orientation categorySide = horizontal ? Qt::Vertical : Qt::Horizontal;
    const Qt::Orientation valueSide = horizontal ? Qt::Horizontal : Qt::Vertical;
    // The default axis on the category side makes way for the one labelled "Data". removeAxis()
    // hands ownership back, so the axis has to be deleted here.
    for (QAbstractAxis *axis : axes(categorySide, series)) {
        removeAxis(axis);
        axis->deleteLater();
    }
    addAxis(m_categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    series->attachAxis(m_categoryAxis);
    const QList<QAbstractAxis *> valueAxes = axes(valueSide, series);
    QAbstractAxis *valueAxis = valueAxes.isEmpty() ? nullptr : valueAxes.first();
    colourAxis(valueAxis, colour);
    if (applyFonts) {
        for (QAbstractAxis *axis : axes())
            axis->setLabelsFont(withPixelSize(axis->labelsFont(), m_record->AxisFontSize));
    }
    // Two limits of 0 mean that no range is set, and the axis keeps the one Qt derived from the
    // values. Limits of 0 and 100 fix the axis to that range.
    if (valueAxis && (m_record->UpperLimit != 0 || m_record->LowerLimit != 0))
        valueAxis->setRange(m_record->LowerLimit, m_record->UpperLimit);
}

void QtChartItem::createBarChartWidget()
{
    applyCommonLook(false);
    if (m_categoryAxis)
        m_categoryAxis->deleteLater();
    // Both series are checked, because the orientation may have changed since the last build and
    // the old bars may belong to the other one.
    for (QAbstractSeries *old : {static_cast<QAbstractSeries *>(m_barSeries.data()),
                                 static_cast<QAbstractSeries *>(m_hBarSeries.data())}) {
        if (!old)
            continue;
        if (QChart::series().contains(old))
            removeSeries(old);
        // currentSeries() must not hand out a series that is waiting for its deletion.
        if (old == m_currentSeries)
            m_currentSeries = nullptr;
        old->deleteLater();
    }
    m_barSeries = nullptr;
    m_hBarSeries = nullptr;
    QAbstractBarSeries *series = nullptr;
    if (m_record->ChartOrientation == 1)
        series = m_hBarSeries = new QHorizontalBarSeries(this);
    else if (m_record->ChartOrientation == 0)
        series = m_barSeries = new QBarSeries(this);
    if (series) {
        // One set with a single value is made for each line, in the record's order.
        // addNewGraphData() finds the set by that index, so skipping a line here would shift the
        // values of those after it.
        for (int i = 0; i < m_record->lines.size(); ++i) {
            const int tag = m_record->lines.at(i).tagId;
            const double value = readTagValue(tag);
            auto *set = new QBarSet(barLabel(tag, value));
            set->append(chartedValue(value));
            set->setBrush(QBrush(QColor(chartLineColour(m_record, i))));
            series->append(set);
        }
        changeSeries(series);
        series->setBarWidth(0.9);
    }
    // The series has to be in the chart by now, as the default axes are made for the series found
    // there.
    attachBarAxes(series, true);
}

void QtChartItem::createPieChartWidget()
{
    applyCommonLook(true);
    if (m_pieSeries) {
        if (QChart::series().contains(m_pieSeries.data()))
            removeSeries(m_pieSeries);
        if (m_pieSeries == m_currentSeries)
            m_currentSeries = nullptr;
        m_pieSeries->deleteLater();
    }
    m_pieSeries = new QPieSeries(this);
    m_pieSeries->setName(m_record->ChartTitle);
    // Slices follow the record's order too, so that the live update can find a line's slice by
    // index.
    for (int i = 0; i < m_record->lines.size(); ++i) {
        const int tag = m_record->lines.at(i).tagId;
        const double value = readTagValue(tag);
        auto *slice = new DrilldownSlice(chartedValue(value), getTagDisplayString(tag));
        slice->showValue(value, noValueText(tag, value));
        const QColor colour(chartLineColour(m_record, i));
        slice->setBrush(QBrush(colour));
        slice->setLabelColor(colour);
        slice->setLabelFont(withPixelSize(slice->labelFont(), m_record->AxisFontSize));
        m_pieSeries->append(slice);
    }
    changeSeries(m_pieSeries);
    legend()->setFont(withPixelSize(legend()->font(), m_record->LegendFontSize));
}

void QtChartItem::setShown(bool shown)
{
    if (!shown) {
        m_liveTimer.stop();
        return;
    }
    // Coming back into view refreshes the chart at once instead of after a full interval. If the
    // timer is already running nothing happens, so repeated calls do no harm.
    if (!m_liveTimer.isActive()) {
        addNewGraphData();
        m_liveTimer.start();
    }
}

void QtChartItem::addNewGraphData()
{
    if (!Comm::instance())
        return;
    bool changed = false;
    QAbstractBarSeries *bars = m_record->ChartType == 1 ? orientationSeries() : nullptr;
    for (int i = 0; i < m_record->lines.size(); ++i) {
        const double value = readTagValue(m_record->lines.at(i).tagId);
        if (m_record->ChartType == 1) {
            // A line without a matching set, such as one added to the record after the last build,
            // gives null and is passed over.
            QBarSet *set = bars && i < bars->count() ? bars->barSets().at(i) : nullptr;
            const int tag = m_record->lines.at(i).tagId;
            const QString label = barLabel(tag, value);
            // The charted value is compared, not the raw one: NaN never equals itself and would
            // force a redraw every second. The label is compared as well, because a tag going from
            // 0 to no number keeps the charted 0 and changes only its text.
            if (set && set->count() > 0 && !(set->at(0) == chartedValue(value) && set->label() == label)) {
                set->remove(0);
                set->append(chartedValue(value));
                set->setLabel(label);
                changed = true;
            }
        } else if (m_record->ChartType == 2) {
            auto *slice = m_pieSeries && i < m_pieSeries->count()
                              ? qobject_cast<DrilldownSlice *>(m_pieSeries->slices().at(i))
                              : nullptr;
            const QString none = noValueText(m_record->lines.at(i).tagId, value);
            if (slice && !(slice->value() == chartedValue(value) && slice->noValueText() == none)) {
                slice->showValue(value, none);
                changed = true;
            }
        }
    }
    // Nothing is rebuilt when all values stayed the same. Line charts also leave here, as neither
    // branch of the loop applies to them.
    if (!changed)
        return;
    if (m_record->ChartType == 1) {
        // Adding the same series again and making new axes lets the value range fit the new
        // numbers, unless the record sets limits.
        changeSeries(bars);
        attachBarAxes(bars, false);
    } else if (m_record->ChartType == 2) {
        changeSeries(m_pieSeries);
        createDefaultAxes();
        // The labels grew or shrank with their values.
        fitSideLegend();
    }
}

void QtChartItem::createLineChartWidget()
{
    applyCommonLook(true);
    const QColor colour = textColor();
    m_timeAxis = new QDateTimeAxis(this);
    m_timeAxis->setFormat(QStringLiteral("hh:mm:ss"));
    m_timeAxis->setTitleText(QStringLiteral("Date"));
    addAxis(m_timeAxis, Qt::AlignBottom);
    m_valueAxis = new QValueAxis(this);
    m_valueAxis->setLabelFormat(QStringLiteral("%i"));
    m_valueAxis->setTitleText(QStringLiteral("Value"));
    addAxis(m_valueAxis, Qt::AlignLeft);
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(m_timeAxis.data()),
                                static_cast<QAbstractAxis *>(m_valueAxis.data())}) {
        colourAxis(axis, colour);
        axis->setLabelsFont(withPixelSize(axis->labelsFont(), m_record->AxisFontSize));
    }
    // Logged samples carry the server's time.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(ServerClock::instance().nowMs());
    // Shows the last hour until applyTrend() sets the range of the samples received.
    m_timeAxis->setRange(now.addSecs(-3600), now);
    update();

    // This builder can run more than once. A second plain connection would poll twice on each
    // tick.
    connect(&m_trendTimer, &QTimer::timeout, this, &QtChartItem::pollTrendData, Qt::UniqueConnection);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // The window reaches back by the shown seconds plus the margin, both turned into milliseconds.
    // With 3600 and 600 it starts 4,200,000 ms before now. The seconds are widened first, since 30
    // days, 2,592,000 s, times 1000 would overflow an int.
    requestTrend(nowMs - qint64(m_showLastSeconds) * 1000 - qint64(m_margin * 1000), nowMs);
}

void QtChartItem::requestTrend(qint64 startMs, qint64 endMs)
{
    Comm *comm = Comm::instance();
    if (!comm)
        return;
    comm->requestTrendData(m_transactionNo, chartTrendQuery(m_lineTags, startMs, endMs));
    // Remembered so that the destructor cancels on the connection that took the request. The
    // guarded pointer turns null if that connection is destroyed first.
    m_trendComm = comm;
    m_trendTimer.start();
}

void QtChartItem::pollTrendData()
{
    Comm *comm = Comm::instance();
    if (!comm)
        return;
    TrendAnswer answer = comm->takeTrendAnswer(m_transactionNo);
    // The timer keeps running, so the next tick asks again.
    if (answer.state == TrendAnswer::Waiting)
        return;
    if (answer.state == TrendAnswer::Late) {
        // Told, and looked for on: a late answer still shows.
        setNotice(answer.refusal);
        return;
    }
    // A refusal or a complete answer ends the polling; one request gets one final answer.
    m_trendTimer.stop();
    if (answer.state == TrendAnswer::Refused) {
        setNotice(answer.refusal);
        return;
    }
    // The bytes are decoded off the GUI thread and drawn in applyTrend().
    parseTrendData(&answer.bytes);
}

void QtChartItem::setNotice(const QString &text)
{
    // The text item is made with the first notice and then reused. An empty text only hides it,
    // and notice() then reports none.
    if (!m_notice) {
        m_notice = new QGraphicsSimpleTextItem(this);
        m_notice->setBrush(QColor(150, 20, 20));
        m_notice->setZValue(1000);
    }
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    const QRectF area = plotArea();
    // Centring depends on the size of the text, so it follows setText().
    m_notice->setPos(area.center() - m_notice->boundingRect().center());
}

QString QtChartItem::notice() const
{
    return m_notice && m_notice->isVisible() ? m_notice->text() : QString();
}

TrendDecodeJob *QtChartItem::decoder()
{
    if (!m_decoder) {
        m_decoder = new TrendDecodeJob(this);
        // Each tag's points are made on the worker: a series takes them over whole.
        m_decoder->setPrepare([](TrendDecodeResult &result) {
            // This runs on the worker thread. The lambda captures nothing and calls only the
            // static linePointsOf(), and it must stay that way, as the chart may be used by the
            // GUI thread meanwhile.
            for (auto it = result.table.cbegin(); it != result.table.cend(); ++it)
                result.linePoints.insert(it.key(), linePointsOf(it.value()));
        });
        connect(m_decoder, &TrendDecodeJob::decoded, this, &QtChartItem::applyTrend);
    }
    return m_decoder;
}

bool QtChartItem::isDecodingTrend() const
{
    return m_decoder && m_decoder->isBusy();
}

void QtChartItem::applyTrend(const TrendDecodeResult &result)
{
    // The table is kept even from a superseded answer, because parseTrendData() passes it to the
    // next decode as the starting point.
    m_trend = result.table;
    // A newer request superseded this answer; its own answer draws every
    // tag of the table again.
    if (result.transaction != m_transactionNo)
        return;
    m_margin = result.leading;
    setNotice(result.whole ? QString() : TrendDecodeJob::cutShortNotice());
    for (QLineSeries *series : qAsConst(m_lineSeries)) {
        removeSeries(series);
        series->deleteLater();
    }
    // plotLine() appends one entry to each of these four lists per series, so an index means the
    // same tag in all of them. They have to be cleared together.
    m_plottedTags.clear();
    m_lineSeries.clear();
    m_plottedTags2.clear();
    m_lastTimes.clear();
    double first = 0;
    double last = 0;
    bool any = false;
    for (auto it = m_trend.cbegin(); it != m_trend.cend(); ++it) {
        QLineSeries *series = nullptr;
        const auto made = result.linePoints.constFind(it.key());
        // Points made by the worker are used when present; otherwise they are made here from the
        // table. plotLine() leaves the series null when there is no client, and such a tag is
        // skipped.
        const QPair<double, double> range =
            plotLine(it.key(), made != result.linePoints.cend() ? *made : linePointsOf(it.value()), series);
        if (!series)
            continue;
        // An axis can be attached only to a series that is already in the chart.
        addSeries(series);
        if (m_valueAxis)
            series->attachAxis(m_valueAxis);
        if (m_timeAxis)
            series->attachAxis(m_timeAxis);
        // The first range is taken as it is. Comparing it with the initial 0 would always choose 0
        // as the minimum and stretch the axis back to 1970.
        first = any ? qMin(first, range.first) : range.first;
        last = any ? qMax(last, range.second) : range.second;
        any = true;
    }
    m_loadedStart = first;
    m_loadedEnd = last;
    if (m_timeAxis)
        m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(first)),
                             QDateTime::fromMSecsSinceEpoch(qint64(last)));
    qDebug() << "Trend range" << m_loadedStart << m_loadedEnd;
}

void QtChartItem::parseTrendData(QByteArray *data)
{
    if (!data)
        return;
    // Only the chart's own pens are taken: an answer adds no series.
    decoder()->setWantedTags(QSet<int>(m_lineTags.cbegin(), m_lineTags.cend()));
    // The transaction number travels with the data, so that applyTrend() can tell whether the
    // result still belongs to the current request.
    decoder()->decode(m_transactionNo, *data, m_trend);
}

QPair<QVector<double>, QVector<double>> QtChartItem::logsToXY(const QList<TagLog> &logs)
{
    QVector<double> x;
    QVector<double> y;
    x.reserve(logs.size());
    y.reserve(logs.size());
    for (const TagLog &log : logs) {
        x.append(double(log.time));
        y.append(log.value);
    }
    // No samples give a single point of 0 at the server's present time. plotTrendData() calls
    // first() and last() on the result, which need at least one element.
    if (x.isEmpty()) {
        x.append(double(ServerClock::instance().nowMs()));
        y.append(0);
    }
    return {x, y};
}

QPair<double, double> QtChartItem::plotTrendData(int tagId, const QList<TagLog> &logs)
{
    Q_UNUSED(tagId)
    if (!Comm::instance())
        return {0, 0};
    const auto xy = logsToXY(logs);
    // Draws nothing and returns only the time span. The first and last samples are taken as its
    // ends without a search, so the logs must be in time order.
    return {xy.first.first(), xy.first.last()};
}

QPair<double, double> QtChartItem::plotTrendData(int tagId, const QList<TagLog> &logs, QLineSeries *&series)
{
    return plotLine(tagId, linePointsOf(logs), series);
}

QVector<QPointF> QtChartItem::linePointsOf(const QList<TagLog> &logs)
{
    QVector<QPointF> points;
    points.reserve(logs.size());
    for (const TagLog &log : logs)
        points.append(QPointF(double(log.time), log.value));
    return points;
}

QPair<double, double> QtChartItem::plotLine(int tagId, QVector<QPointF> points, QLineSeries *&series)
{
    if (!Comm::instance())
        return {0, 0};
    // Keeps constFirst() and constLast() valid below, and gives a tag without samples a point at
    // the present time.
    if (points.isEmpty())
        points.append(QPointF(double(ServerClock::instance().nowMs()), 0));
    series = new QLineSeries(this);
    series->setName(getTagDisplayString(tagId));
    series->setColor(QColor(colorOfTag(tagId)));
    // Taken over whole (shared, not copied): no step per point.
    series->replace(points);
    m_plottedTags.append(tagId);
    m_lineSeries.append(series);
    m_plottedTags2.append(tagId);
    m_lastTimes.append(0);
    // The series shares the vector's data by now. The const accessors read it without detaching,
    // where first() and last() would copy all the points.
    return {points.constFirst().x(), points.constLast().x()};
}

QString QtChartItem::colorOfTag(int tagId) const
{
    return chartLineColourOfTag(m_record, tagId);
}

bool QtChartItem::isDataInsideOfRange(double min, double max) const
{
    // Times are in milliseconds and both ends count as inside. With 1000 to 5000 loaded, exactly
    // that span is inside, and 900 to 2000 is not.
    return min >= m_loadedStart && max <= m_loadedEnd;
}

void QtChartItem::detachChart()
{
    emit detached(DetachDialog::openFor(this, m_record));
}

void QtChartItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    QChart::paint(painter, option, widget);
    if (m_record->ChartViewType != 1)
        return;
    const QPixmap picture(m_record->ChartType == 1 ? QStringLiteral(":/images/barChart.png")
                                                   : QStringLiteral(":/images/pieChart.png"));
    // Drawn after the chart itself and scaled to the full bounding rectangle, so the picture lies
    // on top.
    painter->drawPixmap(boundingRect().toAlignedRect(), picture);
}

void QtChartItem::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    if (m_record->ChartViewType != 0 || (event->modifiers() & Qt::ShiftModifier))
        return;
    // A factor below 1 zooms out and one above 1 zooms in, so turning the wheel forward halves the
    // magnification and turning it back doubles it.
    zoom(event->delta() > 0 ? 0.5 : 2);
    event->accept();
}

void QtChartItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_record->ChartViewType != 0) {
        detachChart();
        return;
    }
    qDebug() << "press mouse";
    // The plain item handler accepts a left press because init() made the item selectable. Calling
    // it directly passes over QChart's own handling.
    QGraphicsItem::mousePressEvent(event);
}

void QtChartItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    qDebug() << "release mouse";
    QGraphicsItem::mouseReleaseEvent(event);
}

void QtChartItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // Qt's default handler would call mousePressEvent() again, and on a preview that would open a
    // second detach window.
    Q_UNUSED(event)
}

void QtChartItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    QGraphicsItem::hoverEnterEvent(event);
    QChart::hoverEnterEvent(event);
    update();
}

void QtChartItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    QChart::hoverMoveEvent(event);
}

void QtChartItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    QChart::hoverLeaveEvent(event);
}
