#ifndef SIMSERVER_ALARMENGINE_H
#define SIMSERVER_ALARMENGINE_H

#include "QorvexApi/user/alarmlog.h"
#include "QorvexApi/user/palarmitem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace simserver {

// Evaluates the alarm definitions on the simulated values and keeps the active list.
// Comparison (`comp_type`): 0 value > limitVal, 1 value < limitVal, 2 value == limitVal,
// 3 value != limitVal. A raised alarm stays listed until it has both returned to normal
// and been acknowledged (or needs no acknowledgement).
class AlarmEngine
{
public:
    using ValueSource = std::function<double(int tagId)>;

    void setDefinitions(const QList<pAlarmItem_t> &definitions);
    const pAlarmItem_t *definition(int alarmId) const;

    // Re-evaluates every enabled definition; true when the active list changed.
    bool evaluate(const ValueSource &valueOf, qint64 nowMs);

    enum AckResult
    {
        Acknowledged,
        NoSuchAlarm,
        AlreadyAcknowledged
    };
    AckResult acknowledge(int alarmId, const QString &user, const QString &message, qint64 nowMs);

    // An alarm storm: up to `count` enabled alarms that are not open yet are raised at
    // once and held raised, whatever their tags do, until `calm`. Returns how many.
    int raiseStorm(int count, qint64 nowMs);
    // Ends the storm: the held alarms leave the list at once, acknowledged or not.
    // Returns how many left.
    int calm();
    int stormSize() const { return mStorm.size(); }
    // A flood: `count` new log entries at once, over the enabled definitions in turn (an
    // alarm gets several entries when `count` exceeds them), held like a storm's alarms
    // until `calm`. Returns how many.
    int raiseFlood(int count, qint64 nowMs);
    // Every held entry of a storm or flood that is still raised turns from triggered to
    // acknowledged or back. Returns how many changed.
    int churn(qint64 nowMs);

    QList<AlarmLog> activeAlarms() const { return mActive; }
    // Log ids identify a log entry for good: a restarted server goes on from the id
    // the last run would have given next.
    int nextLogId() const { return mNextLogId; }
    void continueLogIdsFrom(int next) { mNextLogId = qMax(mNextLogId, next); }
    // The highest level among the listed alarms, 0 for none.
    int alarmLevel() const;

    static bool conditionHolds(const pAlarmItem_t &definition, double value);

private:
    // A new triggered entry of a storm or flood over this definition.
    AlarmLog raisedEntry(const pAlarmItem_t &definition, qint64 nowMs);
    int indexOfAlarm(int alarmId) const;
    // Alarm id -> index of its first active entry.
    QHash<int, int> indexActive() const;

    QList<pAlarmItem_t> mDefinitions;
    QHash<int, int> mDefinitionIndex; // alarm id -> first definition with it
    QSet<int> mStorm;                 // alarm ids held raised
    QList<AlarmLog> mActive;
    int mNextLogId = 1;
};

} // namespace simserver

#endif // SIMSERVER_ALARMENGINE_H
