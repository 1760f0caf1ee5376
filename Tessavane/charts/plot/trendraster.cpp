/*
 * Turns the lines and markers of several graphs into one premultiplied picture and paints it in a
 * single call. Segments first become runs, the rows covered in one pixel column, which needs none
 * of the raster's state. Then begin fixes the area, add stores a graph's runs and marker positions
 * as a part sorted by column, and finish composes the columns one after another, turns them into
 * rows and draws the image. Later parts lie over earlier ones, so the order of the add calls is
 * the stacking order. Columns are kept contiguous in memory while composing, because a line's
 * fills run vertically.
 */
#include "trendraster.h"

#include <qcustomplot.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// The object name under which the constructor registers a raster and by which the plot's existing
// one is found again.
constexpr char RasterName[] = "tvTrendRaster";
constexpr double FarPixels = 1e6;

// x * a / 255 per channel of a premultiplied pixel, rounded as Qt's raster engine does.
inline quint32 byteMul(quint32 x, quint32 a)
{
    // Two channels are worked on at once, each in a 16 bit lane. The largest sum, 65025 + 254 +
    // 128 = 65407, still fits its lane, so nothing carries into the neighbour. A channel of 200
    // times 128 gives 25600, then 25600 + 100 + 128 = 25828, and shifted by 8 that is 100.
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// A premultiplied pixel laid over another (source over).
inline void over(quint32 &dst, quint32 src)
{
    // Both pixels must be premultiplied: a source channel is then at most alpha and the scaled
    // target at most 255 - alpha, so the plain addition on the last branch cannot carry between
    // channels.
    const quint32 alpha = src >> 24;
    if (alpha == 255)
        dst = src;
    else if (alpha != 0)
        dst = src + byteMul(dst, 255 - alpha);
}

// Whether one run holds all rows from top to bottom. The runs must be sorted and merged, as
// compose leaves them: the search stops at the first run that starts below top, and rows split
// over two touching runs would count as uncovered.
bool coveredBy(const QVector<QPair<int, int>> &filled, int top, int bottom)
{
    for (const QPair<int, int> &run : filled) {
        if (run.first <= top && bottom <= run.second)
            return true;
        if (run.first > top)
            break;
    }
    return false;
}

// Orders `items` by `key` (0 to keys - 1) and gives where each key's items begin.
template <class T, class Key>
QVector<int> countingSort(QVector<T> &items, int keys, Key key)
{
    // One entry more than there are keys, so that the items of key k lie in start[k] to start[k +
    // 1] - 1 even for the last key. Keys 0, 2, 2 out of three give 0, 1, 1, 3: key 1 is empty and
    // key 2 holds places 1 and 2.
    QVector<int> start(keys + 1, 0);
    for (const T &item : qAsConst(items))
        ++start[key(item) + 1];
    for (int k = 0; k < keys; ++k)
        start[k + 1] += start[k];
    QVector<T> sorted(items.size());
    // A second copy moves forward as items are placed, while start stays intact for the caller.
    // Items of equal key keep their order.
    QVector<int> next = start;
    for (const T &item : qAsConst(items))
        sorted[next[key(item)]++] = item;
    items.swap(sorted);
    return start;
}
} // namespace

