/*
 * Builds the dialog from its form, which it owns; setupUi connects the close button's slot by its
 * name.
 */
#include "widgets/kit/connectionlostdialog.h"

#include "ui_connectionlostdialog.h"

ConnectionLostDialog::ConnectionLostDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ConnectionLostDialog)
{
    ui->setupUi(this);
}

ConnectionLostDialog::~ConnectionLostDialog()
{
    delete ui;
}

void ConnectionLostDialog::on_pushButton_close_clicked()
{
    close();
}
