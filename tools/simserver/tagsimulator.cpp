/*
 * Works out what a simulated tag shows at a given moment and takes writes to it. setTags fills the
 * table and applySimulation then adds signals and behaviours, so they have to run in that order. A
 * poll goes through stateFor, which checks rights and behaviour, to valueAt, which prefers a write
 * still in force over the tag's signal. Holds freeze only the signal and are kept in server time,
 * while writes are stored in machine time.
 */
#include "tagsimulator.h"

#include "QorvexApi/user/tagvaluecodec.h"

#include <QJsonValue>

#include <cstring>
#include <limits>

namespace simserver {

SimTag SimTag::fromDefinition(const pEtiketDef_t &definition)
{
    SimTag tag;
    tag.id = definition.Id;
    tag.name = definition.Name;
    tag.typeCode = definition.VariableType;
    tag.readRight1 = definition.ReadRight1;
    tag.readRight2 = definition.ReadRight2;
    tag.writeRight1 = definition.WriteRight1;
    tag.writeRight2 = definition.WriteRight2;
    return tag;
}

void TagSimulator::setTags(const QList<SimTag> &tags)
{
    mTags.clear();
    mOrder.clear();
    mOverrides.clear();
    for (const SimTag &tag : tags) {
        if (tag.id < 0 || tag.id > MaxTagId) {
            continue; // the client has no slot for it
        }
        // A repeated id keeps its first place in the order, while its later definition replaces
        // the earlier one.
        if (!mTags.contains(tag.id)) {
            mOrder.append(tag.id);
        }
        mTags.insert(tag.id, tag);
    }
}

bool TagSimulator::applySimulation(const QJsonObject &simulation, QString *error)
{
    const QJsonObject tags = simulation.value(QStringLiteral("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok);
        if (!ok || !mTags.contains(id)) {
            *error = QStringLiteral("simulation names tag \"%1\", which is not defined").arg(it.key());
            return false;
        }
        const QJsonObject entry = it.value().toObject();
        // Settings go straight into the table, so when a later entry fails, those before it stay
        // applied.
        SimTag &tag = mTags[id];
        const QString behaviour = entry.value(QStringLiteral("behaviour")).toString(QStringLiteral("normal"));
        if (behaviour == QLatin1String("normal")) {
            tag.behaviour = SimTag::Normal;
        } else if (behaviour == QLatin1String("linkLost")) {
            tag.behaviour = SimTag::LinkLost;
        } else if (behaviour == QLatin1String("unanswered")) {
            tag.behaviour = SimTag::Unanswered;
        } else {
            *error = QStringLiteral("tag %1: unknown behaviour \"%2\"").arg(id).arg(behaviour);
            return false;
        }
        QString functionError;
        if (!SignalFunction::fromJson(entry, &tag.function, &functionError)) {
            *error = QStringLiteral("tag %1: %2").arg(id).arg(functionError);
            return false;
        }
    }
    return true;
}

const SimTag *TagSimulator::tag(int id) const
{
    auto it = mTags.constFind(id);
    return it == mTags.constEnd() ? nullptr : &it.value();
}

QList<int> TagSimulator::tagIds() const
{
    return mOrder;
}

double TagSimulator::valueAt(int id, qint64 timeMs) const
{
    const SimTag *t = tag(id);
    if (!t) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    auto o = mOverrides.constFind(id);
    // Converts to the clock that write() stores sinceMs in. A write at server time 10000 with
    // offset 4000 is kept as 6000; if the offset becomes 9000, server time 15000 still maps to
    // 6000.
    const qint64 machineMs = timeMs - mClockOffsetMs;
    // Times before the write show the signal, and the end is exclusive: with sinceMs 6000 and 500
    // ms to stay, 6499 gives the written value and 6500 the signal again.
    if (o != mOverrides.constEnd() && machineMs >= o->sinceMs &&
        (mWriteHoldMs <= 0 || machineMs < o->sinceMs + mWriteHoldMs)) {
        return o->value;
    }
    return TagValueCodec::quantize(t->function.valueAt(signalTime(timeMs)), t->typeCode);
}

qint64 TagSimulator::signalTime(qint64 timeMs) const
{
    // With a hold of [1000, 5000), time 3000 reads the signal at 1000, but 5000 reads it at 5000:
    // on release the signal jumps to where it would have been anyway.
    for (const auto &h : mHolds) {
        if (timeMs >= h.first && (h.second < 0 || timeMs < h.second)) {
            return h.first;
        }
    }
    return timeMs;
}

void TagSimulator::hold(qint64 nowMs)
{
    // A second call must not move the start, or the frozen values would change.
    if (holding()) {
        return;
    }
    // Only the recent past is asked for again; an old hold can go.
    constexpr int keptHolds = 64;
    if (mHolds.size() >= keptHolds) {
        mHolds.removeFirst();
    }
    mHolds.append({nowMs, -1});
}

void TagSimulator::release(qint64 nowMs)
{
    // Without this test, a release with no hold running would move the end of a finished one, or
    // call last() on an empty list.
    if (holding()) {
        mHolds.last().second = nowMs;
    }
}

bool TagSimulator::stateFor(int id, const UserGrant &user, qint64 nowMs, pEtiketItem_t *out) const
{
    const SimTag *t = tag(id);
    if (!t || t->behaviour == SimTag::Unanswered) {
        return false;
    }
    pEtiketItem_t item;
    item.tagId = quint32(id);
    item.typeCode = quint32(t->typeCode);
    item.time = quint32(nowMs / 1000); // always now: a stale time reads as a connection fault
    // Rights come before the link state, so a user without read rights gets -1 even when the
    // device is lost.
    if (!user.allows(t->readRight1, t->readRight2)) {
        item.status = -1;
    } else if (t->behaviour == SimTag::LinkLost) {
        item.typeCode = quint32(-1);
        item.status = 0;
    } else {
        item.status = 0;
        const QByteArray raw = TagValueCodec::encodeNumber(valueAt(id, nowMs), t->typeCode);
        // encodeNumber has to return at least RawValueSize bytes, as the copy does not look at the
        // array's length.
        std::memcpy(item.rawValue, raw.constData(), pEtiketItem_t::RawValueSize);
    }
    *out = item;
    return true;
}

TagSimulator::WriteResult TagSimulator::write(int id, const QByteArray &raw, const UserGrant &user,
                                              qint64 nowMs)
{
    const SimTag *t = tag(id);
    if (!t) {
        return UnknownTag;
    }
    if (!user.mayWrite() || !user.allows(t->writeRight1, t->writeRight2) ||
        !user.allows(t->readRight1, t->readRight2)) {
        return NotAllowed;
    }
    if (t->behaviour != SimTag::Normal) {
        return DeviceLost;
    }
    // Each tag has one override, so a new write also removes the earlier one from what valueAt
    // gives for past times.
    mOverrides.insert(id, Override{TagValueCodec::decodeNumber(raw, t->typeCode), nowMs - mClockOffsetMs});
    return Written;
}

} // namespace simserver
