#ifndef SIMSERVER_TAGSIMULATOR_H
#define SIMSERVER_TAGSIMULATOR_H

#include "signalfunction.h"
#include "userstore.h"

#include "QorvexApi/user/petiketitem.h"
#include "projectfiles/tagdatabase/petiketdef.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace simserver {

// One simulated tag: what the definitions file says about it, plus how it behaves.
struct SimTag
{
    // How the tag answers a poll.
    enum Behaviour
    {
        Normal,     // its value, status 0
        LinkLost,   // type word -1: the device behind it is unreachable
        Unanswered, // left out of every answer
    };

    int id = -1;
    QString name;
    int typeCode = 7;
    qint64 readRight1 = 0;
    qint64 readRight2 = 0;
    qint64 writeRight1 = 0;
    qint64 writeRight2 = 0;
    Behaviour behaviour = Normal;
    SignalFunction function;

    // The tag as the definitions file describes it, behaving normally.
    static SimTag fromDefinition(const pEtiketDef_t &definition);
};

// The tag table of the simulated plant: each tag follows its function of time until a
// write overrides it. Values are the same for every session at the same moment.
class TagSimulator
{
public:
    enum WriteResult
    {
        Written,
        UnknownTag,
        NotAllowed,
        DeviceLost
    };

    static constexpr int MaxTagId = 63999;

    void setTags(const QList<SimTag> &tags);
    // Applies a simulation section {"tags": {"<id>": {signal..., "behaviour": ...}}} to the
    // tags already set; ids that are not defined are refused.
    bool applySimulation(const QJsonObject &simulation, QString *error);
    // A written value stays for this long (0: until the next write).
    void setWriteHoldMs(qint64 ms) { mWriteHoldMs = ms; }
    // How far the server's clock, in which times are given, is off the machine's. Writes
    // are kept on the machine's clock, so a jump of the server's clock keeps them.
    void setClockOffsetMs(qint64 ms) { mClockOffsetMs = ms; }

    bool contains(int id) const { return mTags.contains(id); }
    const SimTag *tag(int id) const;
    QList<int> tagIds() const;

    // The value at `timeMs`, quantised to the tag's kind (NaN for an unknown id).
    double valueAt(int id, qint64 timeMs) const;

    // The state answered to `user` at `nowMs`; false when the id is to be left out of
    // the answer (undefined or never answered).
    bool stateFor(int id, const UserGrant &user, qint64 nowMs, pEtiketItem_t *out) const;

    WriteResult write(int id, const QByteArray &raw, const UserGrant &user, qint64 nowMs);

    // The plant holds still from `nowMs` until released: every tag keeps the
    // value it had then (writes still take), in live answers and in history.
    void hold(qint64 nowMs);
    void release(qint64 nowMs);
    bool holding() const { return !mHolds.isEmpty() && mHolds.last().second < 0; }

private:
    // The moment whose signal value a tag shows at `timeMs`: the start of the
    // hold it falls in, or itself.
    qint64 signalTime(qint64 timeMs) const;

    struct Override
    {
        double value = 0;
        qint64 sinceMs = 0; // the machine's clock
    };

    QHash<int, SimTag> mTags;
    QList<int> mOrder;
    QHash<int, Override> mOverrides;
    qint64 mWriteHoldMs = 0;
    qint64 mClockOffsetMs = 0;
    QList<QPair<qint64, qint64>> mHolds; // [from, to), to -1 while it lasts
};

} // namespace simserver

#endif // SIMSERVER_TAGSIMULATOR_H
