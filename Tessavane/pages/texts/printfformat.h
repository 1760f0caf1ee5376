#pragma once

#include <QString>

// Page files carry printf-style formats for one tag or query value. They come
// from outside, so a format is only ever handed to the formatter when it holds
// at most one conversion and that conversion takes exactly one double.
class PrintfFormat
{
public:
    enum Flavor
    {
        // "%", optional "0" flag and width, optional precision, f F e E a A.
        Placeholder,
        // "%", flags from "-+ #0'", width, precision, e E f F g G a A.
        Label
    };

    // Widths and precisions above this are refused: a page file must not be
    // able to make one label allocate megabytes.
    static constexpr int MaxFieldSize = 99;

    // True when the format may be applied to one double.
    static bool isApplicable(const QString &format, Flavor flavor);
    // The formatted value, or a null string when the format is not applicable.
    static QString apply(const QString &format, double value, Flavor flavor);
    // The number of conversions in the format ("%%" is none).
    static int conversionCount(const QString &format);
};
