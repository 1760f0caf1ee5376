#pragma once

#include "projectfiles/scafiledata.h"

#include <QTableWidget>

// The table as a page designer edits it: a dashed selection frame with eight
// resize handles and tabs that add or remove a column or a row.
class TableItem_p : public QTableWidget
{
    Q_OBJECT
public:
    explicit TableItem_p(QWidget *parent = nullptr);

    void setSelected(bool selected);
    void setTableDisabled(bool disabled) { m_tableDisabled = disabled; }
    void setHovering(bool hovering) { m_hovering = hovering; }
    void setMouseOver_addCol(bool over);
    void setMouseOver_addRow(bool over);
    void setMouseOver_removeCol(bool over);
    void setMouseOver_removeRow(bool over);
    void setParent_lData(TableItemLoadData_t *record) { m_record = record; }

    bool isSelected() const { return m_selected; }
    QString tableStyle() const;
    QString appliedStyle() const { return m_appliedStyle; }

    // The 8 x 8 handle with that number (0 bottom right, clockwise to 7 right
    // middle) of a rectangle; an empty rectangle for another number.
    static QRectF resizeRect(const QRectF &rect, int number);
    static QRectF addColRect(const QRectF &rect);
    static QRectF removeColRect(const QRectF &rect);
    static QRectF addRowRect(const QRectF &rect);
    static QRectF removeRowRect(const QRectF &rect);

    void drawResizeControls(QPainter *painter, QRect rect);
    void drawMask(QPainter *painter);
    void drawAddColButton(QPainter *painter, QRect rect);
    void drawRemoveColButton(QPainter *painter, QRect rect);
    void drawAddRowButton(QPainter *painter, QRect rect);
    void drawRemoveRowButton(QPainter *painter, QRect rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawTab(QPainter *painter, const QPolygonF &shape, const QRectF &box, const QString &text,
                 bool over);

    bool m_selected = false;
    bool m_hovering = false;
    bool m_tableDisabled = false;
    bool m_overAddCol = false;
    bool m_overAddRow = false;
    bool m_overRemoveCol = false;
    bool m_overRemoveRow = false;
    QString m_appliedStyle;
    TableItemLoadData_t *m_record = nullptr;
};
