#pragma once

#include <QDialog>

namespace Ui {
class RTChartItemDialog;
}

// An empty chart settings form with OK and Cancel, kept for the page designer.
class RTChartItemDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RTChartItemDialog(QWidget *parent = nullptr);
    ~RTChartItemDialog() override;

private:
    Ui::RTChartItemDialog *ui;
};
