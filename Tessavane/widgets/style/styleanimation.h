#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStyle>
#include <QWidget>

class QPainter;
class QStyleOption;

// State bit marking option copies the transition step renders into images; an option that
// carries it is never animated, so rendering the images cannot recurse into animation.
constexpr QStyle::StateFlag kAnimatingMarker = QStyle::State_DownArrow;

// One running cross-fade between two renderings of a widget's panel.
class Animation
{
public:
    Animation() = default;
    virtual ~Animation() = default;
    Animation(const Animation &) = delete;
    Animation &operator=(const Animation &) = delete;

    QWidget *widget() const { return m_widget; }
    bool running() const { return m_running; }
    void setRunning(bool running) { m_running = running; }
    void setWidget(QWidget *widget) { m_widget = widget; }
    void setStartImage(const QImage &image) { m_primaryImage = image; }
    void setEndImage(const QImage &image) { m_secondaryImage = image; }
    // Starts the animation's time now, on the monotonic clock: a change of the
    // system's time neither ends nor stretches it.
    void startClock() { m_clock.start(); }
    void setDuration(int duration) { m_duration = duration; }
    int duration() const { return m_duration; }

    virtual void paint(QPainter *painter, const QStyleOption *option);
    void drawBlendedImage(QPainter *painter, QRect rect, float alpha);

protected:
    QElapsedTimer m_clock;
    QPointer<QWidget> m_widget;
    QImage m_primaryImage;
    QImage m_secondaryImage;
    QImage m_tempImage;
    bool m_running = true;
    int m_duration = 0;
};

// Blends from the start image to the end image as time passes.
class Transition : public Animation
{
public:
    void paint(QPainter *painter, const QStyleOption *option) override;
};

// Owns the running animations and repaints their widgets every 35 ms.
class StyleAnimator : public QObject
{
    Q_OBJECT
public:
    explicit StyleAnimator(QObject *parent = nullptr);
    ~StyleAnimator() override;

    Animation *widgetAnimation(const QWidget *widget) const;
    void startAnimation(Animation *animation);
    void stopAnimation(const QWidget *widget);
    bool timerActive() const { return m_animationTimer.isActive(); }
    int animationCount() const { return m_animations.size(); }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_animationTimer;
    QList<Animation *> m_animations;
};
