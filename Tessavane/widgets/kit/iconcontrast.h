#pragma once

#include <QColor>

class QAbstractButton;
class QIcon;
class QSize;

// An icon drawn in nearly the colour of what it lies on (a white arrow on a
// light button) looks disabled, or is not seen at all. fit() shows such an
// icon in the button's text colour, which the style keeps readable on the
// button; an icon that stands out already is left as it is.
namespace IconContrast {
// WCAG contrast ratio of two colours, 1 (same) to 21 (black on white).
double ratio(const QColor &a, const QColor &b);
// The mean colour of the icon's opaque pixels at that size.
QColor inkOf(const QIcon &icon, const QSize &size);
// Below this an icon is taken for part of its background.
constexpr double Least = 3.0;
void fit(QAbstractButton *button);
} // namespace IconContrast
