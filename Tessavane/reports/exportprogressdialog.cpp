#include "exportprogressdialog.h"

#include "ui_exportprogressdialog.h"

ExportProgressDialog::ExportProgressDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ExportProgressDialog)
{
    ui->setupUi(this);
}

ExportProgressDialog::~ExportProgressDialog()
{
    delete ui;
}

void ExportProgressDialog::setProgressState(int value, int maximum)
{
    ui->progressBar->setMaximum(maximum);
    ui->progressBar->setValue(value);
}

// The window stays until the writer notices the flag and ends.
void ExportProgressDialog::on_pushButton_cancel_clicked()
{
    m_cancelled = true;
}
