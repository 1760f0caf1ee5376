#pragma once

#include <QDialog>

namespace Ui {
class ConnectionLostDialog;
}

// A modal notice of a lost connection; the main window keeps one hidden (the disable
// overlay shows the loss instead).
class ConnectionLostDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConnectionLostDialog(QWidget *parent = nullptr);
    ~ConnectionLostDialog() override;

private slots:
    void on_pushButton_close_clicked();

private:
    Ui::ConnectionLostDialog *ui;
};
