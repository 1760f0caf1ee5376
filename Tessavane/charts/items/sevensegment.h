#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// Draws numbers as seven-segment digits with the painter's brush, so the
// gauge's number displays need no display font.
class SevenSegment
{
public:
    // Width of the text at a digit height of 1.
    static double textWidth(const QString &text);
    // Draws the text with digits of the given height, centred in the rectangle.
    static void drawText(QPainter *painter, const QRectF &rect, const QString &text, double digitHeight);
    // The segments a character lights, bit 0 = a (top) .. bit 6 = g (middle).
    static int segmentsOf(QChar c);
};
