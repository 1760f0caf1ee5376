/*
 * Slides a panel open and shut by animating its geometry between the full size and a flat
 * rectangle at the same top-left corner. Both directions share one animation, and m_closing tells
 * its finished handler whether to hide the widget. A call made while a slide runs is dropped.
 */
#include "autodrawer.h"

#include <QPropertyAnimation>

AutoDrawer::AutoDrawer(int kind, QWidget *parent)
    : QWidget(parent)
    , m_animation(new QPropertyAnimation(this, "geometry", this))
    , m_kind(kind)
{
    // Without tracking, the parent would get mouse moves only while a button is held.
    if (parent)
        parent->setMouseTracking(true);
    m_animation->setDuration(SlideMs);
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (m_closing) {
            m_closing = false;
            hide();
        }
    });
    hide();
}

bool AutoDrawer::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QRect AutoDrawer::collapsed(const QRect &full) const
{
    return m_kind == OpensDown ? QRect(full.topLeft(), QSize(full.width(), 0))
                               : QRect(full.topLeft(), QSize(0, full.height()));
}

void AutoDrawer::slideIn()
{
    if (!isHidden() || isAnimating())
        return;
    // Sized by the hint, as the last slide out left the geometry collapsed.
    const QRect full(pos(), sizeHint());
    m_closing = false;
    m_animation->setStartValue(collapsed(full));
    m_animation->setEndValue(full);
    show();
    m_animation->start();
}

void AutoDrawer::slideOut()
{
    if (isHidden() || isAnimating())
        return;
    const QRect full = geometry();
    m_closing = true;
    m_animation->setStartValue(full);
    m_animation->setEndValue(collapsed(full));
    m_animation->start();
}
