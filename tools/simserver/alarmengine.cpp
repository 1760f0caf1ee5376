/*
 * Keeps the list of active alarms by testing the enabled definitions against current tag values.
 * An entry opens when its condition starts to hold, gets time3 when the condition ends, and leaves
 * once it is also acknowledged or needs no acknowledgement, so time3 == -1 means still raised.
 * Storms and floods put alarm ids into mStorm, which overrides the condition in evaluate until
 * calm clears it. Nothing can be raised before setDefinitions has supplied the definitions.
 */
#include "alarmengine.h"

#include <cmath>

namespace simserver {

void AlarmEngine::setDefinitions(const QList<pAlarmItem_t> &definitions)
{
    mDefinitions = definitions;
    mDefinitionIndex.clear();
    // Runs backwards because insert replaces an earlier value: with a duplicate Id the first
    // definition is written last and wins. The index must be complete before the clean-up below,
    // which asks definition() what still exists.
    for (int i = mDefinitions.size() - 1; i >= 0; --i) {
        mDefinitionIndex.insert(mDefinitions[i].Id, i);
    }
    // Alarms whose definition is gone cannot be acknowledged any more; a storm or flood
    // over the others stays until `calm`.
    for (auto it = mStorm.begin(); it != mStorm.end();) {
        it = definition(*it) ? std::next(it) : mStorm.erase(it);
    }
    for (int i = mActive.size() - 1; i >= 0; --i) {
        if (!definition(mActive[i].alarmId)) {
            mActive.removeAt(i);
        }
    }
}

// The pointer leads into mDefinitions, so it must not be kept across a call to setDefinitions.
const pAlarmItem_t *AlarmEngine::definition(int alarmId) const
{
    const auto it = mDefinitionIndex.constFind(alarmId);
    return it == mDefinitionIndex.constEnd() ? nullptr : &mDefinitions[it.value()];
}

bool AlarmEngine::conditionHolds(const pAlarmItem_t &definition, double value)
{
    // Without this test comp_type 3 would hold for NaN, which is unequal to every number. A raised
    // alarm whose tag turns NaN therefore counts as back to normal.
    if (std::isnan(value)) {
        return false;
    }
    switch (definition.comp_type) {
    case 0:
        return value > definition.limitVal;
    case 1:
        return value < definition.limitVal;
    case 2:
        return value == definition.limitVal;
    case 3:
        return value != definition.limitVal;
    default:
        return false;
    }
}

int AlarmEngine::indexOfAlarm(int alarmId) const
{
    for (int i = 0; i < mActive.size(); ++i) {
        if (mActive[i].alarmId == alarmId) {
            return i;
        }
    }
    return -1;
}

QHash<int, int> AlarmEngine::indexActive() const
{
    QHash<int, int> index;
    index.reserve(mActive.size());
    // Backwards for the same reason as in setDefinitions: the first of several entries has to win.
    for (int i = mActive.size() - 1; i >= 0; --i) {
        index.insert(mActive[i].alarmId, i);
    }
    return index;
}

bool AlarmEngine::evaluate(const ValueSource &valueOf, qint64 nowMs)
{
    bool changed = false;
    // Looked up through one index and removed in one pass at the end: tens of thousands of
    // definitions against as many active alarms stay linear.
    QHash<int, int> active = indexActive();
    // Runs parallel to mActive. Entries are only marked during the loop, so the indexes in
    // `active` stay valid until the final pass; an append to mActive needs one here too.
    QVector<bool> gone(mActive.size(), false);
    for (const pAlarmItem_t &d : mDefinitions) {
        // An alarm that is open when its definition gets disabled stays listed as it is, since
        // nothing below sees it.
        if (!d.enabled) {
            continue;
        }
        const double value = valueOf(d.tagID);
        const bool inAlarm = mStorm.contains(d.Id) || conditionHolds(d, value);
        const int index = active.value(d.Id, -1);
        if (inAlarm) {
            const bool open = index >= 0 && mActive[index].time3 == -1;
            if (open) {
                continue;
            }
            // A new event; an idle, unacknowledged earlier one makes room for it.
            AlarmLog log;
            log.logId = mNextLogId++;
            log.alarmId = d.Id;
            log.value = value;
            log.state = AlarmTriggered;
            log.time1 = nowMs;
            if (index >= 0) {
                mActive[index] = log;
            } else {
                active.insert(d.Id, mActive.size());
                mActive.append(log);
                gone.append(false);
            }
            changed = true;
        } else if (index >= 0 && mActive[index].time3 == -1) {
            AlarmLog &log = mActive[index];
            log.time3 = nowMs;
            // An acknowledged alarm is finished here. One that still needs acknowledging turns
            // idle and waits for acknowledge, or for the next event to overwrite it.
            if (log.state == AlarmAcknowledged || d.ackrequired == 0) {
                gone[index] = true;
                // With the id dropped, a second definition of the same Id would append a fresh
                // entry instead of writing into one marked for removal.
                active.remove(d.Id);
            } else {
                log.state = AlarmIdle;
            }
            changed = true;
        }
    }
    if (gone.contains(true)) {
        QList<AlarmLog> kept;
        kept.reserve(mActive.size());
        for (int i = 0; i < mActive.size(); ++i) {
            if (!gone[i]) {
                kept.append(mActive[i]);
            }
        }
        mActive.swap(kept);
    }
    return changed;
}

AlarmEngine::AckResult AlarmEngine::acknowledge(int alarmId, const QString &user, const QString &message,
                                                qint64 nowMs)
{
    // After a flood an alarm can have several entries; this finds the first one only.
    const int index = indexOfAlarm(alarmId);
    if (index < 0) {
        return NoSuchAlarm;
    }
    AlarmLog &log = mActive[index];
    if (log.state == AlarmAcknowledged) {
        return AlreadyAcknowledged;
    }
    if (log.time3 != -1) {
        mActive.removeAt(index); // back to normal and now acknowledged: done
        return Acknowledged;
    }
    log.state = AlarmAcknowledged;
    log.time2 = nowMs;
    log.acknowledger = user;
    log.ackMessage = message;
    return Acknowledged;
}

AlarmLog AlarmEngine::raisedEntry(const pAlarmItem_t &definition, qint64 nowMs)
{
    AlarmLog log;
    log.logId = mNextLogId++;
    log.alarmId = definition.Id;
    // No tag is read for a forced alarm, so the entry shows the limit as its value.
    log.value = definition.limitVal;
    log.state = AlarmTriggered;
    log.time1 = nowMs;
    return log;
}

int AlarmEngine::raiseStorm(int count, qint64 nowMs)
{
    QSet<int> open;
    for (const AlarmLog &log : qAsConst(mActive)) {
        if (log.time3 == -1) {
            open.insert(log.alarmId);
        }
    }
    QHash<int, int> active = indexActive();
    int raised = 0;
    for (const pAlarmItem_t &d : qAsConst(mDefinitions)) {
        if (raised >= count) {
            break;
        }
        // Skipped alarms do not count towards `count`: asked for 5 with only 3 left to raise, the
        // loop runs out and 3 is returned.
        if (!d.enabled || open.contains(d.Id) || mStorm.contains(d.Id)) {
            continue;
        }
        mStorm.insert(d.Id);
        const AlarmLog log = raisedEntry(d, nowMs);
        const int index = active.value(d.Id, -1);
        if (index >= 0) {
            mActive[index] = log;
        } else {
            active.insert(d.Id, mActive.size());
            mActive.append(log);
        }
        open.insert(d.Id);
        ++raised;
    }
    return raised;
}

int AlarmEngine::raiseFlood(int count, qint64 nowMs)
{
    // These pointers lead into mDefinitions and hold because nothing below changes that list.
    QList<const pAlarmItem_t *> enabled;
    for (const pAlarmItem_t &d : qAsConst(mDefinitions)) {
        if (d.enabled) {
            enabled.append(&d);
        }
    }
    if (enabled.isEmpty()) {
        return 0;
    }
    mActive.reserve(mActive.size() + count);
    for (int n = 0; n < count; ++n) {
        // Three enabled definitions and a count of 7 give the indexes 0, 1, 2, 0, 1, 2, 0: the
        // first alarm gets three entries, the others two.
        const pAlarmItem_t &d = *enabled[n % enabled.size()];
        mStorm.insert(d.Id);
        const AlarmLog log = raisedEntry(d, nowMs);
        mActive.append(log);
    }
    return count;
}

int AlarmEngine::churn(qint64 nowMs)
{
    int changed = 0;
    for (AlarmLog &log : mActive) {
        if (log.time3 != -1 || !mStorm.contains(log.alarmId)) {
            continue;
        }
        log.state = log.state == AlarmTriggered ? AlarmAcknowledged : AlarmTriggered;
        // The time is reset together with the state, so an entry turned back to triggered carries
        // no old acknowledgement time.
        log.time2 = log.state == AlarmAcknowledged ? nowMs : -1;
        ++changed;
    }
    return changed;
}

int AlarmEngine::calm()
{
    const int before = mActive.size();
    for (int i = mActive.size() - 1; i >= 0; --i) {
        // Matches by alarm id, so entries that evaluate had opened for the same alarm before a
        // flood go too. Where the condition still holds, the next evaluate opens a new entry with
        // a new log id.
        if (mStorm.contains(mActive[i].alarmId)) {
            mActive.removeAt(i);
        }
    }
    mStorm.clear();
    return before - mActive.size();
}

int AlarmEngine::alarmLevel() const
{
    int level = 0;
    // Idle entries waiting for acknowledgement count towards the level as well.
    for (const AlarmLog &log : mActive) {
        if (const pAlarmItem_t *d = definition(log.alarmId)) {
            level = qMax(level, int(d->alarm_level));
        }
    }
    return level;
}

} // namespace simserver
