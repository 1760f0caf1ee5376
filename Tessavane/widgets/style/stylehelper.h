/*
 * Declares colour and painting calls that work without an object, the caller handing in the
 * painter, image or option to work on. The only state declared here is a pair of static colours
 * shared by the whole process.
 */
#pragma once

#include <QColor>
#include <QIcon>
#include <QStyle>

// Names are enough for pointers, references and even by-value parameters or results in a
// declaration; code that calls or defines these functions needs the full types.
class QPainter;
class QPalette;
class QRect;
class QImage;
class QLinearGradient;
class QPoint;
class QStyleOption;

namespace Utils {

// Colour and painting toolbox of the panel look: one process-wide base colour, the colours
// derived from it and cached gradient, arrow and shadowed-icon painting.
class StyleHelper
{
public:
    StyleHelper() = delete;

    static void setBaseColor(const QColor &color);
    static QColor requestedBaseColor() { return m_requestedBaseColor; }

    static QColor baseColor(bool lightColored = false);
    static QColor highlightColor(bool lightColored = false);
    static QColor shadowColor(bool lightColored = false);
    static QColor borderColor(bool lightColored = false);
    static QColor panelTextColor(bool lightColored = false);
    static qreal sidebarFontSize();
    static QColor mergedColors(const QColor &colorA, const QColor &colorB, int factor = 50);
    static QPalette sidebarFontPalette(const QPalette &original);

    static void verticalGradient(QPainter *painter, const QRect &spanRect, const QRect &clipRect,
                                 bool lightColored = false);
    static void horizontalGradient(QPainter *painter, const QRect &spanRect, const QRect &clipRect,
                                   bool lightColored = false);
    static void menuGradient(QPainter *painter, const QRect &spanRect, const QRect &clipRect);
    static QLinearGradient statusBarGradient(const QRect &statusBarRect);

    static void drawArrow(QStyle::PrimitiveElement element, QPainter *painter, const QStyleOption *option);
    // The default offset constructs a QPoint, which needs the complete type from the Qt headers
    // included above. The default colour is black at alpha 130 of 255, about half opaque.
    static void drawIconWithShadow(const QIcon &icon, const QRect &rect, QPainter *painter,
                                   QIcon::Mode iconMode, int dipRadius = 3,
                                   const QColor &color = QColor(0, 0, 0, 130),
                                   const QPoint &dipOffset = QPoint(1, -2));
    static void drawCornerImage(const QImage &img, QPainter *painter, QRect rect, int left = 0, int top = 0,
                                int right = 0, int bottom = 0);
    // Takes the image by non-const reference, so a caller that still needs the untinted pixels has
    // to keep a copy.
    static void tintImage(QImage &img, const QColor &tintColor);

    // Public and writable: assigning here directly bypasses setBaseColor() and leaves
    // m_requestedBaseColor as it was.
    static QColor m_baseColor;
    static QColor m_requestedBaseColor;
};

// Not members or friends, so these reach only the public part of StyleHelper.
void verticalGradientHelper(QPainter *p, const QRect &spanRect, const QRect &rect, bool lightColored);
void horizontalGradientHelper(QPainter *p, const QRect &spanRect, const QRect &rect, bool lightColored);
void menuGradientHelper(QPainter *p, const QRect &spanRect, const QRect &rect);

} // namespace Utils
