#pragma once

#include "glowingitem.h"

#include <QColor>
#include <QString>

// The gauge's number display: seven-segment digits in the digit colour with a
// halo of the glow colour; a framed display also fills its box with it.
class LcdDisplay : public GlowingItem
{
public:
    LcdDisplay(double size, QGraphicsItem *parent, bool framed, const QColor &digitColor,
               const QColor &glowColor);
    ~LcdDisplay() override;

    QRectF boundingRect() const override { return QRectF(0, 0, m_size / 5, m_size / 8); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void updateSize() override;
    void paintGlowing(QPainter *painter, bool glowing) override;

    void setValue(double value);
    void setMaxValue(double value);
    void setPrecision(int precision) { m_precision = precision; }
    int precision() const { return m_precision; }
    void setDigitColor(const QColor &colour);
    void setGlowColor(const QColor &colour);
    QColor digitColor() const { return m_digitColor; }
    QColor glowColor() const { return m_glowColor; }
    double value() const { return m_value; }
    QString text() const { return m_text; }
    QString maxText() const { return m_maxText; }
    bool isFramed() const { return m_framed; }
    // The digit height that fits the maximum text into the box.
    double digitHeight() const;

private:
    QString format(double value) const;

    int m_precision = 2;
    bool m_framed;
    double m_value = 0;
    double m_maxValue = 0;
    QString m_text = QStringLiteral("000");
    QString m_maxText = QStringLiteral("000");
    QColor m_digitColor;
    QColor m_glowColor;
    GlowEffect *m_glow;
};
