/*
 * Builds the compact form and hands its buttons and inputs to the base class, which does the
 * reading and writing of the condition.
 */
#include "filterpopup.h"

#include "ui_filterpopup.h"

FilterPopup::FilterPopup(QWidget *parent)
    : ValueConditionEditor(parent)
    , ui(new Ui::FilterPopup)
{
    ui->setupUi(this);
    // Must follow setupUi, which creates these widgets; the base class keeps only the pointers.
    setControls({{
                     {NoCondition, ui->radioButton_no},
                     {Equal, ui->radioButton_equal},
                     {NotEqual, ui->radioButton_notEqual},
                     {Smaller, ui->radioButton_smaller},
                     {Greater, ui->radioButton_greater},
                     {InRange, ui->radioButton_range},
                 },
                 ui->groupBox_limit,
                 ui->groupBox_range,
                 ui->doubleSpinBox_limit,
                 ui->doubleSpinBox_from,
                 ui->doubleSpinBox_to});
}

FilterPopup::~FilterPopup()
{
    delete ui;
}
