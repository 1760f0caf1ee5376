/*
 * Wraps a plotter with its title, legend button and line style chooser, either for the queried
 * time or for the same query moved back by a fixed span. Queries enter through initPlot() or
 * plotQuery(), which shift them first when m_shifted is set. The plotter's own requests and
 * withdrawals go to the engine by signal, and its plotsReady signal refills the line style box.
 */
#include "reportplotwidget.h"

#include "charts/plot/linestylechooser.h"
#include "charts/plot/plotterwidget.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "reportdataengine.h"
#include "ui_reportplotwidget.h"

#include <QDateTime>
#include <qcustomplot.h>

ReportPlotWidget::ReportPlotWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ReportPlotWidget)
{
    setUpForm();
    ui->widget_plotter->initWidget(CHART_LINE);
}

ReportPlotWidget::ReportPlotWidget(const TimespanDifference &span, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ReportPlotWidget)
    , m_span(span)
    , m_shifted(true)
{
    setUpForm();
    ui->label_title->setText(titleFor(span));
    ui->widget_plotter->setBehave(PLOT_BEHAVE_COMPARISON);
}

ReportPlotWidget::~ReportPlotWidget()
{
    delete ui;
}

void ReportPlotWidget::setUpForm()
{
    ui->setupUi(this);
    connect(ui->widget_plotter, &PlotterWidget::plotsReady, this, &ReportPlotWidget::updateLineStyleBox);
    // The legend starts hidden, so its button starts up.
    ui->widget_plotter->setShowLegend(false);
    ui->toolButton_showLegend->setChecked(false);
}

QString ReportPlotWidget::titleFor(const TimespanDifference &span)
{
    QString pieces;
    const struct
    {
        int value;
        const char *text;
    } parts[] = {{span.minutes, QT_TR_NOOP("%1 minutes ")}, {span.hours, QT_TR_NOOP("%1 hours ")},
                 {span.days, QT_TR_NOOP("%1 days ")},       {span.weeks, QT_TR_NOOP("%1 weeks ")},
                 {span.months, QT_TR_NOOP("%1 months ")},   {span.years, QT_TR_NOOP("%1 years ")}};
    // Units left at zero are skipped, so 30 minutes and 2 hours give "Trend Plot - 30 minutes 2
    // hours ", smallest unit first.
    for (const auto &part : parts) {
        if (part.value != 0)
            pieces += tr(part.text).arg(part.value);
    }
    return tr("Trend Plot - %1").arg(pieces);
}

QString ReportPlotWidget::title() const
{
    return ui->label_title->text();
}

void ReportPlotWidget::setReportEngine(ReportDataEngine *engine)
{
    ui->widget_plotter->setReportEngine(engine);
    // A null engine still reaches the plotter, but there is nothing to connect to.
    if (engine) {
        connect(ui->widget_plotter, &PlotterWidget::requestTrendDataFromServer, engine,
                &ReportDataEngine::requestTrendFromServer);
        connect(ui->widget_plotter, &PlotterWidget::trendRequestWithdrawn, engine,
                &ReportDataEngine::withdrawTrendRequest);
    }
}

void ReportPlotWidget::setTchModel(TagChannelItemModel *model)
{
    ui->widget_plotter->setTchModel(model);
    m_tagModel = model;
}

PlotterWidget *ReportPlotWidget::plot() const
{
    return ui->widget_plotter;
}

void ReportPlotWidget::setPermanent()
{
    ui->toolButton_removePlot->hide();
}

void ReportPlotWidget::initPlot(ReportQueryData query)
{
    if (m_shifted)
        applyTimespan(query);
    ui->widget_plotter->initPlot(query);
}

// The query is taken by value, so the shift stays out of the caller's copy and handing the same
// query in again does not shift it twice.
void ReportPlotWidget::plotQuery(ReportQueryData query)
{
    if (m_shifted)
        applyTimespan(query);
    ui->widget_plotter->setActiveQuery(query);
    ui->widget_plotter->plotActiveQuery();
}

qint64 ReportPlotWidget::shiftBack(qint64 msSinceEpoch, const TimespanDifference &span)
{
    // Local calendar arithmetic: a day back keeps the wall-clock time across a
    // daylight-saving change, and a month back clamps to the month's last day.
    QDateTime time = QDateTime::fromMSecsSinceEpoch(msSinceEpoch);
    // The order of the steps matters near a month's end: 1 March 2023 less one day and one month
    // passes 28 February and gives 28 January, while months first would give 31 January.
    time = time.addSecs(-(qint64(span.minutes) * 60 + qint64(span.hours) * 3600));
    time = time.addDays(-(qint64(span.weeks) * 7 + span.days));
    time = time.addMonths(-(span.years * 12 + span.months));
    return time.toMSecsSinceEpoch();
}

void ReportPlotWidget::applyTimespan(ReportQueryData &query) const
{
    // Each end is shifted on its own, so the window's length can change: 1 March to 1 April, one
    // month back, runs from 1 February to 1 March.
    query.timeinterval.startTime = shiftBack(query.timeinterval.startTime, m_span);
    query.timeinterval.endTime = shiftBack(query.timeinterval.endTime, m_span);
    query.timeinterval.intervaltip = 2;
}

void ReportPlotWidget::updateLineStyleBox()
{
    ui->widget_lineStyle->clearLines();
    const auto tagGraphs = ui->widget_plotter->getTagGraph();
    // The two lists are paired by index; the shorter one sets the bound. Without a tag model the
    // tag's number serves as its name.
    const int count = qMin(tagGraphs.first.size(), tagGraphs.second.size());
    for (int i = 0; i < count; ++i) {
        const int tagId = tagGraphs.first.at(i);
        const QString name = m_tagModel ? m_tagModel->getTagNameWithID(tagId) : QString::number(tagId);
        ui->widget_lineStyle->addLineFor(name, tagGraphs.second.at(i));
    }
}

void ReportPlotWidget::on_toolButton_removePlot_clicked()
{
    // The widget does not delete itself; it passes its own pointer to whoever handles the signal.
    emit deleteMe(this);
}

void ReportPlotWidget::on_toolButton_addNewPlot_clicked()
{
    emit addNewPlot();
}

void ReportPlotWidget::on_toolButton_showLegend_clicked(bool checked)
{
    ui->widget_plotter->setShowLegend(checked);
    if (QCustomPlot *customPlot = ui->widget_plotter->plot())
        customPlot->replot();
}
