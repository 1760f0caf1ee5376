/*
 * Forwards each check box click to the header of the attached table, and does nothing while no
 * table is set or after it is gone.
 */
#include "alarmcolumnswidget.h"

#include "ui_alarmcolumnswidget.h"

#include <QTreeView>

AlarmColumnsWidget::AlarmColumnsWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AlarmColumnsWidget)
{
    ui->setupUi(this);
}

AlarmColumnsWidget::~AlarmColumnsWidget()
{
    delete ui;
}

void AlarmColumnsWidget::showColumn(int column, bool shown)
{
    if (m_view)
        m_view->setColumnHidden(column, !shown);
}
