/*
 * Measures how far a button's icon stands out from the button's palette colour and recolours it
 * when that is too little. fit() takes the mean colour from inkOf() and compares it through
 * ratio(), which rests on luminance(); below Least it replaces the icon with a one-colour pixmap
 * of the same shape.
 */
#include "widgets/kit/iconcontrast.h"

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {
// Each channel is made linear before weighting; the weights add up to 1, so white gives 1 and
// black 0.
double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

// The order of the colours does not matter. The added 0.05 keeps the divisor above zero: black on
// white gives 1.05 / 0.05 = 21.
double IconContrast::ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor IconContrast::inkOf(const QIcon &icon, const QSize &size)
{
    // This format is not premultiplied, so weighting by alpha below counts it once.
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double a = qAlpha(line[x]) / 255.0;
            r += qRed(line[x]) * a;
            g += qGreen(line[x]) * a;
            b += qBlue(line[x]) * a;
            weight += a;
        }
    }
    // An empty or fully transparent pixmap has no colour; fit() leaves the icon alone on the
    // invalid result.
    if (weight <= 0)
        return {};
    return QColor(int(r / weight), int(g / weight), int(b / weight));
}

void IconContrast::fit(QAbstractButton *button)
{
    const QIcon icon = button->icon();
    const QColor ink = inkOf(icon, button->iconSize());
    const QColor background = button->palette().color(QPalette::Button);
    if (!ink.isValid() || ratio(ink, background) >= Least)
        return;
    // The icon's shape in the text colour; its own alpha keeps the edges smooth.
    QPixmap tinted = icon.pixmap(button->iconSize());
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), button->palette().color(QPalette::ButtonText));
    // The painter has to let go of the pixmap before it is copied into the icon.
    painter.end();
    button->setIcon(QIcon(tinted));
}
