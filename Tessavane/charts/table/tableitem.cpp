/*
 * Shows a grid of Cell items in a QTableWidget embedded in the page through a graphics proxy. The
 * constructor builds the cells from the load data; after that each scadaobj_update reads every
 * cell again through the calculator and the tag texts, compares it with m_shown and repaints only
 * what differs. The context menu copies the shown texts or exports the model to a file. The static
 * encode and decode functions translate between zero-based positions and names such as "AB3".
 */
#include "tableitem.h"

#include "projectfiles/numberrange.h"

#include "calculator.h"
#include "cell.h"

#include "core/modelexporter.h"
#include "pages/items/stalelook.h"
#include "pages/scadascene.h"
#include "pages/texts/tagtext.h"
#include "widgets/kit/nestedloop.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGraphicsSceneContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QTableWidget>

#include <limits>
#include <mutex>

// The library is static: its icons are linked in only when asked for.
static void initTableResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(tableitem); });
}

TableItem::TableItem(ScadaScene *scene, TableItemLoadData_t *data)
    : QGraphicsProxyWidget()
    , RootItem(data->rootData)
    , m_data(data)
    , m_scene(scene)
{
    // Must run before the actions below load their icons from the resource.
    initTableResources();
    setScadaItemType(SCADA_ITEM_TABLE);
    // The proxy's own flag kept: without the exposed rectangle it renders the
    // whole table for every changed cell.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsScenePositionChanges |
             ItemUsesExtendedStyleOption);
    setAcceptHoverEvents(true);
    setZValue(scadaItemZVal());
    QGraphicsItem::setData(259, rootData()->LayerId);

    // Created without a parent because a proxy accepts only a top-level widget; setWidget then
    // ties the two lifetimes together. The menu and actions are children of the table and go with
    // it.
    m_table = new QTableWidget;
    m_menu = new QMenu(m_table);
    m_copyAction =
        new QAction(QIcon(QStringLiteral(":/images/copy-icon.png")), tr("Copy Table Data"), m_table);
    m_exportAction =
        new QAction(QIcon(QStringLiteral(":/images/excell-icon.png")), tr("Export Table to Excell"), m_table);
    connect(m_copyAction, &QAction::triggered, this, &TableItem::onCopyTableDataAction);
    connect(m_exportAction, &QAction::triggered, this, &TableItem::onExportTableDataAction);
    m_menu->addAction(m_copyAction);
    m_menu->addAction(m_exportAction);

    const QRect geometry(0, 0, scadaItemW(), scadaItemH());
    m_table->setGeometry(geometry);
    setWidget(m_table);
    setGeometry(geometry);

    // The order matters: applyColumnWidths stops at the table's column count, which is 0 until
    // buildCells has set it.
    buildCells();
    applyColumnWidths();

    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->hide();
    QHeaderView *vertical = m_table->verticalHeader();
    vertical->setCascadingSectionResizes(false);
    vertical->setProperty("showSortIndicator", false);
    vertical->setStretchLastSection(true);
    // The rows share the height of the table evenly, so no row heights are set.
    vertical->setSectionResizeMode(QHeaderView::Stretch);
    vertical->hide();
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    updateStyles();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TableItem::buildCells()
{
    // Data without rows becomes a 3 by 3 grid of default cells. It is written into the load data
    // itself, so whoever else reads m_data sees these rows too.
    if (m_data->rows.isEmpty()) {
        for (int r = 0; r < 3; ++r)
            m_data->rows.append(QList<TableCellData>{TableCellData(), TableCellData(), TableCellData()});
    }
    // The first row alone fixes the number of columns.
    const int columns = m_data->rows.first().size();
    const int rows = m_data->rows.size();
    m_table->setColumnCount(columns);
    m_table->setRowCount(rows);
    for (int c = 0; c < columns; ++c)
        m_table->setHorizontalHeaderItem(c, new Cell(this));
    for (int r = 0; r < rows; ++r)
        m_table->setVerticalHeaderItem(r, new Cell(this));
    for (int r = 0; r < rows; ++r) {
        const QList<TableCellData> &row = m_data->rows.at(r);
        for (int c = 0; c < columns; ++c) {
            // A row shorter than the first gets default cells; surplus cells are ignored.
            const TableCellData cell = c < row.size() ? row.at(c) : TableCellData();
            auto *item = new Cell(this);
            // The table owns the item from here on. Inserting it first also gives the cell its row
            // and column before its text is set.
            m_table->setItem(r, c, item);
            setTableWidgetItemProperties(item, cell);
            // A span below 1 counts as 1: rowSpan 0 with columnSpan 2 becomes 1 by 2. Cells
            // covered by a span still get items of their own, so they also appear in the copied
            // text.
            if (cell.rowSpan != 1 || cell.columnSpan != 1)
                m_table->setSpan(r, c, qMax(1, cell.rowSpan), qMax(1, cell.columnSpan));
        }
    }
}

