#pragma once

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QTimer>

class QAbstractButton;
class QPushButton;

namespace Ui {
class StatusMesageDialog;
}

enum StatusDialogType
{
    StatusMessage = 0,    // message only
    StatusValueInput = 1, // with the value-input box
};

enum StatusDialogIcon
{
    IconJobComplete = 0,
    IconWarning = 1,
    IconInformation = 2,
    IconExit = 3,
    IconWriteValue = 4,
};

// The client's own modal message and value-input box: title band, animated icon, message,
// optional value box and a row of standard buttons; fades in and can close itself.
class StatusMesageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit StatusMesageDialog(StatusDialogType type, QWidget *parent = nullptr);
    ~StatusMesageDialog() override;

    void setTimered(int seconds);
    void showDialog(const QString &message, const QString &title, StatusDialogIcon icon,
                    QMessageBox::StandardButtons buttons);
    // The allowed range of the value: shown, and a value outside it cannot
    // be confirmed. The box itself takes any number, so typed digits are
    // never dropped on the way to a value the operator did not type.
    void setLimits(float minimum, float maximum);
    void setInitialValue(float value);
    float value() const;
    // Whether the typed text is a number that may be confirmed.
    bool inputAcceptable() const;
    QString rangeText() const;

    // Fades in, then shows the window; exec() does not go through it.
    void show();
    void setMessage(const QString &message, const QString &title = QString());
    // Messages kept for the operator to step through (the server's
    // information messages): each one added is kept and, unless the operator
    // is reading an earlier one, shown. Past MaxKeptMessages the oldest go,
    // and the dialog says how many did.
    static constexpr int MaxKeptMessages = 1000;
    void addMessage(const QString &message, const QString &title);
    int messageCount() const { return m_messages.size(); }
    // 0 is the oldest kept; -1 when none is kept.
    int shownMessage() const { return m_shown; }
    void showMessageAt(int index);
    void showProgress(bool show);

    QList<QAbstractButton *> buttons() const;

signals:
    void buttonClicked();
    void buttonClicked(QMessageBox::StandardButton button);

public slots:
    void closeAway();
    void onProgress(unsigned char type, unsigned long value, unsigned long maximum);
    void onProgress(unsigned long value, unsigned long maximum);

private slots:
    void handleButtonClicked();
    void on_doubleSpinBox_input_valueChanged(double value);
    void on_toolButton_clear_clicked();
    void updateInputState();
    void on_toolButton_previous_clicked();
    void on_toolButton_next_clicked();

private:
    struct Message
    {
        QString text;
        QString title;
    };
    void updatePaging();

    static constexpr int kRoleCount = 9;

    Ui::StatusMesageDialog *ui;
    StatusDialogType m_type;
    int m_autoCloseSeconds = -1;
    QTimer *m_autoCloseTimer;
    QPushButton *m_okButton = nullptr;
    bool m_hasLimits = false;
    double m_minimum = 0;
    double m_maximum = 0;
    QList<QAbstractButton *> m_roleButtons[kRoleCount];
    QList<QAbstractButton *> m_allButtons;
    QList<Message> m_messages;
    int m_shown = -1;
    int m_dropped = 0; // messages that went past MaxKeptMessages
};
