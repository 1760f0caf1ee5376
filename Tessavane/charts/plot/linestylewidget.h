#pragma once

#include <QPointer>
#include <QWidget>
#include <qcustomplot.h>

class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;

// One row of the line-style chooser: hide/show, fill, line style, colour and
// name of one graph. Clicking into the name highlights the graph.
class LineStyleWidget : public QWidget
{
    Q_OBJECT
public:
    LineStyleWidget(const QString &name, QCPGraph *graph, QWidget *parent = nullptr);

    // The row as a new one for `graph`: first entry, shown, not filled, whatever
    // it showed before.
    void bind(const QString &name, QCPGraph *graph);

    QComboBox *linestyleCombo();
    QCPGraph *graph() const { return m_graph; }
    QPushButton *visibilityButton() const { return m_visible; }
    QPushButton *fillButton() const { return m_fill; }
    QComboBox *styleBox() const { return m_style; }
    QLabel *swatch() const { return m_swatch; }
    QLineEdit *nameField() const { return m_name; }

signals:
    void graphStyleChanged(QCPGraph *graph);

public slots:
    void labelClicked(int oldPos, int newPos);
    void setGraphLineStyle(int entry);
    void setFillBelowGraph(bool filled);
    void setGraphVisible(bool hidden);

private:
    // A graph removed from its plot before the rows are cleared leaves the row inert.
    QPointer<QCPGraph> m_graph;
    QPushButton *m_visible;
    QPushButton *m_fill;
    QComboBox *m_style;
    QLabel *m_swatch;
    QLineEdit *m_name;
};
