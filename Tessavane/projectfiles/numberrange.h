#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

// Numbers from the server or a project file reach pixels, angles, indexes
// and counts only through these: whatever arrives (NaN, infinities, 1e308,
// the extremes of an integer type), the result lies in the range its use
// can take, and no conversion is undefined.
namespace NumberRange {

// The ranges page items can take, shared by the page reader and the items
// that take such numbers from tag values.
namespace Bounds {
constexpr double Position = 1e6;    // scene coordinate, either way
constexpr double Extent = 30000;    // item or page width/height in pixels
constexpr double Offset = 30000;    // label offset from its item
constexpr double Layer = 1e6;       // z values
constexpr double Angle = 3600;      // degrees, either way
constexpr double FontPixels = 1000; // text size in pixels
constexpr double Zoom = 100000;     // percent
constexpr int Precision = 10;       // decimals shown
constexpr int Steps = 1000;         // scale divisions
constexpr int Seconds = 31622400;   // a year and a day
constexpr int Minutes = 527040;     // a year and a day

// A chart draws into pixel buffers of its own size, and its detach window
// opens at that size. Its sides take a page's range; its area is held to
// what a wall of eight 4K screens shows (8192 x 8192), which bounds what
// those buffers take.
constexpr double ChartPixels = 8192.0 * 8192.0;
constexpr double ChartFontPixels = 200; // legend and axis text of a chart
} // namespace Bounds

// A double within [lo, hi]; NaN gives `fallback`.
inline double within(double value, double lo, double hi, double fallback = 0.0)
{
    if (std::isnan(value))
        return fallback;
    return value < lo ? lo : (value > hi ? hi : value);
}

// A whole number within [lo, hi], cut toward zero; NaN gives `fallback`,
// infinities and values beyond either end give that end.
template <class Int = int>
Int toInt(double value, Int lo = std::numeric_limits<Int>::lowest(), Int hi = std::numeric_limits<Int>::max(),
          Int fallback = Int(0))
{
    static_assert(std::is_integral_v<Int>, "a whole-number type");
    if (std::isnan(value))
        return fallback;
    if (value <= double(lo))
        return lo;
    if (value >= double(hi))
        return hi;
    return static_cast<Int>(value);
}

// The nearest whole number within [lo, hi]; NaN gives `fallback`.
template <class Int = int>
Int roundToInt(double value, Int lo = std::numeric_limits<Int>::lowest(),
               Int hi = std::numeric_limits<Int>::max(), Int fallback = Int(0))
{
    return std::isnan(value) ? fallback : toInt<Int>(std::round(value), lo, hi, fallback);
}

// Sides of at most `maxPixels` pixels in all: larger ones shrink together,
// keeping their proportion. Negative sides count as 0.
inline void fitArea(int &w, int &h, double maxPixels)
{
    const double area = double(w > 0 ? w : 0) * double(h > 0 ? h : 0);
    if (area <= maxPixels)
        return;
    const double scale = std::sqrt(maxPixels / area);
    w = roundToInt(w * scale, 0);
    h = roundToInt(h * scale, 0);
}

// An integer within [lo, hi].
template <class Int>
Int clamp(Int value, Int lo, Int hi)
{
    return value < lo ? lo : (value > hi ? hi : value);
}

} // namespace NumberRange
