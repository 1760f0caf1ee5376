/*
 * Paints the animation first, so the rows drawn by the tree stay on top.
 */
#include "widgets/kit/animatedtreeview.h"

AnimatedTreeView::AnimatedTreeView(QWidget *parent)
    : QTreeView(parent)
    , TsBackgroundAnimation(viewport())
{}

void AnimatedTreeView::paintEvent(QPaintEvent *event)
{
    paintAnimation(event);
    QTreeView::paintEvent(event);
}
