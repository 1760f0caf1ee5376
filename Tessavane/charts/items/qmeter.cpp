#include "qmeter.h"

#include "projectfiles/numberrange.h"

#include "lcddisplay.h"
#include "needlehat.h"
#include "qneedle.h"

#include "core/comm.h"
#include "pages/items/stalelook.h"
#include "pages/layermanager.h"
#include "pages/scadascene.h"
#include "pages/texts/tagtext.h"

#include <QEasingCurve>
#include <QGraphicsScene>

#include <cmath>
#include <limits>

namespace {
constexpr int LayerIdDataKey = 259;
constexpr int AnimationMs = 1000;
constexpr double NumericZ = 13;
constexpr double NeedleZ = 15;
constexpr double HatZ = 16;
} // namespace

QMeter::QMeter(ScadaScene *scene, GaugeItemLoadData_t *record)
    : QGraphicsObject(nullptr)
    , RootItem(record->rootData)
    , m_record(record)
    , m_scene(scene)
{
    init();
    setSize(qMin(scadaItemW(), scadaItemH()));
    setPos(scadaItemX(), scadaItemY());
    setZValue(scadaItemZVal());
    if (m_scene && m_scene->getLayerManager())
        m_scene->getLayerManager()->addItemToLayer(this, rootData()->LayerId);
    setNumericIndicatorEnabled(m_record->NumericIndicatorEnabled);
    update();
    rotateNeedle();
}

QMeter::~QMeter()
{
    m_animation.stop();
    // A switched-off indicator is no child any more: it is still ours.
    if (m_numeric && m_numeric->parentItem() != this) {
        if (m_numeric->scene())
            m_numeric->scene()->removeItem(m_numeric);
        delete m_numeric;
    }
}

void QMeter::init()
{
    setScadaItemType(SCADA_ITEM_GAUGE);
    setData(LayerIdDataKey, rootData()->LayerId);
    m_value = 0;
    m_thresholdState = false;
    m_animation.setTargetObject(this);
    m_animation.setPropertyName("value");
    m_animation.setDuration(AnimationMs);

    m_size = 400;
    m_textWidth = 40;
    m_dial = QPixmap(400, 400);
    m_dial.fill(Qt::transparent);
    m_record->backgroundBrush = defaultBg();

    m_needle = new QNeedle(400, this);
    m_needle->setPos(200, 200);
    m_needle->setZValue(NeedleZ);
    m_hat = new NeedleHat(400, this);
    m_hat->setPos(200, 200);
    m_hat->setZValue(HatZ);

    m_numeric = new LcdDisplay(400, this, true, m_record->LedColor, m_record->LedGlowColor);
    m_numeric->setPos((m_size - m_numeric->boundingRect().width()) / 2, 0.75 * m_size);
    m_numeric->setZValue(NumericZ);
    m_numeric->setPrecision(m_record->PrecisionNumeric);

    m_bigDisplay = new LcdDisplay(3 * 400, this, false, m_record->LedColor, m_record->LedGlowColor);
    m_bigDisplay->setPos((m_size - m_bigDisplay->boundingRect().width()) / 2, 0.3 * m_size);
    m_bigDisplay->setZValue(NumericZ);
    m_bigDisplay->setPrecision(m_record->Precision);

    // Above the needle and the displays, which show the value.
    m_staleLook = new StaleLookItem(this);

    if (m_record->MaxValue > m_record->MinValue) {
        m_numeric->setMaxValue(m_record->MaxValue);
        m_bigDisplay->setMaxValue(m_record->MaxValue);
        update();
    } else {
        emit errorSignal(MaxValueError);
    }
    setSize(400);
    setStyle(m_record->GaugeStyle);
}

void QMeter::scadaobj_update()
{
    // A tag the loaded project does not define has no number, not even 0:
    // the needle rests at the start and the displays show dashes.
    const double number = Comm::instance()->tagTable().numberOf(TagText::getTagValueString(m_record->TagId),
                                                                static_cast<unsigned long>(m_record->TagId));
    // Compared with the last target, not with the clamped value: a value
    // beyond the scale would otherwise restart the animation on every pass.
    const bool same = number == m_target || (std::isnan(number) && std::isnan(m_target));
    if (!same)
        setValueWithSpringEffect(number);
}

