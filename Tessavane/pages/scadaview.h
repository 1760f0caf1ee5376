#pragma once

#include "widgets/kit/tsbackgroundanimation.h"

#include <QGraphicsView>
#include <QPixmap>

class ScadaScene;

// How a page is fitted to its window.
enum ScaleType : int
{
    ScaleOwn = 0,    // the page's own scale type
    ScaleWhole = 1,  // whole page
    ScaleWidth = 2,  // page width
    ScaleHeight = 3, // page height
};

// The view of one graphics page: zoom about a point, a stretched background
// picture and a busy indicator over the page while it loads.
class ScadaView : public QGraphicsView, public TsBackgroundAnimation
{
    Q_OBJECT
public:
    static constexpr double ZoomInFactor = 1.1;
    static constexpr double ZoomOutFactor = 0.9;

    explicit ScadaView(QWidget *parent = nullptr);
    ScadaView(QGraphicsScene *scene, QWidget *parent = nullptr);

    void setScadaScene(ScadaScene *scene);
    ScadaScene *scadaScene() const { return m_scene; }
    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFact(double factor, const QPointF &center);
    void getScaleFactAndCenter(double &factor, QPointF &center) const;
    void setBgim(const QPixmap &picture);
    const QPixmap &bgim() const { return m_bgim; }
    void initScale();
    // Draws the page's background alone (no item) as this view shows it in
    // the area of its viewport, at the painter's origin.
    void paintBackground(QPainter *painter, const QRect &area);
    // Writes the debug message once the view has next painted (a mark for
    // measuring how long the program takes to show its first values).
    void logAfterNextPaint(const char *message) { m_afterPaint = message; }

signals:
    void zoomChanged();

public slots:
    void zoomIn(const QPoint &pos);
    void zoomOut(const QPoint &pos);
    void resetZoom();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void init();
    void zoomStep(const QPoint &pos, double factor);
    void applyScale(double factor);
    void tellLayers();

    double m_scaleFactor = 1.0;
    ScadaScene *m_scene = nullptr;
    QPixmap m_bgim;
    const char *m_afterPaint = nullptr;
};
