// How the gauge looks: the dial cache (face, ticks, scale labels, units,
// label, threshold arcs) and what is painted over it on every repaint.
#include "qmeter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {

// A page file may hold any step count; more intervals than this cannot be told
// apart on a dial, and an unbounded count would stall the page.
constexpr int MaxDrawnSteps = 1000;

// A negative count passes through unchanged, so the callers test for it themselves.
int drawnSteps(int steps)
{
    return qMin(steps, MaxDrawnSteps);
}

constexpr QPainter::RenderHints DialHints =
    QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

// Scales an 8-pixel font so that a text of the given 8-pixel width fits the
// wanted width: left alone while the ratio is within [1, 1.25].
void fitFont(QPainter *painter, double wanted, double measured)
{
    QFont font = painter->font();
    font.setPixelSize(8);
    if (measured > 0) {
        const float ratio = float(wanted / measured);
        // A wanted width of 40 and a measured 20 give a ratio of 2 and a 16-pixel font. The
        // product is rounded down, and qMax() keeps it at 1 or more because a pixel size of 0 is
        // not valid.
        if (ratio < 1 || ratio > 1.25f)
            font.setPixelSize(qMax(1, int(ratio * 8)));
    }
    painter->setFont(font);
}

// Measures at the same 8 pixels that fitFont() takes as its base, so the ratio of the two widths
// converts directly into a font size.
double widthAt8(const QPainter *painter, const QString &text, bool advance)
{
    QFont font = painter->font();
    font.setPixelSize(8);
    const QFontMetricsF metrics(font);
    return advance ? metrics.horizontalAdvance(text) : metrics.boundingRect(text).width();
}

QRect squareAt(double r, double s)
{
    return QRect(int(-r * s), int(-r * s), int(2 * r * s), int(2 * r * s));
}

} // namespace

// The gradient's coordinates take the dial's centre as origin, as beginDialPainting() sets it up.
// They depend on m_size, so setSize() has to replace the brush.
QBrush QMeter::defaultBg() const
{
    QRadialGradient gradient(QPointF(0, m_size / 5), 0.7 * m_size, QPointF(0, -m_size / 2));
    gradient.setColorAt(0, m_record->Background1);
    gradient.setColorAt(1, m_record->Background2);
    return QBrush(gradient);
}

// Rebuilds the cache from the bottom up: the face goes over the old content first and the rest on
// top of it. Each step's local painter ends with its function, before the next step begins one,
// since a pixmap takes only one active painter at a time.
void QMeter::renderStatic()
{
    if (m_dial.isNull())
        return;
    renderBackground();
    renderTicks();
    renderScale();
    renderUnits();
    renderLabel();
    renderThresholdLine();
}

void QMeter::beginDialPainting(QPainter *painter)
{
    painter->begin(&m_dial);
    // Scaling comes first so that the shift is in dial units: for a dial of 4096 at scale 0.5,
    // moving by 2048 lands on cache pixel 1024, the middle.
    painter->scale(m_dialScale, m_dialScale);
    painter->translate(m_size / 2, m_size / 2);
}

void QMeter::renderBackground()
{
    QPainter painter;
    beginDialPainting(&painter);
    painter.setRenderHints(DialHints);
    painter.setBrush(m_record->backgroundBrush);
    painter.drawEllipse(QRect(int(-m_size / 2), int(-m_size / 2), int(m_size), int(m_size)));
}

