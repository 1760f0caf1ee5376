#pragma once

#include <QtGlobal>

namespace vorn {
namespace ruvo {
namespace msg {

// Times the server sends, in milliseconds since 1970, get their range where
// they are decoded: the years 1970 to 9999. A time beyond them (2^63 - 1, a
// negative count) reads as not set, which every reader of a time already
// handles, so no arithmetic on a received time can overflow.
constexpr qint64 LatestTimeMs = 253402300799999; // 9999-12-31 23:59:59.999 UTC
constexpr qint64 NoTimeMs = -1;

constexpr bool isTimeMs(qint64 ms)
{
    return ms >= 0 && ms <= LatestTimeMs;
}

constexpr qint64 rangedTimeMs(qint64 ms)
{
    return isTimeMs(ms) ? ms : NoTimeMs;
}

// A span of time, or a count of units back or ahead, counts either way no
// further than the calendar reaches; one beyond it reads as none (0).
constexpr bool isSpanMs(qint64 ms)
{
    return ms >= -LatestTimeMs && ms <= LatestTimeMs;
}

constexpr qint64 rangedSpanMs(qint64 ms)
{
    return isSpanMs(ms) ? ms : 0;
}

} // namespace msg
} // namespace ruvo
} // namespace vorn
