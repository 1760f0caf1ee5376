#include "queuedprogress.h"

#include <QProgressBar>

namespace QueuedProgress {

void setValue(QProgressBar *bar, int value)
{
    if (!bar || bar->value() == value)
        return;
    // With updates held the bar only marks itself dirty; releasing them asks
    // for one ordinary, queued paint.
    const bool hold = bar->updatesEnabled();
    if (hold)
        bar->setUpdatesEnabled(false);
    bar->setValue(value);
    if (hold)
        bar->setUpdatesEnabled(true);
}

} // namespace QueuedProgress