void QMeter::renderTicks()
{
    const int style = m_record->GaugeStyle;
    if (style != 0 && style != 1)
        return;
    const double s = m_size;
    QPainter painter;
    beginDialPainting(&painter);
    painter.setRenderHints(DialHints);
    QPen pen(m_record->Foreground, 3);
    painter.setPen(pen);
    painter.save();
    // The record's angles run counter-clockwise from three o'clock, as drawArc() takes them, while
    // rotate() turns clockwise; hence the minus sign.
    painter.rotate(-m_record->StartAngle);
    const int steps = drawnSteps(m_record->Steps);
    if (steps >= 0) {
        // Ten ticks to a step: from 225 to -45 degrees in 10 steps this is 2.7 degrees clockwise,
        // and the loop draws 101 ticks. With 0 steps it draws a single tick at the start angle.
        const double step = steps > 0 ? (m_record->StartAngle - m_record->EndAngle) / steps / 10 : 0;
        struct Reach
        {
            double a;
            double b;
        };
        const Reach major = style == 0 ? Reach{0.31, 0.34} : Reach{0.43, 0.457};
        const Reach middle = style == 0 ? Reach{0.31, 0.33} : Reach{0.44, 0.457};
        const Reach minor = style == 0 ? Reach{0.31, 0.32} : Reach{0.45, 0.457};
        for (int i = 0; i <= 10 * steps; ++i) {
            const bool isMajor = i % 10 == 0;
            const Reach reach = isMajor ? major : (i % 5 == 0 ? middle : minor);
            // Width 0 is a cosmetic pen, one pixel wide whatever the painter's scale.
            pen.setWidth(isMajor ? 3 : 0);
            painter.setPen(pen);
            painter.drawLine(QPointF(reach.a * s, 0), QPointF(reach.b * s, 0));
            painter.rotate(step);
        }
    }
    // Drops the tick rotation, because the arc below takes absolute angles. A negative step count
    // leaves out the ticks but not this arc.
    painter.restore();
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double r = style == 0 ? 0.3 : 0.46;
    // drawArc() counts in sixteenths of a degree, and a negative span runs clockwise.
    painter.drawArc(squareAt(r, s), int(m_record->StartAngle * 16),
                    int((m_record->EndAngle - m_record->StartAngle) * 16));
}

void QMeter::renderScale()
{
    const int style = m_record->GaugeStyle;
    if ((style != 0 && style != 1) || m_record->Steps < 0)
        return;
    const double s = m_size;
    QPainter painter;
    beginDialPainting(&painter);
    painter.setRenderHints(DialHints);
    // One font size serves all labels, chosen from the maximum's text and a tenth of the dial
    // size.
    fitFont(&painter, s / 10, widthAt8(&painter, QString::number(m_record->MaxValue, 'g', 6), false));
    painter.setPen(m_record->Foreground);
    const int steps = drawnSteps(m_record->Steps);
    // With no intervals there is one label, the minimum at the start angle.
    const double angleStep = steps > 0 ? (m_record->EndAngle - m_record->StartAngle) / steps : 0;
    const double valueStep = steps > 0 ? (m_record->MaxValue - m_record->MinValue) / steps : 0;
    const double r = (style == 0 ? 0.4 : 0.37) * s;
    const QFontMetricsF metrics(painter.font());
    for (int i = 0; i <= steps; ++i) {
        // The added quarter turn lets sine give x and cosine give the downward y, matching
        // drawArc()'s angles: a start of 225 becomes 315 degrees, which puts the first label at
        // the lower left.
        const double theta =
            3.1415926535 * m_record->StartAngle / 180 + 1.57079632675 + i * angleStep * 0.017453292519444445;
        const QString text =
            QStringLiteral("%1").arg(valueStep * i + m_record->MinValue, 0, 'f', m_record->Precision);
        const QSizeF size = metrics.size(Qt::TextSingleLine, text);
        // drawText() takes the left end of the baseline, so half the width to the left and a
        // quarter of the height down roughly centres the label on its point.
        painter.drawText(QPoint(int(-size.width() / 2 + std::sin(theta) * r),
                                int(size.height() / 4 + std::cos(theta) * r)),
                         text);
    }
}

void QMeter::renderUnits()
{
    if (m_record->Units.isEmpty())
        return;
    const double s = m_size;
    QPainter painter;
    beginDialPainting(&painter);
    fitFont(&painter, s / 3, widthAt8(&painter, m_record->Units, false));
    painter.setPen(m_record->Foreground);
    painter.setBrush(m_record->Foreground);
    painter.setRenderHints(DialHints);
    // The ring style puts the units higher: on a dial of 300 the box runs from -100 to -50,
    // against -50 to about -17 on the needle dials.
    const QRectF box = m_record->GaugeStyle == 2 ? QRectF(-s / 6, -s / 3, s / 3, s / 6)
                                                 : QRectF(-s / 6, -s / 6, s / 3, s / 9);
    painter.drawText(box, Qt::AlignCenter, m_record->Units);
}