void QMeter::setValueWithSpringEffect(double target)
{
    m_target = target;
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.setEasingCurve(QEasingCurve::OutBack);
    if (std::isnan(target)) {
        // No number to move toward: the needle rests at the start at once.
        m_animation.stop();
        setValue(target);
        rotateNeedle();
    } else if (m_animation.state() != QAbstractAnimation::Running) {
        // An animation that shows nothing would still step some 60 times a
        // second for its whole second: the value goes to its end at once.
        if (animationShowsNothing(m_value, target))
            setValue(target);
        else
            m_animation.start();
    }
    m_bigDisplay->setValue(target);
    m_numeric->setValue(target);
    if (!m_animationConnected) {
        connect(&m_animation, &QVariantAnimation::valueChanged, this, &QMeter::rotateNeedle);
        m_animationConnected = true;
    }
}

bool QMeter::animationShowsNothing(double from, double to) const
{
    // The ring bar follows every value; the needle turns in whole degrees.
    if (m_record->GaugeStyle != 0 && m_record->GaugeStyle != 1)
        return false;
    // OutBack overshoots the end by at most a tenth of the way (0.0999).
    const double overshoot = to + (to - from) * 0.1;
    const double low = qMin(from, overshoot);
    const double high = qMax(from, overshoot);
    if (!(low >= m_record->MinValue && high <= m_record->MaxValue))
        return false; // leaving the scale is signalled at every step
    if (m_record->ThresholdEnabled) {
        const bool above = low > m_record->Threshold && m_thresholdState;
        const bool below = high < m_record->Threshold && !m_thresholdState;
        if (!above && !below)
            return false;
    }
    // The needle's angle only grows or only shrinks with the value.
    return needleRotationFor(low) == needleRotationFor(high);
}

void QMeter::setValue(double value)
{
    const double shownSweep = scaleFraction(m_value);
    if (std::isnan(value)) {
        m_value = m_record->MinValue; // no value: the needle rests at the start
    } else if (value > m_record->MaxValue) {
        m_value = m_record->MaxValue;
        emit errorSignal(OutOfRangeError);
    } else if (value < m_record->MinValue) {
        m_value = m_record->MinValue;
        emit errorSignal(OutOfRangeError);
    } else {
        m_value = value;
    }
    if (m_record->ThresholdEnabled) {
        if (m_value > m_record->Threshold && !m_thresholdState) {
            m_thresholdState = true;
            emit thresholdAlarm(true);
        } else if (m_value < m_record->Threshold && m_thresholdState) {
            m_thresholdState = false;
            emit thresholdAlarm(false);
        }
    }
    // The animation sets a value some 60 times a second: only the ring bar
    // of style 2 is the gauge's own drawing of it (the needle turns itself),
    // so the dial is repainted only when the bar moved.
    if (m_record->GaugeStyle == 2 && scaleFraction(m_value) != shownSweep)
        update();
}

double QMeter::scaleFraction(double value) const
{
    const double span = m_record->MaxValue - m_record->MinValue;
    if (!(span > 0))
        return 0;
    // On the scale whatever the value: NaN at its start, anything beyond an
    // end (infinities included) at that end.
    return NumberRange::within((value - m_record->MinValue) / span, 0.0, 1.0);
}

double QMeter::needleRotationFor(double value) const
{
    const double sweep = m_record->EndAngle - m_record->StartAngle;
    return -90 - NumberRange::toInt(scaleFraction(value) * sweep + m_record->StartAngle);
}

void QMeter::rotateNeedle(const QVariant &)
{
    // Turned in whole degrees: most animation steps leave it where it is, and
    // setting an unchanged rotation still repaints the needle and its halo.
    const double rotation = needleRotationFor(m_value);
    if (m_needle->rotation() != rotation)
        m_needle->setRotation(rotation);
}

void QMeter::setMinValue(double value)
{
    m_record->MinValue = value;
    update();
}

void QMeter::setMaxValue(double value)
{
    if (!(value > m_record->MinValue)) {
        emit errorSignal(MaxValueError);
        return;
    }
    m_record->MaxValue = value;
    m_numeric->setMaxValue(value);
    m_bigDisplay->setMaxValue(value);
    update();
}

void QMeter::setThreshold(double value)
{
    if (!(value > m_record->MinValue && value < m_record->MaxValue)) {
        emit errorSignal(ThresholdError);
        return;
    }
    m_record->Threshold = value;
    update();
}

