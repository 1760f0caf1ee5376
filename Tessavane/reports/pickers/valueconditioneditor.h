#pragma once

#include "QorvexApi/user/reportquerydata.h"

#include <QMap>
#include <QWidget>

class QAbstractButton;
class QDoubleSpinBox;
class QGroupBox;

// The common part of the value condition editors: the condition kinds, their
// buttons and the limit and range inputs. A subclass builds its form and hands
// the controls over with setControls.
class ValueConditionEditor : public QWidget
{
    Q_OBJECT
public:
    enum Kind
    {
        NoCondition = 0,
        Equal = 1,
        Smaller = 2,
        Greater = 3,
        InRange = 4,
        OutOfRange = 5,
        NotEqual = 6
    };

    DataRangeDef filterDef();
    void setFilterDef(const DataRangeDef &condition);

public slots:
    void on_radioButton_no_clicked() { choose(NoCondition); }
    void on_radioButton_equal_clicked() { choose(Equal); }
    void on_radioButton_notEqual_clicked() { choose(NotEqual); }
    void on_radioButton_smaller_clicked() { choose(Smaller); }
    void on_radioButton_greater_clicked() { choose(Greater); }
    void on_radioButton_range_clicked() { choose(InRange); }

protected:
    explicit ValueConditionEditor(QWidget *parent)
        : QWidget(parent)
    {}

    struct Controls
    {
        QMap<int, QAbstractButton *> buttons; // by kind; only the kinds offered
        QGroupBox *limitBox;
        QGroupBox *rangeBox;
        QDoubleSpinBox *limit;
        QDoubleSpinBox *from;
        QDoubleSpinBox *to;
    };
    void setControls(const Controls &controls) { m_controls = controls; }
    void choose(int kind);

private:
    Controls m_controls{};
    DataRangeDef m_condition;
};