// The whole pixels of an upright or near upright segment, widened by half on all sides. Pixel 10
// is centred on coordinate 10 here: a point at 10 with half 0.5 gives edges 10 and 11, hence
// column 10 alone.
QRect TrendRaster::barOf(const QPointF &a, const QPointF &b, double half, const QRectF &limit)
{
    // Clamping comes before the conversion, since a double beyond the range of int has no defined
    // result as an int.
    const auto edge = [](double at, double low, double high) {
        return int(std::floor(std::min(std::max(at, low), high) + 0.5));
    };
    const int left = edge(std::min(a.x(), b.x()) - half, limit.left(), limit.right());
    const int right = edge(std::max(a.x(), b.x()) + half, limit.left(), limit.right());
    const int top = edge(std::min(a.y(), b.y()) - half, limit.top(), limit.bottom());
    const int bottom = edge(std::max(a.y(), b.y()) + half, limit.top(), limit.bottom());
    // QRect's corners are inclusive, so the far edges step back by one. The maximum keeps a bar at
    // least one pixel wide and high, however thin the pen.
    return QRect(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
}

void TrendRaster::addSegment(QVector<Run> *runs, const QPointF &a, const QPointF &b, double half,
                             const QRect &within)
{
    // A point without value breaks the line: the segments on both sides of it add nothing.
    if (std::isnan(a.x()) || std::isnan(a.y()) || std::isnan(b.x()) || std::isnan(b.y()))
        return;
    // The margin keeps clamped ends out of sight. A bar wholly above the area shrinks to the row
    // two above it, which add then drops, instead of leaving a mark on the first visible row.
    const QRectF limit = QRectF(within).adjusted(-2, -2, 2, 2);
    if (std::abs(b.x() - a.x()) < 2.0) {
        const QRect bar = barOf(a, b, half, limit);
        const int left = std::max(bar.left(), within.left());
        const int right = std::min(bar.right(), within.right());
        for (int x = left; x <= right; ++x)
            runs->append({x, bar.top(), bar.bottom(), 0, 0});
        return;
    }
    // The pen's rectangle: the segment, its square caps and its width. Across the
    // middle of a column it covers one span of rows. Pixel (x, y) spans x to x + 1
    // here, so the points move by half a pixel. A value far off a fixed axis lies
    // billions of pixels away: it is held a million pixels off first, which leaves
    // the line through the plot as it is to the eye.
    const QRectF far = QRectF(within).adjusted(-FarPixels, -FarPixels, FarPixels, FarPixels);
    const auto held = [&far](const QPointF &p) {
        return QPointF(std::min(std::max(p.x(), far.left()), far.right()) + 0.5,
                       std::min(std::max(p.y(), far.top()), far.bottom()) + 0.5);
    };
    const QPointF from = held(a.x() < b.x() ? a : b);
    const QPointF to = held(a.x() < b.x() ? b : a);
    // Two points beyond the same side are held at the same x and end here. What passes has a
    // length of at least 1 and ux above zero, which the divisions below rely on.
    if (!(to.x() - from.x() >= 1.0))
        return;
    // (ux, uy) is the segment's unit direction, always pointing right. The start moves back by
    // half for the square cap, reach includes both caps, and widest is how far the pen's width
    // sticks out sideways at the ends of a slanted segment.
    const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
    const double ux = (to.x() - from.x()) / length;
    const double uy = (to.y() - from.y()) / length;
    const QPointF start(from.x() - half * ux, from.y() - half * uy);
    const double reach = length + 2 * half;
    const double widest = half * std::abs(uy);
    const int first = std::max(int(std::floor(start.x() - widest)), within.left());
    const int last = std::min(int(std::floor(start.x() + reach * ux + widest)), within.right());
    for (int x = first; x <= last; ++x) {
        const double dx = x + 0.5 - start.x();
        // Across the line: |dx * -uy + (y - start.y) * ux| <= half, ux > 0.
        double low = start.y() + (dx * uy - half) / ux;
        double high = start.y() + (dx * uy + half) / ux;
        // Along it: 0 <= dx * ux + (y - start.y) * uy <= reach.
        if (std::abs(uy) > 1e-12) {
            // The rows where the middle of this column meets the two cap ends. Which of them is
            // the upper one depends on whether the line rises or falls, hence the minimum and
            // maximum.
            const double t0 = start.y() - dx * ux / uy;
            const double t1 = start.y() + (reach - dx * ux) / uy;
            low = std::max(low, std::min(t0, t1));
            high = std::min(high, std::max(t0, t1));
        } else if (dx * ux < 0 || dx * ux > reach) {
            continue;
        }
        low = std::max(low, limit.top());
        high = std::min(high, limit.bottom());
        // Near the ends the column's middle can miss the pen's rectangle altogether; the bounds
        // then cross and the column gets no run.
        if (!(high > low))
            continue;
        const double topRow = std::floor(low);
        const double bottomRow = std::floor(high);
        const auto cover = [](double part) {
            return quint8(std::min(255.0, std::max(0.0, std::round(part * 255.0))));
        };
        if (topRow == bottomRow) {
            // The span lies within a single row. The run has no full rows, its bottom being one
            // less than its top, and the row's coverage travels in above, which belongs to row top
            // - 1.
            runs->append({x, int(topRow) + 1, int(topRow), cover(high - low), 0});
            continue;
        }
        // Rows between the two edge rows are covered in full, the edge rows by the fraction the
        // span reaches into them. A level line with low 19.5 and high 21.5 has row 20 full and
        // rows 19 and 21 at 128 of 255.
        Run run{x, int(topRow) + 1, int(bottomRow) - 1, cover(topRow + 1 - low), cover(high - bottomRow)};
        if (run.above == 255)
            run.top = int(topRow);
        if (run.below == 255)
            run.bottom = int(bottomRow);
        runs->append(run);
    }
}

TrendRaster::TrendRaster(QObject *parent)
    : QObject(parent)
{
    setObjectName(QLatin1String(RasterName));
}

// The plot's one raster, made on first use. The plot is its parent and so deletes it; callers must
// not.
TrendRaster *TrendRaster::of(QCustomPlot *plot)
{
    auto *raster = plot->findChild<TrendRaster *>(QLatin1String(RasterName), Qt::FindDirectChildrenOnly);
    return raster ? raster : new TrendRaster(plot);
}

// Sets the area that add and finish work with and drops parts left from an earlier round. The area
// must share its coordinates with the runs and stamps handed to add.
void TrendRaster::begin(const QRect &area)
{
    m_area = area;
    m_parts.clear();
}

void TrendRaster::add(QRgb color, const QVector<Run> &runs, const QImage &stamp,
                      const QVector<QPoint> &stamps)
{
    const int width = m_area.width();
    const int height = m_area.height();
    Part part;
    part.color = qPremultiply(color);
    part.runs.reserve(runs.size());
    for (Run run : runs) {
        run.column -= m_area.left();
        run.top -= m_area.top();
        run.bottom -= m_area.top();
        // The edge rows count too: a run whose full rows end just above the area may still shade
        // its first row. The column test also keeps the sort keys within range.
        if (run.column >= 0 && run.column < width && run.top - 1 < height && run.bottom + 1 >= 0)
            part.runs.append(run);
    }
    part.runStart = countingSort(part.runs, width, [](const Run &run) { return run.column; });

    const QImage pixels = stamp.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    part.stampWidth = pixels.width();
    part.stampHeight = pixels.height();
    if (!pixels.isNull() && !stamps.isEmpty()) {
        // Compose may skip hidden marker pixels only if laying the colour over itself changes
        // nothing, which holds for an opaque colour but not for a translucent one.
        part.stampOfColor = (part.color >> 24) == 255;
        part.stampFirst.fill(-1, part.stampWidth);
        part.stampLast.fill(-1, part.stampWidth);
        part.stampSolidFirst.fill(-1, part.stampWidth);
        // First -1 and last -2 stand for no full middle. Being in the wrong order, they stay so
        // after compose adds the marker's row and clips them, and its fill is then skipped.
        part.stampSolidLast.fill(-2, part.stampWidth);
        part.stampPixels.resize(part.stampWidth * part.stampHeight);
        for (int x = 0; x < part.stampWidth; ++x) {
            for (int y = 0; y < part.stampHeight; ++y) {
                const quint32 pixel = reinterpret_cast<const quint32 *>(pixels.constScanLine(y))[x];
                // Stored column by column, so that the slice compose lays into a picture column is
                // contiguous.
                part.stampPixels[x * part.stampHeight + y] = pixel;
                // What this pixel would be if the marker were drawn in the line's colour with the
                // same alpha. A difference of up to 2 per channel is accepted as rounding.
                const quint32 tinted = byteMul(part.color, pixel >> 24);
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs(int((pixel >> shift) & 0xff) - int((tinted >> shift) & 0xff)) > 2)
                        part.stampOfColor = false;
                if (pixel >> 24) {
                    if (part.stampFirst[x] < 0)
                        part.stampFirst[x] = y;
                    part.stampLast[x] = y;
                }
                if ((pixel >> 24) == 255) {
                    if (part.stampSolidFirst[x] < 0)
                        part.stampSolidFirst[x] = y;
                    part.stampSolidLast[x] = y;
                }
            }
            // A column whose full rows are not one span is laid pixel by pixel.
            for (int y = part.stampSolidFirst[x]; y >= 0 && y <= part.stampSolidLast[x]; ++y) {
                if ((part.stampPixels[x * part.stampHeight + y] >> 24) != 255) {
                    part.stampSolidFirst[x] = -1;
                    part.stampSolidLast[x] = -2;
                }
            }
        }
        // By their left column, counted from the first one that reaches the area.
        QVector<QPoint> placed;
        placed.reserve(stamps.size());
        for (const QPoint &at : stamps) {
            const QPoint local = at - m_area.topLeft();
            if (local.x() > -part.stampWidth && local.x() < width && local.y() > -part.stampHeight &&
                local.y() < height)
                placed.append(local);
        }
        // A marker may begin left of the area, so its column is shifted to make the key start at
        // zero. With a marker 5 wide and an area 100 wide, left columns -4 to 99 become keys 0 to
        // 103.
        const int shift = part.stampWidth - 1;
        part.stampStart =
            countingSort(placed, width + shift, [shift](const QPoint &at) { return at.x() + shift; });
        part.stampRows.reserve(placed.size());
        for (const QPoint &at : qAsConst(placed))
            part.stampRows.append(at.y());
    }
    m_parts.append(part);
}

