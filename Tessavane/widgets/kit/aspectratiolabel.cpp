#include "widgets/kit/aspectratiolabel.h"

#include <QResizeEvent>

AspectRatioLabel::AspectRatioLabel(QWidget *parent)
    : QLabel(parent)
{}

void AspectRatioLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const QPixmap current = pixmap(Qt::ReturnByValue);
    if (current.isNull()) {
        return;
    }
    // Scale from the picture the caller gave, not from the last scaled copy, so repeated
    // resizes do not blur it. Width and height keep their proportion.
    if (current.cacheKey() != m_scaledKey) {
        m_original = current;
    }
    setPixmap(m_original.scaled(event->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_scaledKey = pixmap(Qt::ReturnByValue).cacheKey();
    update();
}
