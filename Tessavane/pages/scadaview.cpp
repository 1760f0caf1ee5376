/*
 * Shows one page and paints its background, then its items, then the busy animation on top.
 * Zooming comes in relative steps about a point or as an absolute factor that replaces the
 * transform; both paths record the result in m_scaleFactor and pass it to the scene's layer
 * manager. The background is cached between paints, so a new picture has to reset that cache.
 */
#include "scadaview.h"

#include "layermanager.h"
#include "scadascene.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <QtMath>

#include <optional>
#include <utility>

// The base order matters: QGraphicsView must be constructed first, since the animation base is
// given its viewport.
ScadaView::ScadaView(QWidget *parent)
    : QGraphicsView(parent)
    , TsBackgroundAnimation(viewport())
{
    init();
}

ScadaView::ScadaView(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
    , TsBackgroundAnimation(viewport())
{
    // Set before init() so that tellLayers() there reaches the layers; it is null for a scene of
    // another type, and drawBackground() then paints nothing.
    m_scene = qobject_cast<ScadaScene *>(scene);
    init();
}

void ScadaView::init()
{
    setCacheMode(QGraphicsView::CacheBackground);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A pass changes a few texts and the ticker moves a strip 20 times a
    // second: repainting the whole page for either would cost far more than
    // the changed rectangles.
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setAcceptDrops(true);
    m_scaleFactor = 1.0;
    tellLayers();
}

void ScadaView::setScadaScene(ScadaScene *scene)
{
    m_scene = scene;
    setScene(scene);
}

void ScadaView::tellLayers()
{
    if (m_scene)
        m_scene->getLayerManager()->onScaleFactorChanged(m_scaleFactor);
}

// Hands the current factor to the layers of a scene set through setScadaScene(), which does not do
// so itself.
void ScadaView::initScale()
{
    tellLayers();
}

void ScadaView::zoomStep(const QPoint &pos, double factor)
{
    // Keep the scene point under pos where it is.
    const QPointF scenePoint = mapToScene(pos);
    scale(factor, factor);
    // Steps multiply, so one in and one out leaves 1.1 * 0.9 = 0.99, not 1.
    m_scaleFactor *= factor;
    // scale() moves the view by its own anchor, so the drift is measured afterwards and scrolled
    // away: a point meant for x 100 that landed at 130 adds 30 to the bar. At the end of the
    // scroll range the bar clamps and some drift remains.
    const QPoint moved = mapFromScene(scenePoint);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (moved.x() - pos.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + (moved.y() - pos.y()));
    emit zoomChanged();
    tellLayers();
}

void ScadaView::zoomIn(const QPoint &pos)
{
    zoomStep(pos, ZoomInFactor);
}

void ScadaView::zoomOut(const QPoint &pos)
{
    zoomStep(pos, ZoomOutFactor);
}

void ScadaView::applyScale(double factor)
{
    const QTransform old = transform();
    // Only the translation is kept, so the factor is absolute: 1.5 after 2.0 gives 1.5, not 3.0.
    // Unlike zoomStep(), this path emits no zoomChanged.
    setTransform(QTransform::fromTranslate(old.dx(), old.dy()));
    scale(factor, factor);
    m_scaleFactor = factor;
    tellLayers();
}

void ScadaView::resetZoom()
{
    applyScale(1.0);
}

void ScadaView::setScaleFact(double factor, const QPointF &center)
{
    applyScale(factor);
    centerOn(center);
}

void ScadaView::getScaleFactAndCenter(double &factor, QPointF &center) const
{
    factor = m_scaleFactor;
    const QSize size = viewport()->size();
    // The middle pixel, counted from 0: an 800 x 600 viewport gives (399, 299). The pair can be
    // handed back to setScaleFact().
    center = mapToScene(QPoint((size.width() - 1) / 2, (size.height() - 1) / 2));
}

void ScadaView::setBgim(const QPixmap &picture)
{
    m_bgim = picture;
    resetCachedContent();
}

void ScadaView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // One step per event, whatever its size.
    const double factor = qPow(1.01, event->angleDelta().y());
    // An angle of 120 gives about 3.3 and zooms in, -120 about 0.3 and zooms out; 0 gives exactly
    // 1 and does nothing.
    const QPoint pos = event->position().toPoint();
    if (factor < 1.0)
        zoomOut(pos);
    else if (factor > 1.0)
        zoomIn(pos);
    event->accept();
}

void ScadaView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && (event->modifiers() & Qt::ControlModifier)) {
        resetZoom();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void ScadaView::keyReleaseEvent(QKeyEvent *event)
{
    // A held key also sends auto-repeat releases; only the real one switches the drag mode.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        setDragMode(QGraphicsView::RubberBandDrag);
        event->accept();
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void ScadaView::drawBackground(QPainter *painter, const QRectF &)
{
    if (!m_scene)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Black covers the whole visible area first, so whatever lies outside the scene rectangle
    // stays black.
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    painter->setPen(Qt::black);
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->drawRect(visible);
    const QRectF sceneArea = sceneRect();
    if (m_bgim.isNull()) {
        painter->fillRect(sceneArea, m_scene->backgroundBrush());
    } else {
        const int left = qRound(sceneArea.left());
        const int top = qRound(sceneArea.top());
        // QRect's second corner is inclusive, hence the -1: left 0 and width 800 end at 799.
        const QRect target(QPoint(left, top), QPoint(qRound(sceneArea.left() + sceneArea.width()) - 1,
                                                     qRound(sceneArea.top() + sceneArea.height()) - 1));
        painter->drawPixmap(target, m_bgim);
    }
    painter->restore();
}

void ScadaView::paintBackground(QPainter *painter, const QRect &area)
{
    // As the view paints itself: nothing without a scene, and the background
    // drawn without the view's render hints (its cache's painter has none).
    if (!scene())
        return;
    painter->save();
    // The viewport's part alone: beyond it lies the view's frame.
    painter->setClipRect((area & viewport()->rect()).translated(-area.topLeft()), Qt::IntersectClip);
    // Shifts viewport coordinates so that the area's corner, say (100, 50), lands on the painter's
    // origin; the view's transform is then applied beneath that shift.
    painter->translate(-area.topLeft());
    painter->setTransform(viewportTransform(), true);
    drawBackground(painter, mapToScene(area).boundingRect());
    painter->restore();
}

void ScadaView::paintEvent(QPaintEvent *event)
{
    // Items worked out as they are painted read the tags as the page's last pass did.
    std::optional<TagValueTable::Reading> reading;
    ScadaScene::readAsShown(scene(), reading);
    QGraphicsView::paintEvent(event);
    paintAnimation(event);
    // The exchange clears the pointer, so a message is written once. Only the pointer is stored,
    // so the text must live until this paint.
    if (m_afterPaint)
        qDebug("%s", std::exchange(m_afterPaint, nullptr));
}