// Builds picture column x from all parts. The caller passes filled in merely to reuse its memory;
// it is emptied for each part.
void TrendRaster::compose(quint32 *column, int x, QVector<QPair<int, int>> *filled) const
{
    const int height = m_area.height();
    std::fill(column, column + height, 0u);
    for (const Part &part : m_parts) {
        // The runs: their full rows as few fills, then their edge rows where no fill lies.
        filled->clear();
        const Run *runs = part.runs.constData();
        const int first = part.runStart.at(x);
        const int end = part.runStart.at(x + 1);
        for (int i = first; i < end; ++i) {
            const int top = std::max(runs[i].top, 0);
            const int bottom = std::min(runs[i].bottom, height - 1);
            if (top <= bottom)
                filled->append({top, bottom});
        }
        std::sort(filled->begin(), filled->end());
        int merged = 0;
        for (int i = 0; i < filled->size(); ++i) {
            // Touching runs join as well as overlapping ones: 3 to 5, 6 to 9 and 12 to 14 become 3
            // to 9 and 12 to 14. After this no row occurs twice, so a translucent line is not
            // darker where its segments overlap.
            if (merged > 0 && filled->at(i).first <= (*filled)[merged - 1].second + 1)
                (*filled)[merged - 1].second = std::max((*filled)[merged - 1].second, filled->at(i).second);
            else
                (*filled)[merged++] = filled->at(i);
        }
        filled->resize(merged);
        const bool opaque = (part.color >> 24) == 255;
        for (const QPair<int, int> &run : qAsConst(*filled)) {
            if (opaque) {
                std::fill(column + run.first, column + run.second + 1, part.color);
            } else {
                for (int y = run.first; y <= run.second; ++y)
                    over(column[y], part.color);
            }
        }
        for (int i = first; i < end; ++i) {
            const int above = runs[i].top - 1;
            // Partly covered rows come after the fills and are left out where a fill lies, or a
            // translucent colour would be laid there twice.
            if (runs[i].above && above >= 0 && above < height && !coveredBy(*filled, above, above))
                over(column[above], byteMul(part.color, runs[i].above));
            const int below = runs[i].bottom + 1;
            if (runs[i].below && below >= 0 && below < height && !coveredBy(*filled, below, below))
                over(column[below], byteMul(part.color, runs[i].below));
        }

        // The stamps that reach this column, each with the slice of it that falls here.
        if (part.stampRows.isEmpty())
            continue;
        const int shift = part.stampWidth - 1;
        const quint32 color = part.color;
        const QPair<int, int> *runsBegin = filled->constData();
        const QPair<int, int> *runsEnd = runsBegin + filled->size();
        const int *rows = part.stampRows.constData();
        // A marker starting at column left shows its slice x - left here. With a width of 5,
        // column 10 is reached by markers starting at 6 to 10, through slices 4 down to 0.
        for (int left = x - shift; left <= x; ++left) {
            const int slice = x - left;
            const int top = part.stampFirst.at(slice);
            if (top < 0)
                continue;
            const int bottom = part.stampLast.at(slice);
            const int solidTop = part.stampSolidFirst.at(slice);
            const int solidBottom = part.stampSolidLast.at(slice);
            const quint32 *pixels = part.stampPixels.constData() + slice * part.stampHeight;
            const int stampsEnd = part.stampStart.at(left + shift + 1);
            for (int i = part.stampStart.at(left + shift); i < stampsEnd; ++i) {
                const int row = rows[i];
                const int from = std::max(row + top, 0);
                const int to = std::min(row + bottom, height - 1);
                if (from > to)
                    continue;
                if (!part.stampOfColor) {
                    for (int y = from; y <= to; ++y)
                        over(column[y], pixels[y - row]);
                    continue;
                }
                // A marker of the line's colour adds nothing where the line covers it,
                // nor where the full middle of another marker does; its own full
                // middle is the colour itself.
                bool covered = false;
                for (const QPair<int, int> *run = runsBegin; run != runsEnd && run->first <= from; ++run)
                    covered = covered || to <= run->second;
                if (covered)
                    continue;
                const int solidFrom = std::max(row + solidTop, from);
                const int solidTo = std::min(row + solidBottom, to);
                for (int y = from; y <= to; ++y) {
                    // The full middle is written in one go and y jumps to its last row, so the
                    // loop carries on with the soft rows beneath it.
                    if (y == solidFrom && solidFrom <= solidTo) {
                        std::fill(column + solidFrom, column + solidTo + 1, color);
                        y = solidTo;
                    } else if (column[y] != color) {
                        over(column[y], pixels[y - row]);
                    }
                }
            }
        }
    }
}

