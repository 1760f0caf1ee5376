/*
 * Draws text as seven-segment characters built from filled polygons. Measures are fractions of the
 * digit height, so textWidth gives the width at height 1 and drawText multiplies by the real
 * height. drawText centres the text with textWidth, moves x along character by character and asks
 * segmentsOf which of the seven polygons to fill.
 */
#include "sevensegment.h"

#include <QPainter>
#include <QPolygonF>

namespace {

constexpr double DigitWidth = 0.55; // of the digit height
constexpr double Gap = 0.15;        // between characters
constexpr double NarrowWidth = 0.2; // '.', ':' and ' '
constexpr double Thickness = 0.1;

bool isNarrow(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(' ');
}

// A segment as a hexagon along the line from a to b, t thick.
QPolygonF segment(QPointF a, QPointF b, double t)
{
    const bool horizontal = qFuzzyCompare(a.y(), b.y());
    const double h = t / 2;
    if (horizontal) {
        // At thickness 10, a line from x 0 to 100 has its tips at 5 and 95 and its full thickness
        // from 10 to 90, which leaves a gap to the segments it meets.
        return QPolygonF({QPointF(a.x() + h, a.y()), QPointF(a.x() + t, a.y() - h),
                          QPointF(b.x() - t, b.y() - h), QPointF(b.x() - h, b.y()),
                          QPointF(b.x() - t, b.y() + h), QPointF(a.x() + t, a.y() + h)});
    }
    return QPolygonF({QPointF(a.x(), a.y() + h), QPointF(a.x() + h, a.y() + t), QPointF(b.x() + h, b.y() - t),
                      QPointF(b.x(), b.y() - h), QPointF(b.x() - h, b.y() - t),
                      QPointF(a.x() - h, a.y() + t)});
}

} // namespace

int SevenSegment::segmentsOf(QChar c)
{
    static const int digits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (c.isDigit())
        return digits[c.digitValue()];
    // Both cases of a letter share a shape; the letters suffice for "nan", "inf" and "1e-5".
    switch (c.toLower().unicode()) {
    case '-':
        return 0x40;
    case 'e':
        return 0x79;
    case 'n':
        return 0x54;
    case 'a':
        return 0x77;
    case 'i':
        return 0x06;
    case 'f':
        return 0x71;
    // Such a character lights nothing but still takes up its width in drawText.
    default:
        return 0;
    }
}

double SevenSegment::textWidth(const QString &text)
{
    double width = 0;
    // For "12.5", three digits at 0.70 and a point at 0.35 make 2.45; without the gap after the
    // last character that is 2.30.
    for (QChar c : text)
        width += (isNarrow(c) ? NarrowWidth : DigitWidth) + Gap;
    return text.isEmpty() ? 0 : width - Gap;
}

void SevenSegment::drawText(QPainter *painter, const QRectF &rect, const QString &text, double digitHeight)
{
    const double hgt = digitHeight;
    const double t = Thickness * hgt;
    double x = rect.center().x() - textWidth(text) * hgt / 2;
    const double top = rect.center().y() - hgt / 2;
    for (QChar c : text) {
        if (isNarrow(c)) {
            if (c != QLatin1Char(' ')) {
                const double d = 1.4 * t;
                painter->drawEllipse(QRectF(x + (NarrowWidth * hgt - d) / 2, top + hgt - d, d, d));
            }
            x += (NarrowWidth + Gap) * hgt;
            continue;
        }
        const double w = DigitWidth * hgt;
        const double l = x + t / 2;
        const double r = x + w - t / 2;
        const double y0 = top + t / 2;
        const double y1 = top + hgt / 2;
        const double y2 = top + hgt - t / 2;
        // The order must match the bits of segmentsOf: entry s is drawn for bit s, so 0x40 for '-'
        // picks the last one, the middle.
        const QPolygonF segments[7] = {
            segment({l, y0}, {r, y0}, t), segment({r, y0}, {r, y1}, t), segment({r, y1}, {r, y2}, t),
            segment({l, y2}, {r, y2}, t), segment({l, y1}, {l, y2}, t), segment({l, y0}, {l, y1}, t),
            segment({l, y1}, {r, y1}, t),
        };
        const int lit = segmentsOf(c);
        for (int s = 0; s < 7; ++s) {
            if (lit & (1 << s))
                painter->drawPolygon(segments[s]);
        }
        x += (DigitWidth + Gap) * hgt;
    }
}
