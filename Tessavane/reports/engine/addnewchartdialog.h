/*
 * Declares the dialog that keeps its last accepted span in m_span; prevDef() hands out a copy, so
 * read it after the dialog was accepted.
 */
#pragma once

#include "timespandifference.h"

#include <QDialog>

namespace Ui {
class AddNewChartDialog;
}

// Asks how far back a new comparison plot looks.
class AddNewChartDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddNewChartDialog(QWidget *parent = nullptr);
    ~AddNewChartDialog() override;

    TimespanDifference prevDef() const { return m_span; }

public slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected() {}

private:
    Ui::AddNewChartDialog *ui;
    TimespanDifference m_span;
};
