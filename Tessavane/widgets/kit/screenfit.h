#pragma once

#include <QRect>

// A window frame moved, and shrunk where it must be, to lie within the
// screen's available area; an invalid area leaves it as it is.
QRect fittedToScreen(const QRect &frame, const QRect &available);
