#include "activealarmlistdiff.h"

#include "activealarmcolumns.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

int changedColumns(const AlarmLog &next, const AlarmLog &previous)
{
    int columns = 0;
    if (next.state != previous.state)
        columns |= 1 << AAC_State;
    if (next.acknowledger != previous.acknowledger)
        columns |= 1 << AAC_Acknowledger;
    if (next.ackMessage != previous.ackMessage)
        columns |= 1 << AAC_AckMessage;
    if (next.time2 != previous.time2 || next.time1 != previous.time1)
        columns |= 1 << AAC_EventTime;
    return columns;
}

// How many bytes before both ends are equal, at most `length`.
int commonSuffix(const char *aEnd, const char *bEnd, int length)
{
    int at = 0;
    for (int block : {4096, 64}) {
        while (at + block <= length && std::memcmp(aEnd - at - block, bEnd - at - block, size_t(block)) == 0)
            at += block;
    }
    while (at < length && aEnd[-at - 1] == bEnd[-at - 1])
        ++at;
    return at;
}

bool triggered(int state)
{
    return state == AlarmTriggered;
}

// Hands `take(offset, span)` each record the list's decoder takes, in order: as many as the count
// announces while each lies whole in the frame, until `take` returns false. Returns where the
// records handed end.
template <typename Take>
int forEachRecord(const vorn::ruvo::user::AlarmLogFrame &frame, Take take)
{
    const int announced = std::max(0, frame.announcedCount());
    int at = vorn::ruvo::user::AlarmLogFrame::FirstRecord;
    for (int i = 0; i < announced; ++i) {
        const int span = frame.recordSpan(at);
        if (span == 0 || !take(at, span))
            break;
        at += span;
    }
    return at;
}

} // namespace

void ActiveAlarmListDiff::clear()
{
    m_frame = Frame();
    m_have = false;
    m_offsets.clear();
    m_logIds.clear();
    m_duplicates = false;
    m_triggered = 0;
}

AlarmLog ActiveAlarmListDiff::oldRecord(int index) const
{
    return m_frame.record(m_offsets[size_t(index)], m_offsets[size_t(index) + 1] - m_offsets[size_t(index)]);
}

bool ActiveAlarmListDiff::anyTriggeredIn(const Frame &frame)
{
    bool found = false;
    forEachRecord(frame, [&frame, &found](int at, int) {
        found = triggered(frame.stateAt(at));
        return !found;
    });
    return found;
}

QList<AlarmLog> ActiveAlarmListDiff::entries() const
{
    QList<AlarmLog> alarms;
    QSet<int> seen;
    for (int i = 0; i < recordCount(); ++i) {
        const int logId = m_frame.logIdAt(m_offsets[size_t(i)]);
        if (seen.contains(logId))
            continue;
        seen.insert(logId);
        alarms.append(oldRecord(i));
    }
    return alarms;
}

void ActiveAlarmListDiff::compareRecords(const Frame &frame, int newOffset, int newSpan, int oldIndex,
                                         ActiveAlarmChanges *changes, int *triggeredCount) const
{
    const int oldOffset = m_offsets[size_t(oldIndex)];
    const int oldSpan = m_offsets[size_t(oldIndex) + 1] - oldOffset;
    if (newSpan == oldSpan &&
        std::memcmp(frame.bytes() + newOffset, m_frame.bytes() + oldOffset, size_t(newSpan)) == 0)
        return;
    const AlarmLog next = frame.record(newOffset, newSpan);
    const AlarmLog previous = m_frame.record(oldOffset, oldSpan);
    if (triggeredCount)
        *triggeredCount += int(triggered(next.state)) - int(triggered(previous.state));
    changes->append({ActiveAlarmChange::Update, next, changedColumns(next, previous)});
}

int ActiveAlarmListDiff::unknownBytes(const Frame &frame, const KnownLead &known)
{
    const Frame &against = known.against;
    if (against.size() == 0)
        return frame.size();
    const int lead = std::min({known.bytes, frame.size(), against.size()});
    const int end = commonSuffix(frame.bytes() + frame.size(), against.bytes() + against.size(),
                                 std::min(frame.size(), against.size()) - lead);
    return frame.size() - lead - end;
}

