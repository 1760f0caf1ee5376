#pragma once

#include "pages/items/rootitem.h"

#include <QBrush>
#include <QColor>
#include <QGraphicsObject>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QVariant>

class LcdDisplay;
class NeedleHat;
class QNeedle;
class StaleLookItem;
class ScadaScene;

// The gauge page item: one tag's live value on a circular instrument, as a
// needle dial (styles 0 and 1) or a ring bar with a big number (style 2).
// Everything that does not move is drawn once into a dial cache, at most
// MaxDialCacheSide pixels a side: larger dials scale the cache up when painted.
class QMeter : public QGraphicsObject, public RootItem
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
public:
    enum
    {
        Type = 1
    };
    // 2048 x 2048 ARGB is 16 MB; a page may size a gauge up to 30000 pixels,
    // which cached one to one would take 3.6 GB.
    static constexpr int MaxDialCacheSide = 2048;

    enum ErrorCode
    {
        MaxValueError = 1,
        ThresholdError = 3,
        OutOfRangeError = 8,
    };

    QMeter(ScadaScene *scene, GaugeItemLoadData_t *record);
    ~QMeter() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override { return QRectF(0, 0, m_size, m_size); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The 500 ms refresh: animates to the tag's value when it changed.
    void scadaobj_update();

    double value() const { return m_value; }
    double targetValue() const { return m_target; }
    double dialSize() const { return m_size; }
    double textReferenceWidth() const { return m_textWidth; }
    bool thresholdState() const { return m_thresholdState; }
    GaugeItemLoadData_t *itemData() const { return m_record; }
    const QPixmap &dialCache() const { return m_dial; }
    QNeedle *needle() const { return m_needle; }
    NeedleHat *needleHat() const { return m_hat; }
    LcdDisplay *numericIndicator() const { return m_numeric; }
    LcdDisplay *bigDisplay() const { return m_bigDisplay; }
    QPropertyAnimation *valueAnimation() { return &m_animation; }
    // The needle's rotation (degrees, clockwise) for a value.
    double needleRotationFor(double value) const;

    void renderStatic();
    QBrush defaultBg() const;

public slots:
    void setValue(double value);
    void setValue(int value) { setValue(double(value)); }
    void setMinValue(double value);
    void setMinValue(int value) { setMinValue(double(value)); }
    void setMaxValue(double value);
    void setMaxValue(int value) { setMaxValue(double(value)); }
    void setThreshold(double value);
    void setThreshold(int value) { setThreshold(double(value)); }
    void setPrecision(int precision);
    void setPrecisionNumeric(int precision);
    void setUnits(const QString &units);
    void setLabel(const QString &label);
    void setSteps(int steps);
    void setStartAngle(double degrees);
    void setEndAngle(double degrees);
    void setForeground(const QColor &colour);
    void setLedColor(const QColor &colour);
    void setGlowColor(const QColor &colour);
    void setBackground(const QBrush &brush);
    void setThresholdEnabled(bool enabled);
    void setNumericIndicatorEnabled(bool enabled);
    void setValueWithSpringEffect(double target);
    void rotateNeedle(const QVariant &unused = QVariant());
    void setSize(double size);
    void setStyle(int style);

signals:
    void errorSignal(int code);
    void thresholdAlarm(bool above);

private:
    void init();
    // Opens a painter on the dial cache with the dial's centre as origin, in
    // dial units (scaled down when the cache is smaller than the dial).
    void beginDialPainting(QPainter *painter);
    void renderBackground();
    void renderTicks();
    void renderScale();
    void renderUnits();
    void renderLabel();
    void renderThresholdLine();
    void drawBackground(QPainter *painter);
    void drawCircularBar(QPainter *painter);
    void drawCrown(QPainter *painter);
    // Fraction of the scale the value stands at; 0 for an empty scale.
    double scaleFraction(double value) const;
    // Whether an animation from one value to another would leave the needle
    // where it is, signal nothing and keep to the scale all the way.
    bool animationShowsNothing(double from, double to) const;

    QNeedle *m_needle = nullptr;
    NeedleHat *m_hat = nullptr;
    QPixmap m_dial;
    double m_dialScale = 1; // cache pixels per dial unit
    LcdDisplay *m_bigDisplay = nullptr;
    StaleLookItem *m_staleLook = nullptr;
    LcdDisplay *m_numeric = nullptr;
    double m_value = 0;
    double m_target = 0; // the value last animated to, before clamping
    bool m_thresholdState = false;
    double m_size = 400;
    double m_textWidth = 40;
    QPropertyAnimation m_animation;
    GaugeItemLoadData_t *m_record;
    ScadaScene *m_scene;
    bool m_animationConnected = false;
};
