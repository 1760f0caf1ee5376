#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QGridLayout;
class QHBoxLayout;
class QWidget;

// Lets a one-row bar laid out in a grid take a second row where the window
// is too narrow for it: the given trailing widgets then move from their cells
// to a row under the others, right-aligned, and back once the bar is wide
// enough again. The bar so asks only the width of its wider row, and a page
// holding it needs no sideways scrolling in a small window. Owned by the bar.
class RowWrap : public QObject
{
public:
    RowWrap(QGridLayout *grid, const QList<QWidget *> &trailing);

    bool isWrapped() const { return m_wrapped; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Cell
    {
        QPointer<QWidget> widget;
        int row, column, rowSpan, columnSpan;
    };

    void arrange();
    int rowWidth(const QList<QWidget *> &widgets) const;
    QList<QWidget *> leading() const;
    QList<QWidget *> trailing() const;

    QPointer<QWidget> m_bar;
    QPointer<QGridLayout> m_grid;
    QHBoxLayout *m_under = nullptr;
    QList<Cell> m_cells;
    bool m_wrapped = false;
    bool m_arranging = false;
};
