#include "drilldownslice.h"

DrilldownSlice::DrilldownSlice(double value, const QString &prefix, QObject *parent)
    : QtCharts::QPieSlice(parent)
    , m_prefix(prefix)
{
    setValue(value);
    updateLabel();
    setLabelFont(QFont(QStringLiteral("Arial"), 8));
    connect(this, &QPieSlice::percentageChanged, this, &DrilldownSlice::updateLabel);
    connect(this, &QPieSlice::valueChanged, this, &DrilldownSlice::updateLabel);
    connect(this, &QPieSlice::hovered, this, &DrilldownSlice::showHighlight);
}

void DrilldownSlice::updateLabel()
{
    setLabel(m_prefix + QLatin1Char(' ') + QString::number(value(), 'g', 6) + QStringLiteral(", ") +
             QString::number(percentage() * 100, 'f', 1) + QLatin1Char('%'));
}

void DrilldownSlice::showHighlight(bool show)
{
    setLabelVisible(show);
    setExploded(show);
}