ActiveAlarmChanges ActiveAlarmListDiff::next(const Frame &frame, const KnownLead &known)
{
    ActiveAlarmChanges changes;
    // The bytes both lists begin with, compared once (and not at all when that was done as
    // the list was offered): the side-by-side pass below starts after them instead of
    // comparing them again.
    const int knownBytes = m_have && known.against.isSameFrame(m_frame) ? known.bytes : 0;
    const int lead = m_have ? Frame::equalLead(frame.bytes(), m_frame.bytes(),
                                               std::min(frame.size(), m_frame.size()), knownBytes)
                            : 0;
    if (m_have && frame.size() == m_frame.size() && lead == frame.size())
        return changes; // the same list again: nothing to keep anew
    if (!m_have || m_duplicates) {
        compareByLogId(frame, &changes);
        return changes;
    }

    // Side by side: old record `j` at byte `y`, new record `k` at byte `x`.
    const int announced = std::max(0, frame.announcedCount());
    const int oldCount = recordCount();
    const char *newBytes = frame.bytes();
    const char *oldBytes = m_frame.bytes();
    // The new offsets equal the kept ones until a record lies elsewhere (one before it
    // changed its length, or the lists go out of step): only from then on are they built, and
    // while the lists stay in step they are written over the kept ones from there.
    std::vector<int> &offsets = m_spare;
    int builtFrom = -1; // the first record whose offset is built, when any
    auto buildOffsetsFrom = [&](int records) {
        if (builtFrom >= 0)
            return;
        builtFrom = records;
        offsets.clear();
    };
    int triggeredCount = m_triggered;
    QVector<int> removedLogs;
    QVector<int> insertedLogs;
    int j = 0;
    int k = 0;
    int x = Frame::FirstRecord;
    int y = Frame::FirstRecord;
    while (k < announced && j < oldCount) {
        // The old records that lie wholly within the equal bytes are the new records there.
        const int equal =
            Frame::equalLead(newBytes + x, oldBytes + y, std::min(frame.size() - x, m_offsets.back() - y),
                             x == y ? lead - x : 0);
        const auto end = std::upper_bound(m_offsets.begin() + j, m_offsets.end(), y + equal);
        const int same = std::min(int(end - m_offsets.begin()) - 1 - j, announced - k);
        const int shift = x - y;
        if (shift != 0)
            buildOffsetsFrom(j);
        if (builtFrom >= 0) {
            // Copied as a block, not zero-filled first.
            const size_t filled = offsets.size();
            offsets.insert(offsets.end(), m_offsets.begin() + j, m_offsets.begin() + j + same);
            for (auto at = offsets.begin() + std::ptrdiff_t(filled); at != offsets.end(); ++at)
                *at += shift;
        }
        j += same;
        k += same;
        x = m_offsets[size_t(j)] + shift;
        y = m_offsets[size_t(j)];
        if (k >= announced || j >= oldCount)
            break;
        // The same entry with other bytes: an update. Anything else is matched by log id.
        const int span = frame.recordSpan(x);
        if (span == 0 || frame.logIdAt(x) != m_frame.logIdAt(y))
            break;
        compareRecords(frame, x, span, j, &changes, &triggeredCount);
        if (builtFrom >= 0)
            offsets.push_back(x);
        x += span;
        ++k;
        ++j;
        y = m_offsets[size_t(j)];
    }
    bool rebuilt = false; // all offsets built anew
    if (k < announced || j < oldCount) {
        // The lists go out of step: the offsets are built whole.
        buildOffsetsFrom(j);
        offsets.insert(offsets.begin(), m_offsets.begin(), m_offsets.begin() + builtFrom);
        rebuilt = true;
        if (!compareRegion(frame, j, k, x, &changes, &offsets, &triggeredCount, &removedLogs,
                           &insertedLogs)) {
            changes.clear();
            compareByLogId(frame, &changes);
            return changes;
        }
    } else {
        if (x != m_offsets[size_t(j)])
            buildOffsetsFrom(j);
        if (builtFrom >= 0)
            offsets.push_back(x);
    }
    m_frame = frame;
    if (rebuilt)
        m_offsets.swap(offsets);
    else if (builtFrom >= 0)
        std::copy(offsets.begin(), offsets.end(), m_offsets.begin() + builtFrom);
    m_triggered = triggeredCount;
    for (int logId : qAsConst(removedLogs))
        m_logIds.remove(logId);
    for (int logId : qAsConst(insertedLogs))
        m_logIds.insert(logId);
    return changes;
}

