#include "trendgraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

bool TrendGraph::isDense(QCPGraphDataContainer::const_iterator begin,
                         QCPGraphDataContainer::const_iterator end, double *offset, double *scale) const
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
    m_denseLine = lineData && isDense(begin, end, &offset, &scale);
    if (!m_denseLine) {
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
    QVector<QCPGraphData> points;
    decimate(&points, begin, end, offset, scale);
    // Where the samples crowd a column or two, their markers would merge into
    // the line: they are drawn where a stretch begins or ends and where the
    // samples stand apart. A point without value has no marker, nor has one
    // whose marker lies wholly off the value axis (it may lie billions of
    // pixels away).
    const auto apart = [&points, scale](int i, int j) {
        return j < 0 || j >= points.size() || std::isnan(points.at(j).value) ||
               std::abs((points.at(j).key - points.at(i).key) * scale) >= 2.0;
    };
    const QCPAxis *values = valueAxis();
    const double reach = mScatterStyle.size();
    const double from = values->coordToPixel(values->range().lower);
    const double to = values->coordToPixel(values->range().upper);
    const double lowest = std::min(from, to) - reach;
    const double highest = std::max(from, to) + reach;
    scatterData->clear();
    for (int i = 0; i < points.size(); ++i) {
        const double at = values->coordToPixel(points.at(i).value);
        if (at >= lowest && at <= highest && (apart(i, i - 1) || apart(i, i + 1)))
            scatterData->append(points.at(i));
    }
}

bool TrendGraph::drawsBars(const QCPPainter *painter)
{
    return !painter->modes().testFlag(QCPPainter::pmVectorized) &&
           !painter->modes().testFlag(QCPPainter::pmNoCaching);
}

QVector<QRect> TrendGraph::barsOf(const QVector<QPointF> &points, double half, const QRectF &within,
                                  QVector<QPointF> *apart)
{
    // A value far off a fixed axis lies billions of pixels away: it is held
    // to a margin around the plot, well inside what a pixel index can hold.
    const QRectF limit = within.adjusted(-PixelMargin, -PixelMargin, PixelMargin, PixelMargin);
    const auto edge = [](double at, double low, double high) {
        return int(std::floor(std::min(std::max(at, low), high) + 0.5));
    };
    const auto column = [&](double at) {
        return edge(at, limit.left(), limit.right());
    };
    const auto row = [&](double at) {
        return edge(at, limit.top(), limit.bottom());
    };
    QVector<QRect> bars;
    bars.reserve(points.size());
    for (int i = 1; i < points.size(); ++i) {
        const QPointF &a = points.at(i - 1);
        const QPointF &b = points.at(i);
        if (std::isnan(a.x()) || std::isnan(a.y()) || std::isnan(b.x()) || std::isnan(b.y()))
            continue;
        if (std::abs(b.x() - a.x()) >= 2.0) {
            apart->append(a);
            apart->append(b);
            continue;
        }
        const int left = column(std::min(a.x(), b.x()) - half);
        const int right = column(std::max(a.x(), b.x()) + half);
        const int top = row(std::min(a.y(), b.y()) - half);
        const int bottom = row(std::max(a.y(), b.y()) + half);
        const QRect bar(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
        // Segments within one column (to its lowest and highest sample) make one bar.
        if (!bars.isEmpty() && std::abs(bars.last().left() - bar.left()) <= 1 &&
            std::abs(bars.last().right() - bar.right()) <= 1 &&
            bars.last().intersects(bar.adjusted(0, -1, 0, 1)))
            bars.last() = bars.last().united(bar);
        else
            bars.append(bar);
    }
    return bars;
}

namespace {
void fillBars(QCPPainter *painter, const QVector<QRect> &bars, const QColor &color)
{
    if (bars.isEmpty())
        return;
    painter->save();
    painter->setAntialiasing(false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRects(bars);
    painter->restore();
}
} // namespace

void TrendGraph::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const
{
    const QPen pen = painter->pen();
    const QCPAxis *axis = keyAxis();
    if (!m_denseLine || mLineStyle != lsLine || pen.style() != Qt::SolidLine || pen.color().alpha() == 0 ||
        !drawsBars(painter) || !axis || axis->orientation() != Qt::Horizontal) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    QVector<QPointF> apart;
    fillBars(painter, barsOf(lines, std::max(1.0, pen.widthF()) / 2.0, clipRect(), &apart), pen.color());
    // The longer segments are stroked, each on its own.
    QVector<QPointF> strokes;
    const QPointF gap(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i + 1 < apart.size(); i += 2)
        strokes << apart.at(i) << apart.at(i + 1) << gap;
    if (!strokes.isEmpty())
        QCPGraph::drawLinePlot(painter, strokes);
}
