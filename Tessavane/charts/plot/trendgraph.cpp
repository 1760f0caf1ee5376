/*
 * Draws a graph whose cost follows the pixels it covers rather than its number of samples. Dense
 * lines are first thinned to a few points per pixel column, and markers to one per pixel. On a
 * plain raster painter, draw() then collects neighbouring graphs of a layer in one TrendRaster
 * shared through the parent plot: the first graph of a run begins it, each adds its line and
 * markers, and the last finishes it. On other painters the library's draw() runs, and
 * drawLinePlot() may still replace short dense segments with filled bars.
 */
#include "trendgraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

TrendGraph::TrendGraph(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPGraph(keyAxis, valueAxis)
{}

// Reduces each pixel column to its first, lowest, highest and last sample, so the drawn line keeps
// its vertical extent and joins the next column at the right values. A column holding 5, 1, 9, 7,
// 4 yields 5, 1, 9, 4. The data must be in key order, since a column is closed as soon as another
// one starts. Points are appended to `out`, so the caller clears it first.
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
        // Sorting the iterators restores the data order, as low may come before or after high. It
        // also puts equal ones side by side, so a sample holding several roles is written once: a
        // column with a single sample gives one point, not four.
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
            // A run of samples without value leaves a single gap point, even when it spans several
            // columns, because the flag is cleared only by a sample with a value.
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

// Tells whether the samples crowd the key axis enough for thinning, and yields the factors for
// pixel = offset + key * scale. These are set for the caller's use only when the result is true.
// Other than linear axes are refused, because one product and sum cannot map them.
bool TrendGraph::isDense(QCPGraphDataContainer::const_iterator begin,
                         QCPGraphDataContainer::const_iterator end, double *offset, double *scale) const
{
    const QCPAxis *axis = keyAxis();
    if (!axis || begin == end || axis->scaleType() != QCPAxis::stLinear)
        return false;
    const QCPRange range = axis->range();
    if (!(range.size() > 0))
        return false;
    // With a range of 1000 to 2000 on pixels 50 to 550, scale is 0.5 and offset is -450, so key
    // 1200 lands on pixel 150.
    const double lower = axis->coordToPixel(range.lower);
    const double upper = axis->coordToPixel(range.upper);
    *scale = (upper - lower) / range.size();
    *offset = lower - range.lower * *scale;
    // The span is that of the samples, not of the axis, so a short crowded stretch counts as dense
    // too. Samples spread over 100 pixels need to number at least 202. The absolute value covers a
    // reversed axis, where scale is negative.
    const double span = std::abs(*scale * ((end - 1)->key - begin->key));
    // Fewer than two samples a column on average: each is drawn as it is.
    return double(end - begin) >= 2 * span + 2;
}

// Besides filling the line data, this records in m_denseLine which way was taken. drawLinePlot()
// relies on that flag, so it must run after this call for the same line.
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

// Calls `cell` with the sample and its unrounded pixel position, once for each pixel that a marker
// centre rounds to. Of several samples on one pixel the first in key order is passed on. Samples
// without value, or too far outside the axes for their marker to show, are left out.
template <class Cell>
void TrendGraph::forEachMarkerPixel(QCPGraphDataContainer::const_iterator begin,
                                    QCPGraphDataContainer::const_iterator end, Cell cell) const
{
    const QCPAxis *keys = keyAxis();
    const QCPAxis *values = valueAxis();
    if (!keys || !values)
        return;
    // How far a marker reaches from its centre.
    double reach = std::max(mScatterStyle.size(), 1.0) / 2 + mPen.widthF() + 2;
    if (mScatterStyle.shape() == QCPScatterStyle::ssPixmap)
        reach = std::max(reach,
                         std::max(mScatterStyle.pixmap().width(), mScatterStyle.pixmap().height()) / 2.0 + 2);
    // Taking the smaller and larger pixel makes the band valid for reversed axes and for the
    // vertical one, where pixels grow downwards. Widening it by the reach keeps markers whose
    // centre lies just outside but whose edge is still visible.
    const auto band = [reach](const QCPAxis *axis, double *low, double *high) {
        const double from = axis->coordToPixel(axis->range().lower);
        const double to = axis->coordToPixel(axis->range().upper);
        *low = std::min(from, to) - reach;
        *high = std::max(from, to) + reach;
    };
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    band(keys, &left, &right);
    band(values, &top, &bottom);
    // A linear axis maps by one product and sum, as the library's own mapping does.
    const auto mapping = [](const QCPAxis *axis) {
        const double lower = axis->range().lower;
        const double at = axis->coordToPixel(lower);
        const double scale = (axis->coordToPixel(axis->range().upper) - at) / axis->range().size();
        const bool linear = axis->scaleType() == QCPAxis::stLinear;
        return [axis, lower, at, scale, linear](double coord) {
            return linear ? at + (coord - lower) * scale : axis->coordToPixel(coord);
        };
    };
    const auto toKeyPixel = mapping(keys);
    const auto toValuePixel = mapping(values);
    // Samples come in key order, so one column's samples come together; the rows
    // of the column's markers so far are marked in a bit set.
    const int firstRow = int(std::floor(top));
    // One bit per pixel row: row 70, for example, is bit 6 of word 1. Rows count from firstRow so
    // that the index never goes negative.
    QVector<quint64> seen((int(std::ceil(bottom)) - firstRow) / 64 + 1, 0);
    QVector<int> marked;
    int columnX = 0;
    for (auto it = begin; it != end; ++it) {
        if (std::isnan(it->value))
            continue;
        const double x = toKeyPixel(it->key);
        const double y = toValuePixel(it->value);
        // Written as a negated conjunction so that a NaN coordinate is rejected as well. The check
        // also keeps the row below within the bit set.
        if (!(x >= left && x <= right && y >= top && y <= bottom))
            continue;
        const int px = qRound(x);
        if (px != columnX) {
            // Only the words touched by the previous column are cleared, so a column change costs
            // as much as that column had markers, not the height of the plot.
            for (int row : qAsConst(marked))
                seen[row / 64] = 0;
            marked.clear();
            columnX = px;
        }
        const int py = qRound(y);
        const int row = py - firstRow;
        const quint64 bit = quint64(1) << (row % 64);
        if (seen.at(row / 64) & bit)
            continue;
        seen[row / 64] |= bit;
        marked.append(row);
        cell(it, x, y);
    }
}

// Falls back to the library when a scatter skip is set, since the skip counts samples and would
// not survive thinning.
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
    // A marker on every sample: where several would stand on one pixel, and so
    // look the same, one.
    scatterData->clear();
    forEachMarkerPixel(begin, end, [scatterData](QCPGraphDataContainer::const_iterator it, double, double) {
        scatterData->append(*it);
    });
}