bool ActiveAlarmListDiff::compareRegion(const Frame &frame, int j, int k, int x, ActiveAlarmChanges *changes,
                                        std::vector<int> *offsets, int *triggeredCount,
                                        QVector<int> *removedLogs, QVector<int> *insertedLogs) const
{
    const int announced = std::max(0, frame.announcedCount());
    const int oldCount = recordCount();
    const int y = m_offsets[size_t(j)];
    // The lists' equal ends: where a new record starts within them at the place of an old
    // record, both lists go on alike from there.
    const int equalEnd = commonSuffix(frame.bytes() + frame.size(), m_frame.bytes() + m_frame.size(),
                                      std::min(frame.size() - x, m_frame.size() - y));
    const int shift = frame.size() - m_frame.size();
    QVector<int> newOffsets;
    QVector<int> newSpans;
    int synced = -1; // the old record at which the lists are in step again
    int at = x;
    auto takeNew = [&](int count) {
        while (count-- > 0) {
            const int span = frame.recordSpan(at);
            if (span == 0)
                return;
            newOffsets.append(at);
            newSpans.append(span);
            at += span;
        }
    };
    while (k + newOffsets.size() < announced) {
        if (at >= frame.size() - equalEnd) {
            const auto found = std::lower_bound(m_offsets.begin() + j, m_offsets.end() - 1, at - shift);
            if (found != m_offsets.end() - 1 && *found == at - shift) {
                synced = int(found - m_offsets.begin());
                break;
            }
        }
        const int before = newOffsets.size();
        takeNew(1);
        if (newOffsets.size() == before)
            break;
    }
    // From the point of step the new list repeats the old one's records for as long as
    // both have them; what either has beyond that is compared as well.
    const int regionEnd = newOffsets.size();
    int mirrored = 0;
    const int oldRegionEnd = synced >= 0 ? synced : oldCount;
    int oldTail = oldCount;
    if (synced >= 0) {
        mirrored = std::min(announced - k - regionEnd, oldCount - synced);
        oldTail = synced + mirrored;
        at = m_offsets[size_t(oldTail)] + shift;
        takeNew(announced - k - regionEnd - mirrored);
    }

    QHash<int, int> oldByLog;
    for (int i = j; i < oldRegionEnd; ++i)
        oldByLog.insert(m_frame.logIdAt(m_offsets[size_t(i)]), i);
    for (int i = oldTail; i < oldCount; ++i)
        oldByLog.insert(m_frame.logIdAt(m_offsets[size_t(i)]), i);
    QSet<int> seen;
    for (int i = 0; i < newOffsets.size(); ++i) {
        if (i == regionEnd) {
            for (int old = synced; old < oldTail; ++old)
                offsets->push_back(m_offsets[size_t(old)] + shift);
        }
        const int offset = newOffsets.at(i);
        const int logId = frame.logIdAt(offset);
        // A log id met twice in the new list, here or among its records left alone.
        if (seen.contains(logId))
            return false;
        seen.insert(logId);
        const auto old = oldByLog.find(logId);
        if (old != oldByLog.end()) {
            compareRecords(frame, offset, newSpans.at(i), old.value(), changes, triggeredCount);
            oldByLog.erase(old);
        } else if (m_logIds.contains(logId)) {
            return false;
        } else {
            const AlarmLog inserted = frame.record(offset, newSpans.at(i));
            *triggeredCount += int(triggered(inserted.state));
            changes->append({ActiveAlarmChange::Insert, inserted, 0});
            insertedLogs->append(logId);
        }
        offsets->push_back(offset);
    }
    if (regionEnd == newOffsets.size()) {
        for (int old = synced; old >= 0 && old < oldTail; ++old)
            offsets->push_back(m_offsets[size_t(old)] + shift);
    }
    offsets->push_back(at);
    auto removeLeft = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const int logId = m_frame.logIdAt(m_offsets[size_t(i)]);
            if (!oldByLog.contains(logId))
                continue;
            const AlarmLog removed = oldRecord(i);
            *triggeredCount -= int(triggered(removed.state));
            changes->append({ActiveAlarmChange::Remove, removed, 0});
            removedLogs->append(logId);
        }
    };
    removeLeft(j, oldRegionEnd);
    removeLeft(oldTail, oldCount);
    return true;
}

void ActiveAlarmListDiff::compareByLogId(const Frame &frame, ActiveAlarmChanges *changes)
{
    // Log id -> its first record in the kept list (filled from the back: the first stays).
    QHash<int, int> oldFirst;
    oldFirst.reserve(recordCount());
    for (int i = recordCount() - 1; i >= 0; --i)
        oldFirst.insert(m_frame.logIdAt(m_offsets[size_t(i)]), i);

    std::vector<int> &offsets = m_spare;
    offsets.clear();
    QSet<int> logIds;
    logIds.reserve(std::max(recordCount(), 16));
    bool duplicates = false;
    int triggeredCount = 0;
    const int end = forEachRecord(frame, [&](int at, int span) {
        offsets.push_back(at);
        triggeredCount += int(triggered(frame.stateAt(at)));
        const int logId = frame.logIdAt(at);
        if (logIds.contains(logId)) {
            duplicates = true;
        } else {
            logIds.insert(logId);
            const auto old = oldFirst.constFind(logId);
            if (old == oldFirst.constEnd())
                changes->append({ActiveAlarmChange::Insert, frame.record(at, span), 0});
            else
                compareRecords(frame, at, span, old.value(), changes, nullptr);
        }
        return true;
    });
    offsets.push_back(end);
    for (int i = 0; i < recordCount(); ++i) {
        const int logId = m_frame.logIdAt(m_offsets[size_t(i)]);
        if (oldFirst.value(logId) == i && !logIds.contains(logId))
            changes->append({ActiveAlarmChange::Remove, oldRecord(i), 0});
    }
    m_frame = frame;
    m_have = true;
    m_offsets.swap(offsets);
    m_logIds.swap(logIds);
    m_duplicates = duplicates;
    m_triggered = triggeredCount;
}
