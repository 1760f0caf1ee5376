/*
 * Copies a login profile into four form fields and back. The caller fills the form with
 * setFormData, or leaves it empty for a new profile, runs the dialog and reads profile() once it
 * was accepted. The stored copy is replaced only after OK has checked the fields, so a cancelled
 * or refused edit leaves it as it was.
 */
#include "profileeditdialog.h"

#include "ui_profileeditdialog.h"

#include "core/projectsettings.h"
#include "widgets/kit/nestedloop.h"

#include <QMessageBox>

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
    for (const QString &field : {ui->lineEdit_profileName->text(), ui->lineEdit_userName_->text(),
                                 ui->lineEdit_serverAddress->text()}) {
        // One refused field, such as a name "a||b", keeps the dialog open with the typed texts in
        // place.
        if (!ProjectSettings::isStorableProfileField(field)) {
            NestedLoop::message(this, QMessageBox::Warning, this, tr("Edit Profile"),
                                tr("The profile name, user name and server address may not contain "
                                   "\"||\" nor begin or end with \"|\"."));
            return;
        }
    }
    m_profile = UserProfile{ui->lineEdit_profileName->text(), ui->lineEdit_userName_->text(),
                            ui->lineEdit_password_->text(), ui->lineEdit_serverAddress->text()};
    accept();
}

void ProfileEditDialog::on_pushButton_cancel_clicked()
{
    reject();
}
