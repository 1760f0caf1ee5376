#include "trendgraph.h"

#include <algorithm>
#include <cmath>

TrendGraph::TrendGraph(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPGraph(keyAxis, valueAxis)
{}

void TrendGraph::decimate(QVector<QCPGraphData> *out, QCPGraphDataContainer::const_iterator begin,
                          QCPGraphDataContainer::const_iterator end, double offset, double scale)
{
    using It = QCPGraphDataContainer::const_iterator;
    It first = end;
    It last = end;
    It low = end;
    It high = end;
    const auto flush = [&] {
        if (first == end)
            return;
        It shown[4] = {first, low, high, last};
        std::sort(shown, shown + 4);
        for (int i = 0; i < 4; ++i)
            if (i == 0 || shown[i] != shown[i - 1])
                out->append(*shown[i]);
        first = last = low = high = end;
    };
    bool column = false;
    double currentColumn = 0;
    bool lastWasGap = false;
    for (It it = begin; it != end; ++it) {
        const double col = std::floor(offset + it->key * scale);
        if (!column || col != currentColumn) {
            flush();
            column = true;
            currentColumn = col;
        }
        if (std::isnan(it->value)) {
            // An outage: what came before it in the column is drawn apart from
            // what comes after, and the line breaks in between.
            flush();
            if (!lastWasGap)
                out->append(*it);
            lastWasGap = true;
            continue;
        }
        lastWasGap = false;
        if (first == end) {
            first = last = low = high = it;
            continue;
        }
        last = it;
        if (it->value < low->value)
            low = it;
        if (it->value > high->value)
            high = it;
    }
    flush();
}

bool TrendGraph::isDense(QCPGraphDataContainer::const_iterator begin, QCPGraphDataContainer::const_iterator end,
                         double *offset, double *scale) const
{
    const QCPAxis *axis = keyAxis();
    if (!axis || begin == end || axis->scaleType() != QCPAxis::stLinear)
        return false;
    const QCPRange range = axis->range();
    if (!(range.size() > 0))
        return false;
    const double lower = axis->coordToPixel(range.lower);
    const double upper = axis->coordToPixel(range.upper);
    *scale = (upper - lower) / range.size();
    *offset = lower - range.lower * *scale;
    const double span = std::abs(*scale * ((end - 1)->key - begin->key));
    // Fewer than two samples a column on average: each is drawn as it is.
    return double(end - begin) >= 2 * span + 2;
}

void TrendGraph::getOptimizedLineData(QVector<QCPGraphData> *lineData,
                                      const QCPGraphDataContainer::const_iterator &begin,
                                      const QCPGraphDataContainer::const_iterator &end) const
{
    double offset = 0;
    double scale = 0;
    if (!lineData || !isDense(begin, end, &offset, &scale)) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    lineData->clear();
    decimate(lineData, begin, end, offset, scale);
}

void TrendGraph::getOptimizedScatterData(QVector<QCPGraphData> *scatterData,
                                         QCPGraphDataContainer::const_iterator begin,
                                         QCPGraphDataContainer::const_iterator end) const
{
    double offset = 0;
    double scale = 0;
    if (!scatterData || mScatterSkip > 0 || !isDense(begin, end, &offset, &scale)) {
        QCPGraph::getOptimizedScatterData(scatterData, begin, end);
        return;
    }
    scatterData->clear();
    decimate(scatterData, begin, end, offset, scale);
    // A point without value has no marker.
    scatterData->erase(std::remove_if(scatterData->begin(), scatterData->end(),
                                      [](const QCPGraphData &point) { return std::isnan(point.value); }),
                       scatterData->end());
}
