#pragma once

#include <QList>
#include <QWidget>

class QCPGraph;
class LineStyleWidget;
namespace Ui {
class LineStyleChooser;
}

// A scrollable grid of line-style rows, one per graph, four to a line.
class LineStyleChooser : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowsPerLine = 4;

    explicit LineStyleChooser(QWidget *parent = nullptr);
    ~LineStyleChooser() override;

    void addLineFor(const QString &name, QCPGraph *graph);
    void clearLines();
    QList<LineStyleWidget *> lines() const { return m_lines; }
    Ui::LineStyleChooser *form() const { return ui; }

signals:
    void graphStyleChanged(QCPGraph *graph);

private:
    Ui::LineStyleChooser *ui;
    QList<LineStyleWidget *> m_lines;
    // Rows cleared, kept hidden for the next lines: a plot's answers bring its
    // rows anew each time, and making a row costs more than setting one.
    QList<LineStyleWidget *> m_spare;
};
