/*
 * Turns a trend answer's samples into lines a graph can take over whole. tracesOf splits the
 * samples by tag, and PlotTrace::of then derives time span, value bounds and point container for
 * each tag. Both work from their arguments and keep no state between calls.
 */
#include "plottrace.h"

#include "plotterwidget.h"

#include <algorithm>
#include <cmath>

PlotTrace PlotTrace::of(const QList<TagLog> &samples, int tag)
{
    PlotTrace trace;
    if (samples.isEmpty())
        return trace;
    // The seconds come from integer division, so 1999 ms counts as second 1. The whole list is
    // scanned because the first and last entries need not be the earliest and latest.
    trace.earliestSecond = samples.constFirst().time / 1000;
    trace.latestSecond = trace.earliestSecond;
    for (const TagLog &log : samples) {
        trace.earliestSecond = std::min(trace.earliestSecond, log.time / 1000);
        trace.latestSecond = std::max(trace.latestSecond, log.time / 1000);
    }
    const QPair<QVector<double>, QVector<double>> xy = PlotterWidget::logsToXY(samples, tag);
    QVector<QCPGraphData> points(xy.first.size());
    for (int i = 0; i < points.size(); ++i) {
        points[i] = QCPGraphData(xy.first.at(i), xy.second.at(i));
        const double value = xy.second.at(i);
        // Gap points stay in the container to break the line but must not reach the bounds, where
        // NaN would upset the comparisons.
        if (!std::isfinite(value))
            continue;
        if (!trace.hasValue) {
            trace.minimum = value;
            trace.hasValue = true;
        }
        trace.minimum = std::min(trace.minimum, value);
        trace.maximum = std::max(trace.maximum, value);
    }
    if (!xy.first.isEmpty()) {
        trace.firstTime = xy.first.constFirst();
        trace.lastTime = xy.first.constLast();
    }
    trace.points = QSharedPointer<QCPGraphDataContainer>::create();
    // Logged samples come in time order: then the container need not sort them.
    trace.points->set(points, std::is_sorted(xy.first.constBegin(), xy.first.constEnd()));
    return trace;
}

PlotTraces tracesOf(const QList<TagLog> &samples)
{
    QHash<int, QList<TagLog>> byTag;
    for (const TagLog &log : samples)
        byTag[log.tagId].append(log);
    PlotTraces traces;
    for (auto it = byTag.cbegin(); it != byTag.cend(); ++it)
        traces.insert(it.key(), PlotTrace::of(it.value(), it.key()));
    return traces;
}
