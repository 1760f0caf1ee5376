/*
 * Adds to a plot delayed requests for the data of the shown range, a readout of the sample near
 * the pointer, and an animation painted on top. Drags and wheel turns restart one timer, whose
 * timeout emits requestRangeData; the zoom methods emit it at once. Mouse moves reach showValueAt
 * through event(), which places the cursor line and the tooltip. m_trackedGraph and the line's key
 * remember the marked sample, and before each replot the readout is dropped if that sample is
 * gone.
 */
#include "myqcplotwidget.h"

#include "widgets/kit/kitresources.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

MyQCPlotWidget::MyQCPlotWidget(QWidget *parent)
    : QCustomPlot(parent)
    , TsBackgroundAnimation(this)
{
    initWidgetKitResources();
    setAnimation(QStringLiteral(":/images/preload.gif"));
    stopAndHideAnimation();

    // Each start() begins the wait anew, so a run of events ends in one request, RangeDebounceMs
    // after the last.
    m_rangeTimer.setSingleShot(true);
    m_rangeTimer.setInterval(RangeDebounceMs);
    connect(&m_rangeTimer, &QTimer::timeout, this, &MyQCPlotWidget::onRequestRangeData);
    connect(this, &QCustomPlot::selectionChangedByUser, this, &MyQCPlotWidget::selectionChanged);

    m_cursorLine = new QCPItemLine(this);
    m_cursorLine->setPen(QPen(Qt::blue, 2));
    // Shown with the value of a sample under the pointer, not before.
    m_cursorLine->setVisible(false);
    // New data may take the marked sample away, or leave the followed graph without any,
    // while the pointer rests: the line and the tooltip go before the plot is drawn without it.
    connect(this, &QCustomPlot::beforeReplot, this, [this] {
        if (m_cursorLine->visible() && !markedSampleStands())
            takeValueAway();
    });
}

void MyQCPlotWidget::onRequestRangeData()
{
    emit requestRangeData(xAxis->range().lower, xAxis->range().upper);
}

void MyQCPlotWidget::zoomXRange(double factor)
{
    // The centre stays where it is: 0.5 turns 0..100 into 25..75, and 2.0 turns it into -50..150.
    xAxis->scaleRange(factor, xAxis->range().center());
    emit requestRangeData(xAxis->range().lower, xAxis->range().upper);
}

void MyQCPlotWidget::zoomInXRange()
{
    zoomXRange(0.5);
}

void MyQCPlotWidget::zoomOutXRange()
{
    zoomXRange(2.0);
}

void MyQCPlotWidget::onRangeChanged(QCPRange newRange, QCPRange oldRange)
{
    qDebug() << "onRangeChanged" << newRange << oldRange;
    if (graphCount() > 0) {
        qDebug() << "m_rangeUpdateTimer.start()";
        m_rangeTimer.start();
    }
}

void MyQCPlotWidget::selectionChanged()
{
    // An axis and its opposite are selected together, line and labels alike.
    const QCPAxis::SelectableParts lineAndLabels = QCPAxis::spAxis | QCPAxis::spTickLabels;
    const auto pairUp = [&](QCPAxis *a, QCPAxis *b) {
        if (a->selectedParts().testFlag(QCPAxis::spAxis) ||
            a->selectedParts().testFlag(QCPAxis::spTickLabels) ||
            b->selectedParts().testFlag(QCPAxis::spAxis) ||
            b->selectedParts().testFlag(QCPAxis::spTickLabels)) {
            a->setSelectedParts(lineAndLabels);
            b->setSelectedParts(lineAndLabels);
        }
    };
    pairUp(xAxis, xAxis2);
    pairUp(yAxis, yAxis2);

    for (int i = 0; i < graphCount(); ++i) {
        QCPGraph *g = graph(i);
        QCPPlottableLegendItem *item = legend->itemWithPlottable(g);
        if (!item)
            continue;
        if (item->selected() || g->selected()) {
            item->setSelected(true);
            // The end of a QCPDataRange is exclusive, so 0 to dataCount() takes in every point.
            // Selecting either the line or its legend item thus selects both.
            g->setSelection(QCPDataSelection(QCPDataRange(0, g->dataCount())));
        }
    }
}

void MyQCPlotWidget::mousePressEvent(QMouseEvent *event)
{
    QCustomPlot::mousePressEvent(event);
    event->accept();
}

void MyQCPlotWidget::mouseMoveEvent(QMouseEvent *event)
{
    QCustomPlot::mouseMoveEvent(event);
    emit plotEvent(event);
    event->accept();
    // Only a move with a button held can drag the range; plain hovering asks for no data.
    if (event->buttons() != Qt::NoButton)
        m_rangeTimer.start();
}

void MyQCPlotWidget::wheelEvent(QWheelEvent *event)
{
    QCustomPlot::wheelEvent(event);
    emit plotEvent(event);
    event->accept();
    // The base class has handled the wheel by now, so this is the span after zooming. With Shift
    // held, or at a span of MinWheelRequestSpan or less, no data is asked for.
    if (xAxis->range().size() > MinWheelRequestSpan && !(event->modifiers() & Qt::ShiftModifier))
        m_rangeTimer.start();
}

// The readout is updated before the base class dispatches the event. Its result is ignored, so the
// event goes on to mouseMoveEvent either way.
bool MyQCPlotWidget::event(QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        showValueAt(static_cast<QMouseEvent *>(event)->pos());
    } else if (event->type() == QEvent::Leave) {
        hideValue();
    }
    return QCustomPlot::event(event);
}

