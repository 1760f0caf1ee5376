#pragma once

class QProgressBar;

// A long load reports its progress hundreds of times a second, and the event
// loop runs between many of those values. QProgressBar repaints, and the
// window flushes, for every value whose text or bar changes; the bar set
// through here takes every value at once but paints at most once a turn: its
// paint is held until the turn's time (TurnBudget's) is spent since its last
// one, then painted by the event loop's next pass, with the latest value.
namespace QueuedProgress {

void setValue(QProgressBar *bar, int value);

} // namespace QueuedProgress
