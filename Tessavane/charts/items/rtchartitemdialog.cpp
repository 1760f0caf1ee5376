/*
 * Builds the dialog's form from the generated Ui class and frees it.
 */
#include "rtchartitemdialog.h"

#include "ui_rtchartitemdialog.h"

RTChartItemDialog::RTChartItemDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::RTChartItemDialog)
{
    ui->setupUi(this);
}

RTChartItemDialog::~RTChartItemDialog()
{
    delete ui;
}
