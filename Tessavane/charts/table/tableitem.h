#pragma once

#include "pages/items/rootitem.h"
#include "projectfiles/scafiledata.h"

#include <QGraphicsProxyWidget>
#include <QString>
#include <QVector>

class QAction;
class QMenu;
class QTableWidget;
class QTableWidgetItem;
class QTableWidgetSelectionRange;
class ScadaScene;

// The spreadsheet element of a page: a grid of cells with fixed texts, texts
// with live tag values or formulas, shown through a graphics proxy.
class TableItem : public QGraphicsProxyWidget, public RootItem
{
    Q_OBJECT
public:
    enum
    {
        Type = UserType + 11
    };

    TableItem(ScadaScene *scene, TableItemLoadData_t *data);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return Type; }

    void scadaobj_update();
    void readTagValues();

    QString getItemText(int row, int column, int role) const;
    QString getItemTextWithTagValues(int row, int column, int role) const;
    QString calculatedCellData(const QString &text, int row, int column);
    static QString getResultString(const QString &text);
    static QString getTagValueString(int tagId);

    void setTableWidgetItemProperties(QTableWidgetItem *item, const TableCellData &cell);
    QString tableStyle() const;
    void updateStyles();
    void setData(int key, const QVariant &value);
    void drawMask(QPainter *painter);

    TableItemLoadData_t *tabledata() const { return m_data; }
    void setTabledata(TableItemLoadData_t *data) { m_data = data; }
    QTableWidget *tableWidget() const { return m_table; }
    int rowCount() const;
    int columnCount() const;
    // All shown texts, each followed by a tab, each row by a line feed.
    QString tableDataText() const;
    // "tabledata_<ms>.xlsx" in "DataExport" under the home folder (created).
    static QString exportFilePath();
    // The shown table as an XLSX file; false when it could not be written.
    bool exportTableData(const QString &fileName) const;

    static void encodePosition(QString &name, int column);
    static void encodePosition(QString &name, int row, int column);
    static void encodeRange(QString &name, const QTableWidgetSelectionRange &range);
    static bool decodePosition(const QString &name, int &row, int &column);
    static bool decodeRange(const QString &text, QTableWidgetSelectionRange &range);

public slots:
    void onCopyTableDataAction();
    void onExportTableDataAction();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    void buildCells();
    void applyColumnWidths();

    TableItemLoadData_t *m_data;
    ScadaScene *m_scene;
    QTableWidget *m_table;
    QMenu *m_menu;
    QAction *m_copyAction;
    QAction *m_exportAction;
    // What each cell showed at the last refresh, row by row: only cells whose
    // text changed are drawn again.
    QVector<QString> m_shown;
};