void QMeter::setPrecision(int precision)
{
    m_record->Precision = precision;
    m_bigDisplay->setPrecision(precision);
    renderStatic();
    update();
}

void QMeter::setPrecisionNumeric(int precision)
{
    m_record->PrecisionNumeric = precision;
    m_numeric->setPrecision(precision);
    m_numeric->update();
}

void QMeter::setUnits(const QString &units)
{
    m_record->Units = units;
    renderStatic();
    update();
}

void QMeter::setLabel(const QString &label)
{
    m_record->Label = label;
    renderStatic();
    update();
}

void QMeter::setSteps(int steps)
{
    m_record->Steps = steps;
    update();
}

void QMeter::setStartAngle(double degrees)
{
    m_record->StartAngle = degrees;
    update();
}

void QMeter::setEndAngle(double degrees)
{
    m_record->EndAngle = degrees;
    update();
}

void QMeter::setForeground(const QColor &colour)
{
    m_record->Foreground = colour;
    renderStatic();
    update();
}

void QMeter::setLedColor(const QColor &colour)
{
    m_record->LedColor = colour;
    m_numeric->setDigitColor(colour);
    m_bigDisplay->setDigitColor(colour);
}

void QMeter::setGlowColor(const QColor &colour)
{
    m_record->LedGlowColor = colour;
    m_numeric->setGlowColor(colour);
    m_bigDisplay->setGlowColor(colour);
}

void QMeter::setBackground(const QBrush &brush)
{
    m_record->backgroundBrush = brush;
    renderStatic();
    update();
}

void QMeter::setThresholdEnabled(bool enabled)
{
    m_record->ThresholdEnabled = enabled;
    update();
}

void QMeter::setNumericIndicatorEnabled(bool enabled)
{
    m_record->NumericIndicatorEnabled = enabled;
    if (enabled) {
        if (m_numeric->parentItem() != this) {
            if (m_numeric->scene())
                m_numeric->scene()->removeItem(m_numeric);
            m_numeric->setParentItem(this);
            m_numeric->setPos((m_size - m_numeric->boundingRect().width()) / 2, 0.75 * m_size);
        }
        m_numeric->setVisible(m_record->GaugeStyle == 0 || m_record->GaugeStyle == 1);
    } else if (m_numeric->parentItem() == this) {
        m_numeric->setParentItem(nullptr);
        if (m_numeric->scene())
            m_numeric->scene()->removeItem(m_numeric);
    }
}

void QMeter::setSize(double size)
{
    prepareGeometryChange();
    m_size = size;
    m_textWidth = size / 10;
    // Bounded before the conversion: no size may make int() undefined.
    const int side = int(qBound(1.0, size, double(MaxDialCacheSide)));
    m_dialScale = size > MaxDialCacheSide ? MaxDialCacheSide / size : 1.0;
    m_dial = QPixmap(side, side);
    m_dial.fill(Qt::transparent);
    m_record->backgroundBrush = defaultBg();
    setLabel(m_record->Label);
    setUnits(m_record->Units);
    if (m_record->GaugeStyle == 0)
        m_needle->setSize(size);
    else if (m_record->GaugeStyle == 1)
        m_needle->setSize(1.2 * size);
    m_needle->setPos(size / 2, size / 2);
    m_hat->setSize(size);
    m_hat->setPos(size / 2, size / 2);
    m_numeric->setSize(size);
    m_numeric->setPos((size - m_numeric->boundingRect().width()) / 2, 0.75 * size);
    m_bigDisplay->setSize(3 * size);
    m_bigDisplay->setPos((size - m_bigDisplay->boundingRect().width()) / 2, 0.3 * size);
    m_staleLook->followParent();
    renderStatic();
    update();
}

void QMeter::setStyle(int style)
{
    if (style == 0 || style == 1) {
        m_record->GaugeStyle = style;
        m_needle->setVisible(true);
        m_needle->setZValue(NeedleZ);
        m_hat->setVisible(true);
        m_hat->setZValue(HatZ);
        m_numeric->setVisible(m_record->NumericIndicatorEnabled);
        m_bigDisplay->setVisible(false);
    } else if (style == 2) {
        m_record->GaugeStyle = style;
        m_needle->setVisible(false);
        m_hat->setVisible(false);
        m_numeric->setVisible(false);
        m_bigDisplay->setVisible(true);
    } else {
        m_record->GaugeStyle = style;
    }
    renderStatic();
    update();
}
