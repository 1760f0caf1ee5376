#pragma once

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;

// "Set Value": one number between limits, four decimals; OK only while the
// number lies inside them.
class ValueSetDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ValueSetDialog(QWidget *parent = nullptr);

    void setLimits(double low, double high);
    void setValue(double value);
    double value() const;
    bool okEnabled() const;

private:
    void updateOk();

    QDoubleSpinBox *m_spin;
    QDialogButtonBox *m_buttons;
    double m_low = 0;
    double m_high = 0;
};