void TableItem::applyColumnWidths()
{
    // Widths are stored as shares of TableWidth: 0.25 of 400 asks for 100 pixels. Surplus shares
    // are ignored, and columns without one keep their default width.
    for (int c = 0; c < m_data->columnWidths.size() && c < m_table->columnCount(); ++c)
        m_table->setColumnWidth(c, NumberRange::toInt(m_data->TableWidth * m_data->columnWidths.at(c), 0,
                                                      int(NumberRange::Bounds::Extent)));
}

QRectF TableItem::boundingRect() const
{
    return QRectF(0, 0, scadaItemW(), scadaItemH());
}

void TableItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // The table is painted first so that the stale look lies on top of it.
    QGraphicsProxyWidget::paint(painter, option, widget);
    if (StaleLook::active())
        StaleLook::paintOver(painter, boundingRect());
}

void TableItem::scadaobj_update()
{
    readTagValues();
}

void TableItem::readTagValues()
{
    const int rows = m_table->rowCount();
    const int columns = m_table->columnCount();
    // A new size empties the memory, so every cell that shows some text counts as changed in this
    // pass.
    if (m_shown.size() != rows * columns)
        m_shown = QVector<QString>(rows * columns);
    QRegion changed;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QTableWidgetItem *item = m_table->item(r, c);
            if (!item)
                continue;
            // The text is stored as an int, so text that is no number becomes 0. Cell::setData
            // sends no notification for this role; otherwise this write alone would make the table
            // repaint.
            item->setData(Cell::ValueRole, getItemTextWithTagValues(r, c, Qt::DisplayRole));
            // The proxy renders whatever the table repaints: a pass that
            // changes no cell must repaint nothing, a changed cell only itself.
            const QString shown = item->data(Qt::DisplayRole).toString();
            // Row by row index: with 3 columns, row 2 and column 1 use entry 7.
            QString &last = m_shown[r * columns + c];
            if (shown != last) {
                last = shown;
                changed += m_table->visualItemRect(item);
            }
        }
    }
    // Repainted at once rather than updated: the proxy hands the table's
    // repaint to the page now, so the cells are painted with the rest of the
    // pass instead of in a paint of their own an event-loop turn later.
    if (!changed.isEmpty())
        m_table->viewport()->repaint(changed);
}

int TableItem::rowCount() const
{
    return m_table->rowCount();
}

int TableItem::columnCount() const
{
    return m_table->columnCount();
}

QString TableItem::getItemText(int row, int column, int role) const
{
    // Negative positions, positions beyond the table and positions without an item all give a null
    // string.
    if (row < 0 || column < 0)
        return QString();
    const QTableWidgetItem *item = m_table->item(row, column);
    if (!item)
        return QString();
    return getResultString(item->data(role).toString());
}

QString TableItem::getItemTextWithTagValues(int row, int column, int role) const
{
    return getResultString(getItemText(row, column, role));
}

QString TableItem::calculatedCellData(const QString &text, int row, int column)
{
    if (text.startsWith(QLatin1String("/=")))
        return text.mid(1);
    // The given text only decides the escape above; the calculator gets the position and not the
    // text.
    return Calculator::calculator()->calculate(this, row, column);
}

QString TableItem::getResultString(const QString &text)
{
    return TagText::getResultString(text);
}

QString TableItem::getTagValueString(int tagId)
{
    return TagText::getTagValueString(tagId);
}

void TableItem::setTableWidgetItemProperties(QTableWidgetItem *item, const TableCellData &cell)
{
    // Cell::setData turns the display role into the edit role, so this stores the raw text,
    // formula included.
    item->setData(Qt::DisplayRole, cell.text);
    item->setData(Qt::ForegroundRole, cell.textColor);
    item->setData(Qt::FontRole, cell.font);
    item->setData(Qt::TextAlignmentRole, int(cell.alignment));
}

QString TableItem::tableStyle() const
{
    const QString inner =
        m_data->StyleSheet.isEmpty()
            ? QStringLiteral("alternate-background-color: #F8F8F8;background-color: #FFFFFF;")
            : m_data->StyleSheet;
    // The project's style holds bare declarations without a selector; they are placed inside the
    // QTableView block here.
    return QStringLiteral("QTableView{%1}QTableView::item { border-left: 1px solid #E4E4E4; border-top:  1px "
                          "solid #E4E4E4; }")
        .arg(inner);
}

void TableItem::updateStyles()
{
    m_table->setStyleSheet(tableStyle());
}

void TableItem::setData(int key, const QVariant &value)
{
    // QGraphicsItem::setData is not virtual, so a call through a QGraphicsItem pointer bypasses
    // this method and leaves the group id as it was.
    QGraphicsItem::setData(key, value);
    if (key == 0)
        setScadaItemGroupID(value.toULongLong());
}

