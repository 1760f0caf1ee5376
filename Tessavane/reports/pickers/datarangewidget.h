/*
 * Declares the value condition form that adds a slot for the out-of-range choice to those of its
 * base class.
 */
#pragma once

#include "valueconditioneditor.h"

namespace Ui {
class DataRangeWidget;
}

// The full editor with every condition kind.
class DataRangeWidget : public ValueConditionEditor
{
    Q_OBJECT
public:
    explicit DataRangeWidget(QWidget *parent = nullptr);
    ~DataRangeWidget() override;

public slots:
    void on_radioButton_orange_clicked() { choose(OutOfRange); }

private:
    Ui::DataRangeWidget *ui;
};
