/*
 * Declares a stacked widget that animates its page changes, with speed, easing, axis and wrapping
 * as settings. A slide reads the settings when it starts, so a change during a slide affects the
 * next one. m_active spans the time from slideInWgt to animationDoneSlot, and m_now, m_next and
 * m_startPoint carry the slide's data between the two.
 */
#pragma once

#include <QEasingCurve>
#include <QPoint>
#include <QStackedWidget>

// A page stack whose page changes slide in. While a slide runs, further page
// changes are ignored and currentIndex() still names the old page.
class SlidingStackedWidget : public QStackedWidget
{
    Q_OBJECT
public:
    enum t_direction
    {
        LEFT2RIGHT = 0,
        RIGHT2LEFT = 1,
        TOP2BOTTOM = 2,
        BOTTOM2TOP = 3,
        // Resolved in slideInWgt: a higher index comes in as "next", a lower one as "previous".
        AUTOMATIC = 4
    };

    explicit SlidingStackedWidget(QWidget *parent = nullptr);

    bool isSliding() const { return m_active; }

public slots:
    void setSpeed(int speed) { m_speed = speed; }
    void setAnimation(QEasingCurve::Type type) { m_animationType = type; }
    void setVerticalMode(bool vertical = true) { m_vertical = vertical; }
    void setWrap(bool wrap) { m_wrap = wrap; }
    void slideInNext();
    void slideInPrev();
    void slideInIdx(int index, SlidingStackedWidget::t_direction direction = AUTOMATIC);
    void slideInWgt(QWidget *widget, SlidingStackedWidget::t_direction direction = AUTOMATIC);
    void animationDoneSlot();

signals:
    // Not sent for a request that was ignored.
    void animationFinished();

private:
    QWidget *m_mainWindow;
    int m_speed = 500;
    QEasingCurve::Type m_animationType = QEasingCurve::InOutCirc;
    bool m_vertical = false;
    bool m_wrap = false;
    int m_now = 0;
    int m_next = 0;
    QPoint m_startPoint;
    bool m_active = false;
};
