#include "queuedprogress.h"

#include "QorvexApi/slicing/workslicer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace QueuedProgress {

namespace {

// Lives on the bar: whether its paint is held, since when it last painted,
// and the timer that lets the held paint through once the turn is spent.
class PaintGate : public QObject
{
public:
    explicit PaintGate(QProgressBar *bar)
        : QObject(bar)
        , m_bar(bar)
    {
        setObjectName(QStringLiteral("queuedProgressPaintGate"));
        m_release.setSingleShot(true);
        connect(&m_release, &QTimer::timeout, this, &PaintGate::release);
    }

    static PaintGate *of(QProgressBar *bar)
    {
        auto *gate = bar->findChild<PaintGate *>(QStringLiteral("queuedProgressPaintGate"),
                                                 Qt::FindDirectChildrenOnly);
        return gate ? gate : new PaintGate(bar);
    }

    // False when the bar's updates were off for a reason of someone else's.
    bool hold()
    {
        if (m_held)
            return true;
        if (!m_bar->updatesEnabled())
            return false;
        m_bar->setUpdatesEnabled(false);
        m_held = true;
        return true;
    }

    // Lets the held paint through when the turn is spent since the last one,
    // else when it will be.
    void releaseWhenSpent()
    {
        const qint64 budget = vorn::core::TurnBudget::current().budgetMs();
        const qint64 since = m_painted.isValid() ? m_painted.elapsed() : budget;
        if (since >= budget) {
            release();
            return;
        }
        if (!m_release.isActive())
            m_release.start(static_cast<int>(budget - since));
    }

    // Updates on again ask for one ordinary, queued paint.
    void release()
    {
        m_release.stop();
        if (!m_held)
            return;
        m_held = false;
        m_painted.start();
        m_bar->setUpdatesEnabled(true);
    }

private:
    QProgressBar *m_bar;
    QTimer m_release;
    QElapsedTimer m_painted;
    bool m_held = false;
};

} // namespace

void setValue(QProgressBar *bar, int value)
{
    if (!bar || bar->value() == value)
        return;
    PaintGate *gate = PaintGate::of(bar);
    if (!gate->hold()) {
        bar->setValue(value);
        return;
    }
    // valueChanged runs the bar's listeners: one may delete the bar or run a
    // loop of its own. The paint is let through however setValue returns.
    const QPointer<PaintGate> guard(gate);
    struct Release
    {
        const QPointer<PaintGate> &gate;
        ~Release()
        {
            if (gate)
                gate->releaseWhenSpent();
        }
    } release{guard};
    bar->setValue(value);
}

} // namespace QueuedProgress
