#pragma once

#include "QorvexApi/user/taglog.h"

#include <qcustomplot.h>

#include <QHash>
#include <QList>
#include <QSharedPointer>

#include <limits>

// One tag's line of a trend answer, made from its logged samples where the answer
// is decoded (off the GUI thread): the graph takes the points over whole, so a
// plot of a million samples costs the GUI thread no step per sample.
struct PlotTrace
{
    // Times in whole seconds, values, and a point without value between two samples
    // around an outage (PlotterWidget::logsToXY). Null for a trace made of no
    // samples at all: the plot shows it as one point without value at the time it
    // is plotted.
    QSharedPointer<QCPGraphDataContainer> points;
    // The least and greatest finite value (the greatest from 0), when there is one.
    bool hasValue = false;
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = 0.0;
    // The earliest and latest sample time of the samples it was made of, in whole
    // seconds, whatever tag they name; for a chart's loaded range.
    qint64 earliestSecond = 0;
    qint64 latestSecond = 0;
    // The times of the first and the last point in the samples' order.
    double firstTime = std::numeric_limits<double>::quiet_NaN();
    double lastTime = std::numeric_limits<double>::quiet_NaN();

    // The trace of `tag`'s samples among `samples`.
    static PlotTrace of(const QList<TagLog> &samples, int tag);
};

// Traces by tag of every tag an answer's samples name; none for an empty answer.
using PlotTraces = QHash<int, PlotTrace>;
PlotTraces tracesOf(const QList<TagLog> &samples);

Q_DECLARE_METATYPE(PlotTrace)
Q_DECLARE_METATYPE(PlotTraces)
