/*
 * Asks for one number and lets it be accepted only while it lies within the limits. A changed
 * number and newly set limits both lead to updateOk(), which sets the state of the OK button. Both
 * limits start at 0, so until setLimits() is called 0 is the one number that can be accepted.
 */
#include "valuesetdialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

ValueSetDialog::ValueSetDialog(QWidget *parent)
    : QDialog(parent)
    , m_spin(new QDoubleSpinBox(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(tr("Set Value"));
    m_spin->setDecimals(4);
    // The spin box itself takes any number, so OK can tell when it is outside.
    m_spin->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_spin);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] { updateOk(); });
    updateOk();
}

void ValueSetDialog::setLimits(double low, double high)
{
    m_low = low;
    m_high = high;
    updateOk();
}

void ValueSetDialog::setValue(double value)
{
    m_spin->setValue(value);
    updateOk();
}

double ValueSetDialog::value() const
{
    return m_spin->value();
}

bool ValueSetDialog::okEnabled() const
{
    return m_buttons->button(QDialogButtonBox::Ok)->isEnabled();
}

void ValueSetDialog::updateOk()
{
    const double v = m_spin->value();
    // Both limits count as inside: with 0 and 10, 10 passes and 10.0001 disables OK.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(v >= m_low && v <= m_high);
}
