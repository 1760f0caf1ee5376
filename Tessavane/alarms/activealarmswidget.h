#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>
#include <QWidget>

class AlarmFilterModel;
class AlarmSortModel;
class MTreeView;
class SteadyHeader;
class QAction;
class QMenu;

namespace Ui {
class ActiveAlarmsWidget;
}

// One operator's list of the active alarms: the shared live table seen
// through a filter of its own, with a context menu to open an alarm's page,
// acknowledge it or change its acknowledge message, and a switch for the
// alarm sound.
class ActiveAlarmsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ActiveAlarmsWidget(QWidget *parent = nullptr);
    ~ActiveAlarmsWidget() override;

    QList<int> getHiddenColumns() const;
    void setHiddenColumns(const QList<int> &columns);
    void fillFilterCombobox();

    AlarmFilterModel *filterModel() const { return m_filter; }
    // What the tree view shows: the filter model's rows, sorted.
    AlarmSortModel *sortModel() const { return m_sorter; }
    MTreeView *treeView() const;
    int currentAlarmId() const { return m_currentAlarmId; }
    QAction *ackAction() const { return m_ackAction; }
    QAction *modifAckAction() const { return m_modifAckAction; }
    QAction *goStationAction() const { return m_goStationAction; }
    // Takes the row at the point (tree view's viewport coordinates) as the
    // current alarm and enables the actions its state allows; false when no
    // row is there.
    bool prepareContextMenu(const QPoint &pos);

signals:
    void backClicked();

public slots:
    void onCustomContextMenu(const QPoint &pos);
    void onAckAction();
    void onModifAckAction();
    void onGoStationAction();
    void on_lineEdit_filter_textChanged(const QString &text);
    void on_lineEdit_filter_textEdited(const QString &text);
    void on_checkBox_disableSound_clicked(bool checked);
    void on_comboBox_filterType_currentIndexChanged(const QString &text);
    void onModelSet();
    void onModelChanged();
    void on_pushButton_back_clicked();
    void on_toolButton_export_filter_period_csv_clicked();
    void on_toolButton_export_filter_period_excell_clicked();
    void on_toolButton_export_filter_period_xml_clicked();
    void on_toolButton_export_filter_period_html_clicked();

protected:
    bool event(QEvent *event) override;

private:
    void acknowledge(bool modify);
    void applyFilterText(const QString &text);
    void exportView(int format, const QString &fileFilter);

    Ui::ActiveAlarmsWidget *ui;
    AlarmFilterModel *m_filter;
    AlarmSortModel *m_sorter;
    QAction *m_ackAction;
    QAction *m_goStationAction;
    QAction *m_modifAckAction;
    QMenu *m_menu;
    int m_currentAlarmId = -1;
    QMap<int, QString> m_columnNames; // filter names by column, in column order
    QMap<int, QString> m_visibleColumnNames;
    bool m_firstTime = true;
    // A column fit is queued for the end of this event-loop pass: a storm of changes
    // fits the columns once, not once per change.
    bool m_fitQueued = false;
    // Changes of a list pushed by the server fit the columns when the whole list is in.
    bool m_fitAfterList = false;
    // The list being applied has changed the rows: told to the header once.
    bool m_listChanging = false;
    // Changes while the list is hidden fit its columns when it is shown again.
    bool m_fitOnShow = false;
    // The columns follow their contents without moving under the operator's pointer, and
    // narrow only once the changes settle.
    SteadyHeader *m_steady = nullptr;
    bool m_fitOnRelease = false;
    // Columns whose fit may come out differently since the last one; all after a change
    // of the rows in sight. The rows the last fit measured, -1 before the first, of which
    // those from `m_sightTop` on were in sight.
    QSet<int> m_dirtyColumns;
    bool m_allColumnsDirty = true;
    bool m_fitting = false;
    int m_fitTop = -1;
    int m_sightTop = -1;
    int m_fitBottom = -1;
    // The rows' widest text per column at its last fit, and the columns resized by hand
    // since: a column whose rows measure as wide as then keeps its width, its header not
    // measured again.
    QHash<int, int> m_contentWidths;
    QSet<int> m_resizedColumns;
    // The current row while rows leave around it, and its top in the viewport: where it was
    // in sight, it keeps its place there once they are gone.
    QPersistentModelIndex m_heldRow;
    int m_heldTop = 0;
    QString m_heldKey; // its text in the sort column then
    void holdCurrentRowPlace();
    void restoreCurrentRowPlace();
    QString sortKeyText(const QModelIndex &row) const;
    // The current row's neighbours, nearest first (those after it, then those before) as a
    // new layout of the rows starts: should the current row leave with it, the nearest that
    // stays becomes current, as when rows leave in a block.
    QList<QPersistentModelIndex> m_currentNeighbours;
    int m_currentRowBeforeLayout = -1;
    void holdCurrentNeighbours();
    void passOnLostCurrentRow();
    void watchColumnFit();
    void fitColumns();
    void onListApplied();
    void fitColumn(int column, bool whole);
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