// Decides whether the shared raster can stand in for the painter. It demands an unscaled, opaque,
// source-over raster target, a horizontal key axis and a vertical value axis, and a graph with
// plain lines or none, without fill, skip or selection. Anything else goes through the library's
// drawing.
bool TrendGraph::drawsOnRaster(const QCPPainter *painter) const
{
    if (!painter || !painter->isActive() || !painter->paintEngine() ||
        painter->paintEngine()->type() != QPaintEngine::Raster ||
        painter->modes().testFlag(QCPPainter::pmVectorized) ||
        painter->transform().type() > QTransform::TxTranslate ||
        !qFuzzyCompare(painter->device()->devicePixelRatioF(), 1.0) || painter->opacity() < 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QCPAxis *keys = keyAxis();
    const QCPAxis *values = valueAxis();
    if (!keys || !values || keys->orientation() != Qt::Horizontal || values->orientation() != Qt::Vertical)
        return false;
    if (mLineStyle != lsLine && mLineStyle != lsNone)
        return false;
    if (mLineStyle == lsLine && (mPen.style() != Qt::SolidLine || mPen.color().alpha() != 255))
        return false;
    return mBrush.style() == Qt::NoBrush && mScatterSkip == 0 && selection().isEmpty();
}

// Finds the next graph in drawing order, backwards for step -1 and forwards for 1, that can share
// the raster with this one. Hidden layerables are passed over, but a visible one of another kind
// ends the run, as it has to be painted between the graphs. A different clip rectangle ends it
// too.
const TrendGraph *TrendGraph::rasterNeighbour(const QCPPainter *painter, int step) const
{
    if (!layer())
        return nullptr;
    const QList<QCPLayerable *> children = layer()->children();
    for (int i = children.indexOf(const_cast<TrendGraph *>(this)) + step; i >= 0 && i < children.size();
         i += step) {
        if (!children.at(i)->realVisibility())
            continue; // the layer does not draw it
        const auto *graph = qobject_cast<const TrendGraph *>(children.at(i));
        return graph && graph->clipRect() == clipRect() && graph->drawsOnRaster(painter) ? graph : nullptr;
    }
    return nullptr;
}

void TrendGraph::draw(QCPPainter *painter)
{
    if (!drawsOnRaster(painter)) {
        QCPGraph::draw(painter);
        return;
    }
    TrendRaster *raster = TrendRaster::of(parentPlot());
    // No neighbour before this graph means it opens the run. Both neighbour checks must use the
    // same conditions as draw() itself, or a begin would lack its finish.
    if (!rasterNeighbour(painter, -1)) {
        QRect area(QPoint(0, 0), QSize(painter->device()->width(), painter->device()->height()));
        if (painter->hasClipping()) {
            // The raster works in device pixels, so the clip is mapped through the painter's
            // shift. QRect's second corner is inclusive, hence the -1: a clip from 10 to 60 covers
            // columns 10 to 59.
            const QRectF clip = painter->transform().mapRect(painter->clipBoundingRect());
            area &= QRect(QPoint(qRound(clip.left()), qRound(clip.top())),
                          QPoint(qRound(clip.right()) - 1, qRound(clip.bottom()) - 1));
        }
        raster->begin(area);
    }
    addTo(raster, QPointF(painter->transform().dx(), painter->transform().dy()));
    if (!rasterNeighbour(painter, 1))
        raster->finish(painter);
}

// Renders the marker once, to be copied to every position. The result is null when the graph has
// no markers.
QImage TrendGraph::markerStamp() const
{
    if (mScatterStyle.isNone())
        return QImage();
    if (mScatterStyle.shape() == QCPScatterStyle::ssPixmap)
        return mScatterStyle.pixmap().toImage();
    // Half the marker, half the pen and one pixel for antialiasing, rounded up and doubled. Size 5
    // with pen width 1 gives 4, so a side of 8. The even side puts the centre on a whole
    // coordinate.
    const int side = 2 * int(std::ceil(mScatterStyle.size() / 2.0 + mPen.widthF() / 2.0 + 1.0));
    QImage stamp(side, side, QImage::Format_ARGB32_Premultiplied);
    stamp.fill(Qt::transparent);
    QCPPainter painter(&stamp);
    painter.setRenderHint(QPainter::Antialiasing);
    mScatterStyle.applyTo(&painter, mPen);
    mScatterStyle.drawShape(&painter, side / 2.0, side / 2.0);
    painter.end();
    return stamp;
}

void TrendGraph::addTo(TrendRaster *raster, const QPointF &shift) const
{
    QVector<TrendRaster::Run> runs;
    QVector<QPoint> stamps;
    QImage stamp;
    const QCPAxis *keys = keyAxis();
    if (keys->range().size() > 0 && !mDataContainer->isEmpty()) {
        const QCPDataRange all(0, dataCount());
        if (mLineStyle == lsLine) {
            QVector<QPointF> points;
            getLines(&points, all);
            // The library draws its antialiased lines half a pixel shifted, so that a
            // whole coordinate is a pixel's centre; bars are laid without the shift.
            const QPointF centred = shift - QPointF(0.5, 0.5);
            // Pens thinner than one pixel, including the cosmetic width 0, are laid one pixel
            // wide.
            const double half = std::max(1.0, mPen.widthF()) / 2.0;
            runs.reserve(points.size() * 2);
            for (int i = 1; i < points.size(); ++i)
                TrendRaster::addSegment(&runs, points.at(i - 1) + centred, points.at(i) + centred, half,
                                        raster->area());
        }
        stamp = markerStamp();
        if (!stamp.isNull()) {
            QCPGraphDataContainer::const_iterator begin;
            QCPGraphDataContainer::const_iterator end;
            getVisibleDataBounds(begin, end, all);
            const double halfWidth = stamp.width() / 2.0;
            const double halfHeight = stamp.height() / 2.0;
            // Where the painter would put the marker's pixmap: at its rounded corner,
            // moved by the painter's shift and rounded again.
            forEachMarkerPixel(begin, end, [&](QCPGraphDataContainer::const_iterator, double x, double y) {
                stamps.append(QPoint(qRound(qRound(x - halfWidth) + shift.x()),
                                     qRound(qRound(y - halfHeight) + shift.y())));
            });
        }
    }
    raster->add(mPen.color().rgba(), runs, stamp, stamps);
}

// Bars are whole pixels, so they are kept off vector output and off painters that ask for no
// caching, where the line is stroked instead.
bool TrendGraph::drawsBars(const QCPPainter *painter)
{
    return !painter->modes().testFlag(QCPPainter::pmVectorized) &&
           !painter->modes().testFlag(QCPPainter::pmNoCaching);
}

// Turns the short segments of a line into pixel rectangles and hands the others back in `apart` as
// pairs of end points. A segment with a NaN end is dropped, which leaves the gap open.
QVector<QRect> TrendGraph::barsOf(const QVector<QPointF> &points, double half, const QRectF &within,
                                  QVector<QPointF> *apart)
{
    // A value far off a fixed axis lies billions of pixels away: it is held
    // to a margin around the plot, well inside what a pixel index can hold.
    const QRectF limit = within.adjusted(-PixelMargin, -PixelMargin, PixelMargin, PixelMargin);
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
        // A bar is compared with the last one only, as the points run along the key axis. Growing
        // it by one row lets touching bars merge: rows 20 to 40 and 41 to 60 in the same columns
        // become one bar from 20 to 60.
        const QRect bar = TrendRaster::barOf(a, b, half, limit);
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
    // Without antialiasing and outline the rectangles fill exactly their own pixels; save and
    // restore give the painter back with the pen the strokes need.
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
    // Bars are meant for upright, crowded segments, so they need a thinned line, a solid visible
    // pen and a horizontal key axis.
    if (!m_denseLine || mLineStyle != lsLine || pen.style() != Qt::SolidLine || pen.color().alpha() == 0 ||
        !drawsBars(painter) || !axis || axis->orientation() != Qt::Horizontal) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    QVector<QPointF> apart;
    fillBars(painter, barsOf(lines, std::max(1.0, pen.widthF()) / 2.0, clipRect(), &apart), pen.color());
    // The longer segments are stroked, each on its own.
    QVector<QPointF> strokes;
    // The NaN point after each pair stops the library from joining one stroke's end to the next
    // one's start.
    const QPointF gap(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i + 1 < apart.size(); i += 2)
        strokes << apart.at(i) << apart.at(i + 1) << gap;
    if (!strokes.isEmpty())
        QCPGraph::drawLinePlot(painter, strokes);
}
