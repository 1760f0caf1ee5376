/*
 * Collects an acknowledgement message and hands it to the alarm handler. The static entry point
 * runs the dialog in a nested loop; the OK slot measures the encoded text and stores it before
 * accepting, so only a text that passed is sent. A text that is too long keeps the dialog open,
 * and a send the handler turns down ends in a warning.
 */
#include "ackalarmdialog.h"

#include "alarmresources.h"
#include "ui_ackalarmdialog.h"

#include "alarmhandler.h"

#include "QorvexApi/user/acknowledgealarmmessage.h"
#include "widgets/kit/nestedloop.h"

#include <QPushButton>

AckAlarmDialog::AckAlarmDialog(QWidget *parent)
    : QDialog(parent)
    , ui((initAlarmResources(), new Ui::AckAlarmDialog))
{
    // Also connects the on_<object>_<signal> slots by name, so renaming a widget or slot silently
    // disconnects it.
    ui->setupUi(this);
    ui->label_error->hide();
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
}

AckAlarmDialog::~AckAlarmDialog()
{
    delete ui;
}

void AckAlarmDialog::acknowledge(const QObject *owner, int alarmId, bool modify)
{
    AckAlarmDialog dialog;
    if (modify)
        dialog.setModifyMode();
    if (!NestedLoop::accepted(owner, &dialog))
        return;
    if (AlarmHandler::instance()->setAlarmAckowledged(alarmId, dialog.ackMessage(), false))
        return;
    NestedLoop::message(owner, QMessageBox::Warning, nullptr, tr("Acknowledge the alarm"),
                        tr("Not connected to the server. The acknowledgement was not sent."));
}

bool AckAlarmDialog::fitsOnWire(const QString &message)
{
    vorn::ruvo::user::AcknowledgeAlarmMessage ack;
    // Measured as UTF-8 bytes, not characters: 20000 "ü" count as 40000.
    ack.setAckMessage(message.toUtf8().toStdString());
    return ack.fitsOnWire();
}

void AckAlarmDialog::setModifyMode()
{
    setWindowTitle(tr("Modify acknowledge message"));
    ui->label_question->setText(tr("Enter a new acknowledge message"));
}

QString AckAlarmDialog::errorText() const
{
    // isHidden() rather than isVisible(), which would be false whenever the dialog itself is not
    // shown.
    return ui->label_error->isHidden() ? QString() : ui->label_error->text();
}

void AckAlarmDialog::on_lineEdit_ackMessage_textChanged(const QString &text)
{
    // An acknowledgement always carries a message; blanks count as text.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty());
    ui->label_error->hide();
}

void AckAlarmDialog::on_buttonBox_accepted()
{
    const QString text = ui->lineEdit_ackMessage->text();
    // The server could never receive a longer text: say so and keep it for shortening.
    if (!fitsOnWire(text)) {
        ui->label_error->setText(tr("The message is too long to be sent. Please shorten it."));
        ui->label_error->show();
        ui->lineEdit_ackMessage->setFocus();
        return;
    }
    // Set only here, so a cancelled dialog leaves ackMessage() empty.
    m_ackMessage = text;
    accept();
}

void AckAlarmDialog::on_buttonBox_rejected()
{
    reject();
}
