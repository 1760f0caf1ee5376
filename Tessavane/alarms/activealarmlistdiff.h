#pragma once

#include "activealarmchange.h"

#include "QorvexApi/user/alarmlogframe.h"

#include <QList>
#include <QSet>

#include <vector>

// How many bytes a frame begins with alike with another frame, found before (as the frame
// was offered): when the other is the kept one, they are not compared again.
struct ActiveAlarmKnownLead
{
    vorn::ruvo::user::AlarmLogFrame against;
    int bytes = 0;
};

// Compares each active-alarm list with the one before it where both lie, in the frames they
// came in, and keeps the newer. The server sends its whole list every time and keeps its
// order, so most records are where they were with the same bytes: runs of equal bytes are
// passed over as one comparison of memory, and only records whose bytes differ are decoded.
// Entries are matched by log id; a log id listed again within one list is the same entry,
// its first record counts.
class ActiveAlarmListDiff
{
public:
    using Frame = vorn::ruvo::user::AlarmLogFrame;

    using KnownLead = ActiveAlarmKnownLead;

    // The findings for the next list: inserts and updates in its order, then removals in
    // the order of the list before. The next list becomes the kept one.
    ActiveAlarmChanges next(const Frame &frame, const KnownLead &known = KnownLead());
    // Forgets the kept list: the next one is all inserts.
    void clear();
    // The bytes of `frame` a comparison with the list the lead was found against takes
    // record by record: those between the two lists' equal lead and their equal end; the
    // whole list when there is none to compare with. What a comparison costs grows with them.
    static int unknownBytes(const Frame &frame, const KnownLead &known);

    // Whether any record of a list is in the triggered state, read without comparing it.
    static bool anyTriggeredIn(const Frame &frame);
    // Whether any record of the kept list is in the triggered state.
    bool anyTriggered() const { return m_triggered > 0; }
    // The kept list's entries, one per log id, in list order.
    QList<AlarmLog> entries() const;

private:
    int recordCount() const { return m_offsets.empty() ? 0 : int(m_offsets.size()) - 1; }
    // Records taken one per log id through hashes: lists out of step, lists with a log id
    // listed twice.
    void compareByLogId(const Frame &frame, ActiveAlarmChanges *changes);
    // The lists' records from these places on, matched by log id around the records at
    // their common end; false when a log id turns up twice.
    bool compareRegion(const Frame &frame, int oldIndex, int newIndex, int newOffset,
                       ActiveAlarmChanges *changes, std::vector<int> *newOffsets, int *triggered,
                       QVector<int> *removedLogs, QVector<int> *insertedLogs) const;
    // Appends an update when the two records' bytes differ.
    void compareRecords(const Frame &frame, int newOffset, int newSpan, int oldIndex,
                        ActiveAlarmChanges *changes, int *triggered) const;
    AlarmLog oldRecord(int index) const;

    Frame m_frame;
    bool m_have = false;
    // Byte offset of each record of the kept frame, and where the last one ends.
    std::vector<int> m_offsets;
    // The next list's offsets are built here, keeping its memory, from its first record that
    // lies elsewhere than in the kept list on; the kept offsets before it stay as they are, and
    // while the lists stay in step the built ones are written over the kept ones from there.
    std::vector<int> m_spare;
    QSet<int> m_logIds;        // the kept list's log ids
    bool m_duplicates = false; // some log id is listed more than once
    int m_triggered = 0;       // records in the triggered state
};
