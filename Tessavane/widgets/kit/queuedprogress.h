#pragma once

class QProgressBar;

// A long load reports its progress hundreds of times a second. QProgressBar
// repaints, and the window flushes, at once for every value whose text or
// bar changes; the bar set through here paints with the event loop's next
// pass instead, once however many values came in between.
namespace QueuedProgress {

void setValue(QProgressBar *bar, int value);

} // namespace QueuedProgress
