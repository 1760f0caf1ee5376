#pragma once

#include "QorvexApi/user/reportquerydata.h"

#include <QWidget>

class QDateTimeEdit;
namespace Ui {
class ReportTypeWidget;
}

// Edits the report type of a query in this editor's own numbering: raw data,
// averages, changes over a period or on a chosen unit, latest values.
class ReportTypeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ReportTypeWidget(QWidget *parent = nullptr);
    ~ReportTypeWidget() override;

    ReportTypeDef repdef();
    void setRepdef(const ReportTypeDef &type);

public slots:
    void on_comboBox_reportType_currentIndexChanged(int type);

private:
    // The date edit that holds the date of the type; null for the others.
    QDateTimeEdit *dateEditOf(int type) const;

    Ui::ReportTypeWidget *ui;
    ReportTypeDef m_type;
};
