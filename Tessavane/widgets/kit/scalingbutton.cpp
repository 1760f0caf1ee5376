#include "widgets/kit/scalingbutton.h"

#include <QMouseEvent>
#include <QTimer>

namespace {
// A text that fits at every size (an empty one) would otherwise grow the font forever.
const int kLargestPixelSize = 1024;
} // namespace

ScalingButton::ScalingButton(QWidget *parent)
    : QToolButton(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(100);
    setMouseTracking(true);
}

void ScalingButton::initTimer()
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(100);
}

int ScalingButton::bestFitFontSize() const
{
    QFont probe = font();
    const QRect area = contentsRect();
    const QString label = text();
    auto fits = [&](int size) {
        probe.setPixelSize(size);
        const QRect bounds = QFontMetrics(probe).boundingRect(label);
        return bounds.height() <= area.height() && bounds.width() <= area.width();
    };
    int size = qMax(1, font().pixelSize());
    while (size < kLargestPixelSize && fits(size)) {
        ++size;
    }
    while (size >= 2 && !fits(size)) {
        --size;
    }
    if (size < 2) {
        size = 1;
    }
    return size - 3;
}

void ScalingButton::resizeFont(int pixelSize)
{
    if (pixelSize < 1) {
        return;
    }
    QFont f = font();
    f.setPixelSize(pixelSize);
    setFont(f);
}

void ScalingButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->pos());
    if (inside && !m_inside) {
        m_inside = true;
        emit hoverEntered();
    } else if (!inside) {
        m_inside = false;
    }
    // The tool button still needs the moves to track a press dragged off it.
    QToolButton::mouseMoveEvent(event);
}
