/*
 * Fades a widget from one image to another. The animator's timer asks each animated widget to
 * repaint; a paint that reaches Transition::paint() turns the elapsed time into a blend factor and
 * clears the running flag once the time is up. The next tick then deletes the animation. The
 * animator owns what it is given, so a pointer from widgetAnimation() must not be kept across
 * ticks.
 */
#include "widgets/style/styleanimation.h"

#include <QPainter>
#include <QStyleOption>

void Animation::paint(QPainter *painter, const QStyleOption *option)
{
    Q_UNUSED(painter)
    Q_UNUSED(option)
}

void Animation::drawBlendedImage(QPainter *painter, QRect rect, float alpha)
{
    if (m_secondaryImage.isNull() || m_primaryImage.isNull()) {
        return;
    }
    // The end image is the starting content, so if depth or sizes rule out blending below, it is
    // drawn as it is.
    if (m_tempImage.isNull()) {
        m_tempImage = m_secondaryImage;
    }
    // The weights are in 256ths and sum to 256, which needs alpha between 0 and 1. With alpha 0.5,
    // an end byte of 200 and a start byte of 100 give (200 * 128 + 100 * 128) >> 8 = 150.
    const int a = qRound(alpha * 256);
    const int ia = 256 - a;
    const int sw = m_primaryImage.width();
    const int sh = m_primaryImage.height();
    const int bpl = m_primaryImage.bytesPerLine();
    if (m_primaryImage.depth() == 32 && m_secondaryImage.size() == m_primaryImage.size() &&
        m_tempImage.size() == m_primaryImage.size()) {
        // bits() detaches the shared copy, so the end image stays unchanged for later frames.
        uchar *mixedData = m_tempImage.bits();
        const uchar *backData = m_primaryImage.constBits();
        const uchar *frontData = m_secondaryImage.constBits();
        for (int sy = 0; sy < sh; ++sy) {
            quint32 *mixed = reinterpret_cast<quint32 *>(mixedData);
            const quint32 *back = reinterpret_cast<const quint32 *>(backData);
            const quint32 *front = reinterpret_cast<const quint32 *>(frontData);
            for (int sx = 0; sx < sw; ++sx) {
                const quint32 bp = back[sx];
                const quint32 fp = front[sx];
                quint32 out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const quint32 fb = (fp >> shift) & 0xff;
                    const quint32 bb = (bp >> shift) & 0xff;
                    out |= (((fb * a + bb * ia) >> 8) & 0xff) << shift;
                }
                mixed[sx] = out;
            }
            mixedData += bpl;
            backData += bpl;
            frontData += bpl;
        }
    }
    painter->drawImage(QRectF(rect), m_tempImage, QRectF(0, 0, m_tempImage.width(), m_tempImage.height()));
}

void Transition::paint(QPainter *painter, const QStyleOption *option)
{
    float alpha = 1.0f;
    if (m_duration > 0) {
        // Without an earlier startClock(), time counts from the first paint. At 25 ms of a 100 ms
        // duration alpha is 0.25.
        if (!m_clock.isValid())
            m_clock.start();
        const qint64 timeDiff = m_clock.elapsed();
        alpha = timeDiff / float(m_duration);
        if (timeDiff > m_duration) {
            m_running = false;
            alpha = 1.0f;
        }
    } else {
        m_running = false;
    }
    drawBlendedImage(painter, option->rect, alpha);
}

StyleAnimator::StyleAnimator(QObject *parent)
    : QObject(parent)
{}

StyleAnimator::~StyleAnimator()
{
    qDeleteAll(m_animations);
}

Animation *StyleAnimator::widgetAnimation(const QWidget *widget) const
{
    if (!widget) {
        return nullptr;
    }
    for (Animation *a : m_animations) {
        if (a->widget() == widget) {
            return a;
        }
    }
    return nullptr;
}

void StyleAnimator::startAnimation(Animation *animation)
{
    // Drops the widget's earlier animation first, so a live widget has one at most; the widget
    // must therefore be set before this call.
    stopAnimation(animation->widget());
    m_animations.append(animation);
    if (!m_animations.isEmpty() && !m_animationTimer.isActive()) {
        m_animationTimer.start(35, this);
    }
}

void StyleAnimator::stopAnimation(const QWidget *widget)
{
    for (int i = m_animations.size() - 1; i >= 0; --i) {
        if (m_animations[i]->widget() == widget) {
            delete m_animations.takeAt(i);
            return;
        }
    }
}

void StyleAnimator::timerEvent(QTimerEvent *event)
{
    // Walks backwards so that takeAt(i) does not move the entries still to be visited.
    Q_UNUSED(event)
    for (int i = m_animations.size() - 1; i >= 0; --i) {
        Animation *a = m_animations[i];
        QWidget *w = a->widget();
        // The widget pointer turns null when the widget is destroyed. Updating before the deletion
        // below gives a finished animation's widget one more repaint without it.
        if (w) {
            w->update();
        }
        if (!w || !w->isEnabled() || !w->testAttribute(Qt::WA_WState_Visible) ||
            (w->window()->windowState() & Qt::WindowMinimized) || !a->running()) {
            delete m_animations.takeAt(i);
        }
    }
    if (m_animations.isEmpty() && m_animationTimer.isActive()) {
        m_animationTimer.stop();
    }
}
