/*
 * Slides one page out while the next slides in, and switches the stack's current page only at the
 * end. The slots for next, previous and index all lead to slideInWgt, which records both page
 * numbers and starts two position animations in one group. The group's finished signal runs
 * animationDoneSlot, which makes the new page current and frees the stack for the next slide.
 */
#include "slidingstackedwidget.h"

#include <QDebug>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

SlidingStackedWidget::SlidingStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
    , m_mainWindow(parent ? parent : this)
{
    if (!parent)
        qDebug() << "ATTENTION: untested mainwindow case !";
}

void SlidingStackedWidget::slideInNext()
{
    const int now = currentIndex();
    if (m_wrap || now < count() - 1)
        slideInIdx(now + 1);
}

void SlidingStackedWidget::slideInPrev()
{
    const int now = currentIndex();
    if (m_wrap || now > 0)
        slideInIdx(now - 1);
}

void SlidingStackedWidget::slideInIdx(int index, t_direction direction)
{
    const int pages = count();
    if (pages == 0)
        return;
    // Running past an end keeps the direction of travel. With 3 pages, next from page 2 gives 3,
    // then page 0, still moving right to left; previous from page 0 gives -1, then (-1 + 3) % 3 =
    // 2. AUTOMATIC would compare 2 with 0 and slide the wrong way round.
    if (index >= pages) {
        index = index % pages;
        direction = m_vertical ? TOP2BOTTOM : RIGHT2LEFT;
    } else if (index < 0) {
        index = ((index % pages) + pages) % pages;
        direction = m_vertical ? BOTTOM2TOP : LEFT2RIGHT;
    }
    slideInWgt(widget(index), direction);
}

void SlidingStackedWidget::slideInWgt(QWidget *next, t_direction direction)
{
    if (m_active)
        return;
    m_active = true;
    m_now = currentIndex();
    m_next = indexOf(next);
    // The same page, or a widget that is not in the stack (indexOf gives -1), ends here without
    // animationFinished.
    if (m_now == m_next || m_next < 0) {
        m_active = false;
        return;
    }
    if (direction == AUTOMATIC) {
        if (m_now < m_next)
            direction = m_vertical ? TOP2BOTTOM : RIGHT2LEFT;
        else
            direction = m_vertical ? BOTTOM2TOP : LEFT2RIGHT;
    }
    const int w = frameRect().width();
    const int h = frameRect().height();
    QPoint offset;
    switch (direction) {
    case LEFT2RIGHT:
        offset = QPoint(w, 0);
        break;
    case RIGHT2LEFT:
        offset = QPoint(-w, 0);
        break;
    case TOP2BOTTOM:
        offset = QPoint(0, h);
        break;
    default:
        offset = QPoint(0, -h);
        break;
    }
    QWidget *current = widget(m_now);
    next->setGeometry(0, 0, w, h);
    m_startPoint = current->pos();
    const QPoint target = next->pos();
    // Both pages travel by the same offset. For LEFT2RIGHT at width 400 the new page starts at x =
    // -400 and ends at 0, while the old one goes from 0 to 400.
    next->move(target - offset);
    // The stack keeps pages other than the current one hidden, so the new page must be shown by
    // hand.
    next->show();
    next->raise();

    auto *outgoing = new QPropertyAnimation(current, "pos");
    outgoing->setDuration(m_speed);
    outgoing->setEasingCurve(m_animationType);
    outgoing->setStartValue(m_startPoint);
    outgoing->setEndValue(m_startPoint + offset);
    auto *incoming = new QPropertyAnimation(next, "pos");
    incoming->setDuration(m_speed);
    incoming->setEasingCurve(m_animationType);
    incoming->setStartValue(target - offset);
    incoming->setEndValue(target);
    auto *group = new QParallelAnimationGroup(this);
    group->addAnimation(outgoing);
    group->addAnimation(incoming);
    connect(group, &QParallelAnimationGroup::finished, this, &SlidingStackedWidget::animationDoneSlot);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlidingStackedWidget::animationDoneSlot()
{
    setCurrentIndex(m_next);
    if (QWidget *old = widget(m_now)) {
        old->hide();
        // The slide left the old page outside the frame; it goes back to where it started.
        old->move(m_startPoint);
    }
    // Cleared before the signal, so that a handler can start the next slide at once.
    m_active = false;
    emit animationFinished();
}
