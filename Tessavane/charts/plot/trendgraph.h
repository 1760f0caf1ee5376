#pragma once

#include "trendraster.h"

#include <qcustomplot.h>

#include <QVector>

// One tag's graph of a trend plot. Where more samples fall into a pixel column
// than the column can show, its line is drawn from the ones that shape the picture:
// per column and per stretch without outage, the first and the last sample and
// the lowest and the highest, in time order. So a spike one sample wide still
// shows, an outage still breaks the line, and a 32-pen trend of weeks costs a
// few points per column and pen to draw. Its markers stand on every sample; those
// that would stand on the same pixel, and so look the same, are drawn once. The
// graph's data stays whole: the value tooltip and the range requests read the
// true samples.
//
// Drawn into pixels (the screen, images), the graphs of a plot that follow one
// another are laid into one picture by a TrendRaster: each segment of a line as
// the rows it covers in each pixel column (a segment within a column or two as a
// solid bar the pen's width thick), each marker as the disc's pixels. Drawn as
// vectors (PDF), or selected, or filled, or dashed, a graph is drawn by the
// library as it is.
class TrendGraph : public QCPGraph
{
    Q_OBJECT
public:
    TrendGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // The samples in [begin, end) drawn for a key axis whose pixel column of a key is
    // floor(offset + key * scale), in time order; points without value (outages)
    // kept, one for each run of them.
    static void decimate(QVector<QCPGraphData> *out, QCPGraphDataContainer::const_iterator begin,
                         QCPGraphDataContainer::const_iterator end, double offset, double scale);

    // Whether this graph, drawn with `painter`, goes into the plot's TrendRaster.
    bool drawsOnRaster(const QCPPainter *painter) const;

protected:
    void draw(QCPPainter *painter) override;
    void getOptimizedLineData(QVector<QCPGraphData> *lineData,
                              const QCPGraphDataContainer::const_iterator &begin,
                              const QCPGraphDataContainer::const_iterator &end) const override;
    void getOptimizedScatterData(QVector<QCPGraphData> *scatterData,
                                 QCPGraphDataContainer::const_iterator begin,
                                 QCPGraphDataContainer::const_iterator end) const override;
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;

private:
    // True, with the pixel mapping, when [begin, end) holds more samples than
    // columns to draw them in.
    bool isDense(QCPGraphDataContainer::const_iterator begin, QCPGraphDataContainer::const_iterator end,
                 double *offset, double *scale) const;
    // Calls `cell` with the first sample of [begin, end) of each pixel its marker is
    // centred on, and the sample's place in pixels; samples without value, and
    // markers wholly off the axes (they may lie billions of pixels away), left out.
    template <class Cell>
    void forEachMarkerPixel(QCPGraphDataContainer::const_iterator begin,
                            QCPGraphDataContainer::const_iterator end, Cell cell) const;
    // The graph that is drawn next to this one on its layer and into the same picture.
    const TrendGraph *rasterNeighbour(const QCPPainter *painter, int step) const;
    // Hands this graph's line and markers to `raster`; `shift` is how far the
    // painter moves what it draws (the library's half pixel).
    void addTo(TrendRaster *raster, const QPointF &shift) const;
    // The marker's pixels, its centre at the middle of the image.
    QImage markerStamp() const;

    // Whether the painter draws for the screen, where bars stand in for strokes.
    static bool drawsBars(const QCPPainter *painter);
    // Solid bars, `half` beyond the segments between neighbouring points a column
    // or two apart; the other segments are left to `apart` as point pairs. Bars
    // reach no further than PixelMargin beyond `within`.
    static QVector<QRect> barsOf(const QVector<QPointF> &points, double half, const QRectF &within,
                                 QVector<QPointF> *apart);
    static constexpr double PixelMargin = 1e6;

    // The line being drawn was thinned to its columns (set by getOptimizedLineData).
    mutable bool m_denseLine = false;
};
