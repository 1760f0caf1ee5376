#include "profileeditdialog.h"

#include "ui_profileeditdialog.h"

ProfileEditDialog::ProfileEditDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ProfileEditDialog)
{
    ui->setupUi(this);
}

ProfileEditDialog::~ProfileEditDialog()
{
    delete ui;
}

void ProfileEditDialog::setFormData(const UserProfile &profile)
{
    m_profile = profile;
    ui->lineEdit_profileName->setText(profile.profileName);
    ui->lineEdit_userName_->setText(profile.userName);
    ui->lineEdit_password_->setText(profile.password);
    ui->lineEdit_serverAddress->setText(profile.serverAddress);
}

void ProfileEditDialog::on_pushButton_ok_clicked()
{
    m_profile = UserProfile{ui->lineEdit_profileName->text(), ui->lineEdit_userName_->text(),
                            ui->lineEdit_password_->text(), ui->lineEdit_serverAddress->text()};
    accept();
}

void ProfileEditDialog::on_pushButton_cancel_clicked()
{
    reject();
}
