/*
 * Shows a list of tag values as editable lines and copies the edited values back into the same
 * list. setTagValues() keeps a pointer to the caller's list, so that list must outlive its use
 * here; it changes only when updateValues() is called. New and deleted lines go through both the
 * layout and m_lines, which keeps the two in step.
 */
#include "scheduleitemdialog.h"

#include "scheduleitemline.h"
#include "ui_scheduleitemdialog.h"

ScheduleItemDialog::ScheduleItemDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ScheduleItemDialog)
{
    ui->setupUi(this);
}

ScheduleItemDialog::~ScheduleItemDialog()
{
    delete ui;
}

void ScheduleItemDialog::setTagValues(QList<unsigned long> &values)
{
    m_values = &values;
    createLines();
}

void ScheduleItemDialog::createLines()
{
    // Forced, since an unforced deleteLine() keeps the last line and this loop would never end.
    while (!m_lines.isEmpty())
        deleteLine(m_lines.last(), true);
    if (!m_values)
        return;
    ScheduleItemLine *previous = nullptr;
    for (unsigned long value : qAsConst(*m_values)) {
        previous = addNewLine(previous);
        previous->setValue(value);
    }
}

void ScheduleItemDialog::updateValues()
{
    if (!m_values)
        return;
    for (int i = 0; i < m_values->size() && i < m_lines.size(); ++i)
        (*m_values)[i] = m_lines.at(i)->getValue();
}

ScheduleItemLine *ScheduleItemDialog::addNewLine(ScheduleItemLine *after)
{
    auto *line = new ScheduleItemLine(ui->scrollAreaWidgetContents);
    const int at = after ? m_lines.indexOf(after) + 1 : 0; // not in the list: at the top
    ui->verticalLayout->insertWidget(at, line);
    m_lines.insert(at, line);
    connect(line, &ScheduleItemLine::deleteMe, this, [this](ScheduleItemLine *l) { deleteLine(l); });
    connect(line, &ScheduleItemLine::newLine, this, &ScheduleItemDialog::addNewLine);
    return line;
}

void ScheduleItemDialog::deleteLine(ScheduleItemLine *line, bool force)
{
    if (!m_lines.contains(line))
        return;
    if (m_lines.size() == 1 && !force)
        return;
    ui->verticalLayout->removeWidget(line);
    m_lines.removeOne(line);
    line->hide();
    // The call can come from the line's own deleteMe signal, so the line must outlive that signal.
    line->deleteLater();
}