void MyQCPlotWidget::paintEvent(QPaintEvent *event)
{
    QCustomPlot::paintEvent(event);
    // Painted after the plot, so that the animation lies on top of it.
    paintAnimation(event);
}

// The first graph with a selection wins, then the one followed before if its index still exists,
// then graph 0. The plot must have a graph, which showValueAt checks first.
int MyQCPlotWidget::graphToFollow()
{
    for (int i = 0; i < graphCount(); ++i) {
        if (!graph(i)->selection().isEmpty())
            return i;
    }
    if (m_trackedGraph >= 0 && m_trackedGraph < graphCount())
        return m_trackedGraph;
    return 0;
}

QString MyQCPlotWidget::valueText(double value)
{
    // The fixed ten decimals guarantee a point, where the removal of zeros stops: 100 becomes
    // "100.0000000000", then "100.", then "100". Smaller amounts are lost: 0.00000000001 shows as
    // 0.
    QString text = QString::number(value, 'f', 10);
    text.remove(QRegularExpression(QStringLiteral("0+$")));
    text.remove(QRegularExpression(QStringLiteral("\\.$")));
    return text;
}

QString MyQCPlotWidget::valueTooltip(const QString &graphName, const QString &timeText, double value)
{
    // The numbers follow the arguments, not the order on screen. All three are filled in one pass,
    // so a "%1" in a graph name stays text.
    return tr("<table style=\"height: 40px;\" width=\"150\"><tbody><tr><td><strong><span style=\"font-size: "
              "11px; color: #4a4a4a;\">%3</span></strong></td></tr><tr><td><strong><span style=\"font-size: "
              "11px; color: #4a4a4a;\">%1</span></strong></td></tr><tr><td><span style=\"background-color: "
              "#ccff90; color: #000; display: inline-block; font-weight: bold;\">Value&nbsp;</span> "
              "<strong>&nbsp; <span style=\"font-weight: "
              "bold;\">%2</span></strong></td></tr></tbody></table>")
        .arg(timeText, valueText(value), graphName);
}

namespace {

// A point without value (the break in an outage, a value that was no number) is no sample.
bool isSample(const QCPGraphData &point)
{
    return std::isfinite(point.value);
}

} // namespace

bool MyQCPlotWidget::markedSampleStands() const
{
    if (m_trackedGraph < 0 || m_trackedGraph >= graphCount())
        return false;
    const QSharedPointer<QCPGraphDataContainer> data = graph(m_trackedGraph)->data();
    // The line was placed at the sample's own key, so an exact comparison finds it again. Points
    // can share a key, and the loop looks through them all for one with a value.
    const double key = m_cursorLine->start->coords().x();
    for (auto it = data->findBegin(key, false); it != data->constEnd() && it->key == key; ++it) {
        if (isSample(*it))
            return true;
    }
    return false;
}

bool MyQCPlotWidget::showValueAt(const QPoint &pos)
{
    if (graphCount() == 0)
        return hideValue();
    m_trackedGraph = graphToFollow();
    QCPGraph *g = graph(m_trackedGraph);
    const double x = xAxis->pixelToCoord(pos.x());
    const QSharedPointer<QCPGraphDataContainer> data = g->data();
    if (data->isEmpty())
        return hideValue();
    // The last sample before x, or the first one when x is not past it; the search passes
    // over points without value.
    QCPGraphDataContainer::const_iterator it = data->findBegin(x, true);
    // A reverse iterator refers to the element before its base, so it + 1 makes the search start
    // at it itself. The data is not empty, so it is not the end here.
    auto before = std::make_reverse_iterator(it + 1);
    before = std::find_if(before, std::make_reverse_iterator(data->constBegin()), isSample);
    // base() lies one past the sample found, and equals constBegin() when none was found.
    if (before.base() != data->constBegin())
        it = before.base() - 1;
    else
        it = std::find_if(it, data->constEnd(), isSample);
    if (it == data->constEnd())
        return hideValue();
    const double key = it->key;
    const double value = it->value;

    // Keys are seconds since 1970; the cast drops a fraction before the change to milliseconds.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(key) * 1000);
    const QString timeText = locale().toString(time, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    QToolTip::showText(mapToGlobal(pos), valueTooltip(g->name(), timeText, value), this);
    QToolTip::setPalette(QPalette(Qt::black));

    m_cursorLine->setVisible(true);
    m_cursorLine->setPen(g->pen());
    // The line reaches from -1e7 to 1e7, and further for a larger value so that it still passes
    // through the sample: 2e7 gives -3e7 to 3e7.
    const bool inside = std::abs(value) <= 1e7;
    m_cursorLine->start->setCoords(key, inside ? -1e7 : -1.5 * value);
    m_cursorLine->end->setCoords(key, inside ? 1e7 : 1.5 * value);
    replot(QCustomPlot::rpQueuedReplot);
    return true;
}

// The result is always false, so showValueAt can return it directly to say that no value is shown.
bool MyQCPlotWidget::hideValue()
{
    // What a move showed marks the sample under the pointer: with the pointer
    // gone, or over a graph without a sample, it would stand there as if it
    // were data.
    if (!m_cursorLine->visible())
        return false;
    takeValueAway();
    replot(QCustomPlot::rpQueuedReplot);
    return false;
}

// Queues no replot, because the beforeReplot handler calls it inside one that will draw the
// change; hideValue queues its own.
void MyQCPlotWidget::takeValueAway()
{
    QToolTip::hideText();
    m_cursorLine->setVisible(false);
}
