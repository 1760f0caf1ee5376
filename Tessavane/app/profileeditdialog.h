#pragma once

#include "core/userprofile.h"

#include <QDialog>

namespace Ui {
class ProfileEditDialog;
}

// Edits one saved login profile; OK takes the four texts as they stand.
class ProfileEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProfileEditDialog(QWidget *parent = nullptr);
    ~ProfileEditDialog() override;

    void setFormData(const UserProfile &profile);
    UserProfile profile() const { return m_profile; }

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();

private:
    Ui::ProfileEditDialog *ui;
    UserProfile m_profile;
};
