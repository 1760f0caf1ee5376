#pragma once

#include <qcustomplot.h>

#include <QVector>

// One tag's graph of a trend plot. Where more samples fall into a pixel column
// than the column can show, only the ones that shape the picture are drawn:
// per column and per stretch without outage, the first and the last sample and
// the lowest and the highest, in time order. So a spike one sample wide still
// shows, an outage still breaks the line, and a 32-pen trend of weeks costs a
// few points per column and pen to draw. The graph's data stays whole: the
// value tooltip and the range requests read the true samples. On screen, the
// line of such a stretch is laid as one solid bar per pair of neighbouring
// points, a column or two wide and the pen's width thick, where a stroke would
// cover the same pixels at many times the cost (images and PDFs get strokes).
// Sample markers, which there would merge into one band, are drawn only where
// a stretch begins or ends and where samples stand apart.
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

protected:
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
