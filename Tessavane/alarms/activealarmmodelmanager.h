#pragma once

#include "activealarmchange.h"
#include "activealarmcolumns.h"
#include "activealarmtable.h"

#include "QorvexApi/slicing/workslicer.h"
#include "QorvexApi/user/alarmlog.h"
#include "QorvexApi/user/alarmlogframe.h"

#include <QColor>
#include <QList>
#include <QObject>

#include <functional>

class ActiveAlarmModelRunner;
class ActiveAlarmTable;
class QThread;
class TagChannelItemModel;

// Keeps the one live table of active alarms that every alarm view shares.
// Lists go to the comparison worker on its own thread; the worker's findings
// come back as one queued signal per list and are applied here, row by row, so
// views keep their selection, sorting and scroll position.
class ActiveAlarmModelManager : public QObject
{
    Q_OBJECT
public:
    explicit ActiveAlarmModelManager(QObject *parent = nullptr);
    ~ActiveAlarmModelManager() override;

    void setTchModel(TagChannelItemModel *model) { m_tchModel = model; }
    ActiveAlarmTable *getActiveAlarmsModel() const { return m_table; }
    ActiveAlarmModelRunner *runner() const { return m_runner; }

    // Ends the worker's thread (at program end; nothing else stops it).
    void stopWorker();

    void initModel();
    void resetData();
    // Returns at once; while the worker is busy a newer list replaces one still waiting.
    void updateActiveAlarmsModel(const QList<AlarmLog> &alarms);
    void updateActiveAlarmsModel(const vorn::ruvo::user::AlarmLogFrame &frame);

    AlarmLog isTagAlarmed(int tagId) const;
    bool areTagsAlarmed(const QList<int> &tagIds) const;

    // Take the state as the server sent it: any number, not only the three known.
    static QString stateToString(int state);
    static QColor stateToColor(int state);
    static QStringList headerLabels();
    // Event time as shown: time1, or time2 when time1 is unset (-1 when neither is set);
    // its text is empty when neither is set.
    static qint64 eventTime(const AlarmLog &alarm) { return alarm.time1 != -1 ? alarm.time1 : alarm.time2; }
    static QString eventTimeText(const AlarmLog &alarm);

    // More changed rows than this in one list are announced as one notice spanning them,
    // so that a sorted view re-sorts once instead of moving each row.
    static constexpr int RowsAnnouncedOneByOne = 16;

    // A list's findings are applied in steps of at most this many changes, within the
    // GUI thread's turn budget; the rest follows in the next turns, so that a flood of
    // alarms leaves the window answered. A step takes fewer when its changes cost more
    // (each step is one notice to the views, so it takes as many as fit in its time);
    // the cap keeps a step short when the last one's cheap changes (rewrites of rows
    // out of sight) are followed by dear ones (rows into sorted, split views).
    static constexpr int MaxChangesPerStep = 128;
    static constexpr int StepTargetMs = 2;
    // A list of at most this many changes (an acknowledgement, say) is applied at once, in
    // less time than the clocks of a sliced step would take to read.
    static constexpr int ChangesAppliedAtOnce = 4;

    // The new rows of a list applied in steps are made in its steps and go into the table in
    // blocks, each at least MinNewRowsPerBlock rows and at least 1 / TableRowsPerNewRow of the
    // rows the table holds, the last with the list's end. A block costs every view a pass
    // over all its rows whatever its size (a tree view lays out all its rows again): so the
    // views' passes over a list's rows add up to a few times the rows of the table it leaves,
    // however many steps it takes, where a block per step would cost them a pass over the
    // whole table per step.
    static constexpr int MinNewRowsPerBlock = MaxChangesPerStep;
    static constexpr int TableRowsPerNewRow = 4;

    // A notice spanning rows costs the views every row it spans, changed or not (each is
    // filtered and its sort key read again, and in a sorted view moved out and back in,
    // which costs the whole list): changed rows scattered wider than the step's span go one
    // by one instead, within the step's time. The span starts at MinRowsSpanned and follows
    // the time its notices take, as the changes per step do, up to MaxRowsSpanned; at its
    // least a notice spans only rows that all changed.
    static constexpr int MinRowsSpanned = 64;
    static constexpr int MaxRowsSpanned = 1024;

    // What steps are timed by (thread CPU time in ms); a test sets a clock of its own.
    using StepClock = std::function<double()>;
    void setStepClock(StepClock clock) { m_stepClock = std::move(clock); }

    // True while the findings of a list are being applied: `activeAlarmListApplied()`
    // follows when they are done.
    bool isApplyingList() const { return m_applyingList; }

public slots:
    void setSoundDisabled(bool disabled);
    // Applies one list's findings: inserts as one block of rows, rewrites, removals as
    // few blocks as the rows allow. Emits `modelUpdated()` once per change applied.
    void applyChanges(const ActiveAlarmChanges &changes);

signals:
    void playAlarmSound(bool play);
    void modelUpdated();
    // The latest list has been taken over: every change found in it and before it has been
    // applied.
    void activeAlarmListApplied();

private slots:
    void onWorkerResetDone();
    void onListCompared(const ActiveAlarmChanges &changes);

private:
    // Takes the rows that leave with the list (its trailing removals) at once, once the
    // list's other findings are in.
    void removeLeavingRows();
    // Applies the next step of the list's findings; false when the list is done.
    bool applyNextStep();
    // How many new rows a list's block waits for.
    int newRowsPerBlock() const;
    enum NewRows
    {
        AppendNewRows,
        HoldNewRows // made, and left for the list's next block
    };
    void applyFindings(const ActiveAlarmChanges &changes, NewRows newRows);
    // Appends the new rows made so far as one block.
    void appendNewRows();
    void finishList(bool whole);
    // Applies the changes in list order, each shown row on its own, until the step's time
    // (from `start`) is spent; returns how many went.
    int applyWhileTimeLeft(const ActiveAlarmChanges &changes, double start);
    static int shownUpdates(const ActiveAlarmChanges &changes);
    // Rows from the first to the last shown row the changes rewrite, in table order.
    int rowsSpanned(const ActiveAlarmChanges &changes) const;
    // The row of an alarm, or false when the tag database lacks a part of it.
    bool makeRow(const AlarmLog &alarm, ActiveAlarmTable::NewRow *row) const;
    void applyUpdates(const ActiveAlarmChanges &changes);

    ActiveAlarmTable *m_table;
    ActiveAlarmModelRunner *m_runner;
    QThread *m_thread;
    TagChannelItemModel *m_tchModel = nullptr;
    bool m_soundDisabled = false;
    // Resets sent to the worker that it has not yet confirmed: findings of
    // comparisons made before them belong to the emptied table's past.
    int m_pendingResets = 0;
    bool m_applyingList = false;
    ActiveAlarmChanges m_listChanges; // the findings of the list being applied
    int m_listApplied = 0;            // how many of them are applied
    int m_leavingFrom = 0;            // where its trailing removals start
    int m_stepChanges = 32;           // changes the next step takes
    int m_stepSpan = MinRowsSpanned;  // rows a notice of the next step may span
    vorn::core::WorkSlicer *m_slicer;
    StepClock m_stepClock;
    quint64 m_resets = 0;     // resets asked for so far
    quint64 m_listResets = 0; // ... when the list's findings came
};
