#include "lcddisplay.h"

#include "sevensegment.h"

#include <QPainter>

#include <cmath>

namespace {
// Digits fill this share of the box, leaving a margin for the halo.
constexpr double Fill = 0.8;
} // namespace

LcdDisplay::LcdDisplay(double size, QGraphicsItem *parent, bool framed, const QColor &digitColor,
                       const QColor &glowColor)
    : GlowingItem(size, parent)
    , m_framed(framed)
    , m_digitColor(digitColor)
    , m_glowColor(glowColor)
    , m_glow(new GlowEffect(this))
{
    setGraphicsEffect(m_glow);
}

LcdDisplay::~LcdDisplay()
{
    setGraphicsEffect(nullptr);
}

QString LcdDisplay::format(double value) const
{
    if (!std::isnan(value))
        return QStringLiteral("%1").arg(value, 0, 'f', m_precision, QLatin1Char(' '));
    // No value: dashes in the places of the digits the box is sized for, the
    // way a meter without a reading shows it; "nan" in segments reads as a
    // garbled number.
    QString dashes = m_maxText;
    for (QChar &c : dashes) {
        if (c.isLetterOrNumber())
            c = QLatin1Char('-');
    }
    return dashes;
}

void LcdDisplay::setValue(double value)
{
    m_value = value;
    const QString text = format(value);
    // The box keeps its size: only a changed text is repainted.
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void LcdDisplay::setMaxValue(double value)
{
    m_maxValue = value;
    m_maxText = format(value);
}

void LcdDisplay::setDigitColor(const QColor &colour)
{
    m_digitColor = colour;
    m_glow->setEnabled(true);
    update();
}

void LcdDisplay::setGlowColor(const QColor &colour)
{
    m_glowColor = colour;
    update();
}

void LcdDisplay::updateSize()
{
    prepareGeometryChange();
    update();
    m_glow->setEnabled(true);
}

double LcdDisplay::digitHeight() const
{
    const QRectF box = boundingRect();
    // Sized by the longest text the display will show, so the digits keep
    // their size as the value changes; the narrower fit wins.
    const double widthUnits =
        SevenSegment::textWidth(m_maxText.length() >= m_text.length() ? m_maxText : m_text);
    const double byHeight = box.height() * Fill;
    const double byWidth = widthUnits > 0 ? box.width() * Fill / widthUnits : byHeight;
    return qMin(byHeight, byWidth);
}

void LcdDisplay::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    paintGlowing(painter, false);
}

void LcdDisplay::paintGlowing(QPainter *painter, bool glowing)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(m_glowColor);
    painter->setBrush(m_glowColor);
    const QRectF box = boundingRect();
    if (m_framed)
        painter->drawRect(box);
    const QColor ink = glowing ? m_digitColor : m_glowColor;
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    SevenSegment::drawText(painter, box, m_text, digitHeight());
    painter->restore();
}