void QMeter::renderLabel()
{
    if (m_record->Label.isEmpty())
        return;
    const double s = m_size;
    QPainter painter;
    beginDialPainting(&painter);
    // The wanted 0.31 of the dial is narrower than either box below (0.6 and 0.4), which leaves a
    // margin at both sides.
    fitFont(&painter, (s / 10) * 3.1, widthAt8(&painter, m_record->Label, true));
    painter.setPen(m_record->Foreground);
    painter.setBrush(m_record->Foreground);
    painter.setRenderHints(DialHints);
    const QRectF box = m_record->GaugeStyle == 2 ? QRectF(-0.3 * s, 0.1 * s, 0.6 * s, 0.4 * s)
                                                 : QRectF(-0.2 * s, 0.05 * s, 0.4 * s, 0.2 * s);
    painter.drawText(box, Qt::AlignCenter, m_record->Label);
}

void QMeter::renderThresholdLine()
{
    const double span = m_record->MaxValue - m_record->MinValue;
    // Keeps the division by span below off zero; the negated comparison also turns away a NaN
    // span.
    if (!m_record->ThresholdEnabled || !(span > 0))
        return;
    const int style = m_record->GaugeStyle;
    const double s = m_size;
    QPainter painter;
    beginDialPainting(&painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = style == 0 ? int(s / 30) : (style == 1 ? int(s / 60) : int(s / 45));
    const double start = m_record->StartAngle;
    const double end = m_record->EndAngle;
    // The threshold's angle in degrees: 80 on a scale of 0 to 100 between 225 and -45 stands at 9.
    const double t = (m_record->Threshold - m_record->MinValue) * ((end - start) / span) + start;
    const QRect box = squareAt(style == 0 ? 0.28 : 0.48, s);
    // Needle dials show the range up to the threshold in green; the ring style gets only the red
    // arc beyond it.
    if (style == 0 || style == 1) {
        painter.setPen(QPen(QColor(0x00, 0xff, 0x00), width));
        painter.drawArc(box, int(start) * 16, int(t - start) * 16);
    }
    painter.setPen(QPen(QColor(0xff, 0x00, 0x00), width));
    painter.drawArc(box, int(t) * 16, int(end - t) * 16);
}

// Moves the origin to the dial's centre, which the drawing methods below rely on. The needle, hub
// and displays are child items and paint themselves.
void QMeter::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(m_size / 2, m_size / 2);
    drawBackground(painter);
    painter->restore();
}

void QMeter::drawBackground(QPainter *painter)
{
    const double s = m_size;
    // Stretches the cache to the dial's size, so a 2048-pixel cache is doubled on a dial of 4096.
    painter->drawPixmap(QRect(int(-s / 2), int(-s / 2), int(s), int(s)), m_dial);
    if (m_record->GaugeStyle == 2)
        drawCircularBar(painter);
    drawCrown(painter);
}

void QMeter::drawCircularBar(QPainter *painter)
{
    const double s = m_size;
    painter->setRenderHints(DialHints);
    painter->save();
    // The pen, s / 9 wide on a radius of 0.4 s, covers about 0.34 s to 0.46 s. The stops at 0.7
    // and 0.9 of nearly s / 2 fall just inside that band, so the bar darkens outward across its
    // width.
    QRadialGradient gradient(QPointF(0, 0), s / 2 - 1, QPointF(0, 0));
    const QColor c = isEnabled() ? m_record->Foreground : QColor(0xa0, 0xa0, 0xa4);
    gradient.setColorAt(0.7, c);
    gradient.setColorAt(0.9, c.darker(120));
    painter->setPen(QPen(QBrush(gradient), s / 9, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // Follows the clamped m_value, so the bar stays between the two angles: half the scale from
    // 225 to -45 sweeps -135 degrees.
    const double sweep = scaleFraction(m_value) * (m_record->EndAngle - m_record->StartAngle);
    painter->drawArc(QRect(int(-0.4 * s), int(-0.4 * s), int(0.8 * s), int(0.8 * s)),
                     int(m_record->StartAngle * 16), int(sweep * 16));
    painter->restore();
}

void QMeter::drawCrown(QPainter *painter)
{
    const double s = m_size;
    painter->save();
    // These coordinates are fixed and do not grow with m_size. Past the 0.3 stop the dark colour
    // continues, so the rim is white at the upper left and dark at the lower right.
    QLinearGradient gradient(-47, -47, 94, 94);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(0.3, QColor(60, 60, 60, 250));
    QPen pen;
    pen.setBrush(gradient);
    pen.setWidth(3);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // In sixteenths of a degree this starts at 30 and spans 390, more than a full turn, so the rim
    // closes.
    painter->drawArc(QRectF(-s / 2, -s / 2, s, s), 480, 6240);
    painter->restore();
}
