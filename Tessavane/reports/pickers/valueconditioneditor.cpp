/*
 * Holds the value condition behind the editors. A click goes through choose, which stores the kind
 * and enables the matching box; setFilterDef loads a condition, and filterDef reads all three
 * inputs afresh whatever the kind. setControls has to run first, because the control pointers
 * start as null.
 */
#include "valueconditioneditor.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QGroupBox>

namespace {
bool isLimitKind(int kind)
{
    return kind == ValueConditionEditor::Equal || kind == ValueConditionEditor::NotEqual ||
           kind == ValueConditionEditor::Smaller || kind == ValueConditionEditor::Greater;
}

bool isRangeKind(int kind)
{
    return kind == ValueConditionEditor::InRange || kind == ValueConditionEditor::OutOfRange;
}
} // namespace

void ValueConditionEditor::choose(int kind)
{
    m_condition.ftip = kind;
    m_controls.limitBox->setEnabled(isLimitKind(kind));
    m_controls.rangeBox->setEnabled(isRangeKind(kind));
    // Only the fields the kind uses are taken over: Greater leaves the bounds alone, InRange the
    // limit.
    if (isLimitKind(kind))
        m_condition.limitVal = float(m_controls.limit->value());
    if (isRangeKind(kind)) {
        m_condition.lowerBound = float(m_controls.from->value());
        m_condition.higherBound = float(m_controls.to->value());
    }
}

DataRangeDef ValueConditionEditor::filterDef()
{
    m_condition.limitVal = float(m_controls.limit->value());
    m_condition.lowerBound = float(m_controls.from->value());
    m_condition.higherBound = float(m_controls.to->value());
    return m_condition;
}

void ValueConditionEditor::setFilterDef(const DataRangeDef &condition)
{
    m_condition = condition;
    // A kind this editor does not offer checks nothing; the boxes follow
    // clicks only.
    if (QAbstractButton *button = m_controls.buttons.value(condition.ftip))
        button->setChecked(true);
    else
        return;
    // A float 0.1 widens to about 0.1000000015; the spin box rounds it to its own number of
    // decimals.
    if (isLimitKind(condition.ftip))
        m_controls.limit->setValue(double(condition.limitVal));
    if (isRangeKind(condition.ftip)) {
        m_controls.from->setValue(double(condition.lowerBound));
        m_controls.to->setValue(double(condition.higherBound));
    }
}
