#pragma once

#include "widgets/kit/tsbackgroundanimation.h"

#include <QDebug>
#include <QTimer>
#include <qcustomplot.h>

// The plot of every trend plot widget: reports the visible time range half a
// second after a drag or wheel gesture ends, shows the value of the sample
// under the pointer, zooms the time axis in steps of two, keeps axis and
// graph selections consistent and paints a busy indicator while data loads.
class MyQCPlotWidget : public QCustomPlot, public TsBackgroundAnimation
{
    Q_OBJECT
public:
    static constexpr int RangeDebounceMs = 500;
    // Wheel zooms narrower than this (seconds) ask for no data.
    static constexpr double MinWheelRequestSpan = 150.0;

    explicit MyQCPlotWidget(QWidget *parent = nullptr);

    void zoomInXRange();
    void zoomOutXRange();

    int trackedGraph() const { return m_trackedGraph; }
    QCPItemLine *cursorLine() const { return m_cursorLine; }
    bool isRangeTimerActive() const { return m_rangeTimer.isActive(); }

    // The tooltip of one sample (as shown on mouse moves).
    static QString valueTooltip(const QString &graphName, const QString &timeText, double value);
    // The value with 10 decimals, trailing zeros and a trailing point removed.
    static QString valueText(double value);
    // The value tooltip and cursor line for a pointer at this widget position;
    // false, and neither shown, when there is no graph or no sample to show.
    bool showValueAt(const QPoint &pos);

signals:
    void plotEvent(QEvent *event);
    void requestRangeData(double lower, double upper);

public slots:
    void onRangeChanged(QCPRange newRange, QCPRange oldRange);
    void selectionChanged();
    void onRequestRangeData();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void zoomXRange(double factor);
    int graphToFollow();
    // Takes the value tooltip and the cursor line away and replots; false.
    bool hideValue();
    // The same without the replot, for a plot about to be drawn.
    void takeValueAway();
    // The graph the tooltip follows is there and still has a sample where the line stands.
    bool markedSampleStands() const;

    QTimer m_rangeTimer;
    QCPItemLine *m_cursorLine;
    int m_trackedGraph = -1;
};
