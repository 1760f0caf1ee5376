#include "linestylechooser.h"

#include "linestylewidget.h"
#include "ui_linestylechooser.h"

LineStyleChooser::LineStyleChooser(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LineStyleChooser)
{
    ui->setupUi(this);
}

LineStyleChooser::~LineStyleChooser()
{
    delete ui;
}

void LineStyleChooser::addLineFor(const QString &name, QCPGraph *graph)
{
    auto *row = new LineStyleWidget(name, graph, ui->scrollAreaWidgetContents);
    // The spacer is the layout's first item, so k - 1 rows are already placed.
    const int placed = ui->layout_lines->count() - 1;
    ui->layout_lines->addWidget(row, placed / RowsPerLine, placed % RowsPerLine);
    m_lines.append(row);
    connect(row, &LineStyleWidget::graphStyleChanged, this, &LineStyleChooser::graphStyleChanged);
}

void LineStyleChooser::clearLines()
{
    for (LineStyleWidget *row : qAsConst(m_lines)) {
        ui->layout_lines->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_lines.clear();
}
