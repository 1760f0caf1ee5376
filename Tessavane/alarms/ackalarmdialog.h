#pragma once

#include <QDialog>

namespace Ui {
class AckAlarmDialog;
}

// Asks the operator to confirm an acknowledgement and to type its message
// (or a new message for an alarm already acknowledged). Knows nothing of the
// alarm: the caller sends the acknowledgement when the dialog is accepted.
class AckAlarmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AckAlarmDialog(QWidget *parent = nullptr);
    ~AckAlarmDialog() override;

    void setModifyMode();
    QString ackMessage() const { return m_ackMessage; }
    // The text shown under the message when OK was refused; empty otherwise.
    QString errorText() const;
    // Whether the message fits the acknowledgement the server receives.
    static bool fitsOnWire(const QString &message);
    // Asks for the acknowledgement of the alarm (for the owner's handler) and sends it;
    // one that cannot go out (the connection down or a login under way) is refused
    // with a message, never dropped unseen.
    static void acknowledge(const QObject *owner, int alarmId, bool modify);

private slots:
    void on_lineEdit_ackMessage_textChanged(const QString &text);
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui::AckAlarmDialog *ui;
    QString m_ackMessage;
};
