#include "ackalarmdialog.h"

#include "alarmresources.h"
#include "ui_ackalarmdialog.h"

#include <QPushButton>

AckAlarmDialog::AckAlarmDialog(QWidget *parent)
    : QDialog(parent)
    , ui((initAlarmResources(), new Ui::AckAlarmDialog))
{
    ui->setupUi(this);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
}

AckAlarmDialog::~AckAlarmDialog()
{
    delete ui;
}

void AckAlarmDialog::setModifyMode()
{
    setWindowTitle(tr("Modify acknowledge message"));
    ui->label_question->setText(tr("Enter a new acknowledge message"));
}

void AckAlarmDialog::on_lineEdit_ackMessage_textChanged(const QString &text)
{
    // An acknowledgement always carries a message; blanks count as text.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty());
}

void AckAlarmDialog::on_buttonBox_accepted()
{
    m_ackMessage = ui->lineEdit_ackMessage->text();
    accept();
}

void AckAlarmDialog::on_buttonBox_rejected()
{
    reject();
}