void TableItem::drawMask(QPainter *painter)
{
    painter->fillRect(boundingRect(), QColor(50, 50, 50, 32));
}

QString TableItem::tableDataText() const
{
    QString text;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        for (int c = 0; c < m_table->columnCount(); ++c) {
            const QTableWidgetItem *item = m_table->item(r, c);
            // A position without an item still adds its tab, which keeps the later columns
            // aligned. Reading the display role calculates formulas afresh.
            text += (item ? item->data(Qt::DisplayRole).toString() : QString()) + QLatin1Char('\t');
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString TableItem::exportFilePath()
{
    const QString folder = QDir::homePath() + QDir::separator() + QStringLiteral("DataExport");
    QDir().mkpath(folder);
    return folder + QDir::separator() +
           QStringLiteral("tabledata_%1.xlsx").arg(QDateTime::currentMSecsSinceEpoch());
}

void TableItem::onCopyTableDataAction()
{
    QApplication::clipboard()->setText(tableDataText());
    NestedLoop::message(this, QMessageBox::Information, nullptr, QString(),
                        tr("Table data copied into clipboard..."));
}

bool TableItem::exportTableData(const QString &fileName) const
{
    return ModelExporter::exportModelTo(ModelExporter::Xlsx, m_table->model(), fileName);
}

void TableItem::onExportTableDataAction()
{
    // Asked for once, because the name holds the current time: a second call could name another
    // file in the message than the one written.
    const QString path = exportFilePath();
    if (exportTableData(path)) {
        NestedLoop::message(this, QMessageBox::Information, nullptr, QString(),
                            tr("The document has been saved into %1").arg(QDir::toNativeSeparators(path)));
    } else {
        NestedLoop::message(this, QMessageBox::Warning, nullptr, QString(),
                            tr("The table could not be saved into %1").arg(QDir::toNativeSeparators(path)));
    }
}

void TableItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    // A click on an unselected table makes it the sole selection; on a selected one, a selection
    // of several items is kept.
    if (!isSelected()) {
        if (scene())
            scene()->clearSelection();
        setSelected(true);
    }
    NestedLoop::exec(this, m_menu, event->screenPos());
}

void TableItem::encodePosition(QString &name, int column)
{
    name.clear();
    int n = column;
    // Letters count without a zero digit, hence the -1: column 25 is "Z"; 26 gives "A", then n =
    // 26 / 26 - 1 = 0 gives another "A", so "AA". The column must not be negative.
    do {
        name.prepend(QChar('A' + n % 26));
        n = n / 26 - 1;
    } while (n >= 0);
}

void TableItem::encodePosition(QString &name, int row, int column)
{
    encodePosition(name, column);
    // Rows are named from 1: row 2, column 27 is "AB3".
    name += QString::number(row + 1);
}

void TableItem::encodeRange(QString &name, const QTableWidgetSelectionRange &range)
{
    QString second;
    encodePosition(name, range.topRow(), range.leftColumn());
    encodePosition(second, range.bottomRow(), range.rightColumn());
    name += QLatin1Char(':') + second;
}

bool TableItem::decodePosition(const QString &name, int &row, int &column)
{
    // The whole name must match, so row 0, leading zeros and trailing characters are refused. The
    // outputs are written only on success.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Z]+[1-9][0-9]*\\z"));
    const QString upper = name.toUpper();
    if (!pattern.match(upper).hasMatch())
        return false;
    int digits = 0;
    // Needs no length check: the pattern guarantees a digit after the letters.
    while (upper.at(digits).isLetter())
        ++digits;
    // Names too long for an int do not decode.
    qint64 col = 0;
    for (int i = 0; i < digits; ++i) {
        // "A" counts as 1, so "AB" is 1 * 26 + 2 = 28, and column 27 after the -1 below. Checking
        // at each letter keeps the 64-bit product from overflowing.
        col = col * 26 + (upper.at(i).unicode() - 64);
        if (col > std::numeric_limits<int>::max())
            return false;
    }
    bool ok = false;
    const int number = upper.mid(digits).toInt(&ok);
    if (!ok)
        return false;
    column = int(col - 1);
    row = number - 1;
    return true;
}

bool TableItem::decodeRange(const QString &text, QTableWidgetSelectionRange &range)
{
    const QString upper = text.toUpper();
    const int colon = upper.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!decodePosition(upper.left(colon), r1, c1) || !decodePosition(upper.mid(colon + 1), r2, c2))
        return false;
    // The corners may come in either order: "B3:A1" gives rows 0 to 2 and columns 0 to 1.
    range = QTableWidgetSelectionRange(qMin(r1, r2), qMin(c1, c2), qMax(r1, r2), qMax(c1, c2));
    return true;
}
