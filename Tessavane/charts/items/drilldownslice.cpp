/*
 * Keeps a pie slice's label in step with its value and share: Qt's change signals rebuild the
 * text, and hovering reveals it.
 */
#include "drilldownslice.h"

DrilldownSlice::DrilldownSlice(double value, const QString &prefix, QObject *parent)
    : QtCharts::QPieSlice(parent)
    , m_prefix(prefix)
{
    setValue(value);
    // The signals are connected only below, so the first label is built by hand.
    updateLabel();
    setLabelFont(QFont(QStringLiteral("Arial"), 8));
    connect(this, &QPieSlice::percentageChanged, this, &DrilldownSlice::updateLabel);
    connect(this, &QPieSlice::valueChanged, this, &DrilldownSlice::updateLabel);
    connect(this, &QPieSlice::hovered, this, &DrilldownSlice::showHighlight);
}

void DrilldownSlice::showValue(double value, const QString &noValueText)
{
    // Stored before setValue, whose signal rebuilds the label from it.
    m_noValueText = noValueText;
    if (!noValueText.isNull())
        value = 0.0;
    if (QPieSlice::value() == value)
        updateLabel(); // no valueChanged to bring the text
    else
        setValue(value);
}

void DrilldownSlice::updateLabel()
{
    if (!m_noValueText.isNull()) {
        setLabel(m_prefix + QLatin1Char(' ') + m_noValueText);
        return;
    }
    // percentage() is a fraction of the whole pie: 0.256 reads "25.6%".
    setLabel(m_prefix + QLatin1Char(' ') + QString::number(value(), 'g', 6) + QStringLiteral(", ") +
             QString::number(percentage() * 100, 'f', 1) + QLatin1Char('%'));
}

void DrilldownSlice::showHighlight(bool show)
{
    setLabelVisible(show);
    setExploded(show);
}