void TrendRaster::finish(QPainter *painter)
{
    const int width = m_area.width();
    const int height = m_area.height();
    if (width <= 0 || height <= 0 || m_parts.isEmpty()) {
        m_parts.clear();
        return;
    }
    // The buffer keeps its memory between rounds and needs no clearing, as compose starts by
    // making its column transparent.
    m_columns.resize(width * height);
    QVector<QPair<int, int>> filled;
    for (int x = 0; x < width; ++x)
        compose(m_columns.data() + x * height, x, &filled);
    m_parts.clear();

    // The image is reused while the size stays the same; the copy below overwrites every pixel of
    // it.
    if (m_picture.size() != m_area.size())
        m_picture = QImage(m_area.size(), QImage::Format_ARGB32_Premultiplied);
    // Columns to rows, in blocks that stay in the cache.
    constexpr int Block = 32;
    const quint32 *columns = m_columns.constData();
    for (int y0 = 0; y0 < height; y0 += Block) {
        const int y1 = std::min(y0 + Block, height);
        for (int x0 = 0; x0 < width; x0 += Block) {
            const int x1 = std::min(x0 + Block, width);
            for (int y = y0; y < y1; ++y) {
                auto *line = reinterpret_cast<quint32 *>(m_picture.scanLine(y));
                for (int x = x0; x < x1; ++x)
                    line[x] = columns[x * height + y];
            }
        }
    }
    painter->save();
    // The area is given in the painter's untransformed coordinates, so a shift still set on the
    // painter would move the finished picture a second time.
    painter->resetTransform();
    painter->drawImage(m_area.topLeft(), m_picture);
    painter->restore();
}
