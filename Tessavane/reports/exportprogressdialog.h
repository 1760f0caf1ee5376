#pragma once

#include <QDialog>

namespace Ui {
class ExportProgressDialog;
}

// The small window a file export shows while it runs; the writer polls
// isCancelled() at its progress points.
class ExportProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExportProgressDialog(QWidget *parent = nullptr);
    ~ExportProgressDialog() override;

    void setProgressState(int value, int maximum);
    bool isCancelled() const { return m_cancelled; }

private slots:
    void on_pushButton_cancel_clicked();

private:
    Ui::ExportProgressDialog *ui;
    bool m_cancelled = false;
};
