#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QVector>

class QCustomPlot;
class QPainter;

// Draws the lines and sample markers of the trend graphs that follow one another on a
// plot's layer as one picture. Each graph hands over its line as runs of rows per pixel
// column and its markers as the places of one stamp; the picture is composed column by
// column, every graph in its order over the ones before, and drawn once. A trend of weeks
// lays hundreds of lines from the bottom of the plot to its top in each column: stroked
// one by one, or even as bars a column wide, every such line costs the painter a span per
// row it crosses, while here it is one fill of a column held in the cache.
//
// What it draws is what the painter would draw for the same runs and stamps: runs of the
// graph's colour, their end rows partly covered, and each stamp's premultiplied pixels
// laid over what is below them (source over).
class TrendRaster : public QObject
{
    Q_OBJECT
public:
    // Rows `top` to `bottom` of a pixel column fully covered (none when top > bottom);
    // the row above them covered by `above` (0 to 255), the row below by `below`.
    struct Run
    {
        int column = 0;
        int top = 0;
        int bottom = -1;
        quint8 above = 0;
        quint8 below = 0;
    };

    // The pixels a segment from `a` to `b` of a line `half` a pen's width thick covers,
    // as runs, in device pixels (pixel (x, y) centred on the point (x, y)): a segment
    // less than two columns wide as a solid bar, rounded to whole pixels, any other
    // as the rows its pen covers across each column's middle, the edge rows in part.
    // Nothing of it further than two pixels off `within` is kept.
    static void addSegment(QVector<Run> *runs, const QPointF &a, const QPointF &b, double half,
                           const QRect &within);
    // The solid bar of a segment less than two columns wide; values far off `limit`
    // are held to it first.
    static QRect barOf(const QPointF &a, const QPointF &b, double half, const QRectF &limit);

    // The raster of `plot`, made on first use; it lives with the plot.
    static TrendRaster *of(QCustomPlot *plot);

    // A new picture of `area`, in the painter's device pixels.
    void begin(const QRect &area);
    QRect area() const { return m_area; }
    // One graph's part, over the parts before it: its runs in `color` (a run's columns
    // and rows in device pixels, in any order), and `stamp` (premultiplied ARGB) with its
    // top-left corner at each of `stamps`.
    void add(QRgb color, const QVector<Run> &runs, const QImage &stamp, const QVector<QPoint> &stamps);
    // Composes the parts and draws the picture at its place.
    void finish(QPainter *painter);

private:
    explicit TrendRaster(QObject *parent);

    struct Part
    {
        quint32 color = 0;     // premultiplied
        QVector<int> runStart; // per column of the area + 1: where its runs begin in `runs`
        QVector<Run> runs;
        // The stamp's columns: its rows with any cover, its premultiplied pixels
        // column by column.
        int stampWidth = 0;
        int stampHeight = 0;
        QVector<int> stampFirst;
        QVector<int> stampLast;
        QVector<int> stampSolidFirst; // the rows between are fully covered (none: -1)
        QVector<int> stampSolidLast;
        QVector<quint32> stampPixels;
        bool stampOfColor = false; // every pixel the colour, only more or less covering
        QVector<int> stampStart;   // per left column (area column + stamp width - 1) + 1
        QVector<int> stampRows;    // top rows of the stamps, ordered by left column
    };

    void compose(quint32 *column, int x, QVector<QPair<int, int>> *filled) const;

    QRect m_area;
    QVector<Part> m_parts;
    QVector<quint32> m_columns; // the picture column by column
    QImage m_picture;
};
