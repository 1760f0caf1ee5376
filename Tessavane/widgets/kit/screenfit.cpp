/*
 * Clamps a rectangle into an area by cutting its size first and shifting it second.
 */
#include "widgets/kit/screenfit.h"

QRect fittedToScreen(const QRect &frame, const QRect &available)
{
    if (!available.isValid())
        return frame;
    QRect r = frame;
    r.setWidth(qMin(r.width(), available.width()));
    r.setHeight(qMin(r.height(), available.height()));
    // With the size already cut, no shift can push the opposite edge out.
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}
