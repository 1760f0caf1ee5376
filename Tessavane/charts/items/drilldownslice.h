#pragma once

#include <QtCharts/QPieSlice>

// A pie slice that labels itself "<prefix> <value>, <percent>%" and shows its
// label, moved out of the pie, while the pointer is over it.
class DrilldownSlice : public QtCharts::QPieSlice
{
    Q_OBJECT
public:
    DrilldownSlice(double value, const QString &prefix, QObject *parent = nullptr);

    QString prefix() const { return m_prefix; }

public slots:
    void updateLabel();
    void showHighlight(bool show);

private:
    QString m_prefix;
};
