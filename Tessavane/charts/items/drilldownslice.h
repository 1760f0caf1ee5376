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
    // Shows the value; with a no-value text (a tag without a number) the slice
    // takes no room and its label carries the text, not a made-up 0.
    void showValue(double value, const QString &noValueText = QString());
    QString noValueText() const { return m_noValueText; }

public slots:
    void updateLabel();
    void showHighlight(bool show);

private:
    QString m_prefix;
    QString m_noValueText;
};
