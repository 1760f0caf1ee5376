/*
 * Lays out style rows in a grid and recycles them: clearLines moves them to the spare list, and
 * addLineFor rebinds a spare before it makes a new one, so each row's signal is connected just
 * once.
 */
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
    LineStyleWidget *row = nullptr;
    if (!m_spare.isEmpty()) {
        row = m_spare.takeFirst();
        row->bind(name, graph);
    } else {
        row = new LineStyleWidget(name, graph, ui->scrollAreaWidgetContents);
        connect(row, &LineStyleWidget::graphStyleChanged, this, &LineStyleChooser::graphStyleChanged);
    }
    // The spacer is the layout's first item, so k - 1 rows are already placed.
    const int placed = ui->layout_lines->count() - 1;
    ui->layout_lines->addWidget(row, placed / RowsPerLine, placed % RowsPerLine);
    row->show();
    m_lines.append(row);
}

void LineStyleChooser::clearLines()
{
    for (LineStyleWidget *row : qAsConst(m_lines)) {
        // Hiding alone would leave the row in count(), from which addLineFor works out the next
        // cell.
        ui->layout_lines->removeWidget(row);
        row->hide();
    }
    m_spare += m_lines;
    m_lines.clear();
}
