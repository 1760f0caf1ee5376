/*
 * Builds the form and hands its controls to ValueConditionEditor, pairing each condition kind with
 * its radio button.
 */
#include "datarangewidget.h"

#include "ui_datarangewidget.h"

DataRangeWidget::DataRangeWidget(QWidget *parent)
    : ValueConditionEditor(parent)
    , ui(new Ui::DataRangeWidget)
{
    ui->setupUi(this);
    // Must follow setupUi, which creates the controls whose pointers are copied here: the two
    // group boxes, then the limit, from and to fields.
    setControls({{
                     {NoCondition, ui->radioButton_no},
                     {Equal, ui->radioButton_equal},
                     {NotEqual, ui->radioButton_notEqual},
                     {Smaller, ui->radioButton_smaller},
                     {Greater, ui->radioButton_greater},
                     {InRange, ui->radioButton_range},
                     {OutOfRange, ui->radioButton_orange},
                 },
                 ui->groupBox_limit,
                 ui->groupBox_range,
                 ui->doubleSpinBox_limit,
                 ui->doubleSpinBox_from,
                 ui->doubleSpinBox_to});
}

DataRangeWidget::~DataRangeWidget()
{
    delete ui;
}
