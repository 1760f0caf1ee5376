/*
 * Builds the demo plant as a heap-allocated tree of channels, tags and alarms, and separately the
 * JSON that tells the simulated server what value each tag shows. The tag table drives the tree:
 * definitions() turns each row into a tag record and then adds the alarms, which refer to tags by
 * id. variantDefinitions() starts from a fresh tree of the same kind and edits it in place.
 * simulation() shares nothing with the tree but the tag ids, so a tag added to the table also
 * needs an entry there if it is to have a signal.
 */
#include "demodefinitions.h"

#include "projectfiles/tagdatabase/filedatatree.h"

#include <QJsonArray>

namespace DemoDefinitions {

namespace {

// One row of the tag table, holding what differs from tag to tag; definitions() fills in the other
// settings. The rows are plain aggregates, so a new field here must be added at the same place in
// each row.
struct TagEntry
{
    int id;
    const char *name;
    // Copied without a check: Orphan uses -1 and NoSuchChannel uses 99, and neither is the id of a
    // channel in the tree.
    int channel;
    int typeCode;
    // Size in bytes, which has to agree with the type code: code 1 (uint16) takes 2 and code 4
    // (int64) takes 8.
    int size;
    const char *unit;
    const char *description;
};

// Codes 1..15 except those of the four plant tags, then the special tags.
const TagEntry kTags[] = {
    {PumpRun, "Pump1_Run", 1, 16, 1, "", "Pump 1 running"},
    {TankLevel, "Tank1_Level", 1, 7, 8, "m", "Tank 1 level"},
    {TankTemp, "Tank1_Temp", 1, 6, 4, "degC", "Tank 1 temperature"},
    {ValvePos, "Valve1_Pos", 1, 0, 2, "%", "Valve 1 position"},
    {5, "Type01_UInt16", 2, 1, 2, "", "uint16, big-endian"},
    {6, "Type02_Int32", 2, 2, 4, "", "int32, big-endian"},
    {7, "Type03_UInt32", 2, 3, 4, "", "uint32, big-endian"},
    {8, "Type04_Int64", 2, 4, 8, "", "int64, big-endian"},
    {9, "Type05_UInt64", 2, 5, 8, "", "uint64, big-endian"},
    {10, "Type08_Int16LE", 3, 8, 2, "", "int16, little-endian"},
    {11, "Type09_UInt16LE", 3, 9, 2, "", "uint16, little-endian"},
    {12, "Type10_Int32WS", 3, 10, 4, "", "int32, words swapped"},
    {13, "Type11_UInt32WS", 3, 11, 4, "", "uint32, words swapped"},
    {14, "Type12_Int64WS", 4, 12, 8, "", "int64, words swapped"},
    {15, "Type13_UInt64WS", 4, 13, 8, "", "uint64, words swapped"},
    {16, "Type14_FloatWS", 4, 14, 4, "", "float, words swapped"},
    {17, "Type15_DoubleWS", 4, 15, 8, "", "double, words swapped"},
    {ScheduleL1, "Schedule_L1", 1, 2, 4, "", "Line 1 schedule"},
    {ScheduleL2, "Schedule_L2", 1, 2, 4, "", "Line 2 schedule"},
    {Setpoint, "Setpoint", 1, 7, 8, "m", "Tank 1 level setpoint"},
    {LockedSetpoint, "Setpoint_Locked", 1, 7, 8, "m", "Tank 1 level setpoint, locked"},
    {Secret, "Secret", 1, 7, 8, "", "Readable by admin only"},
    {LinkLost, "Link_Lost", 2, 2, 4, "", "Device link lost"},
    {Never, "Never", 2, 2, 4, "", "Never answered"},
    {Orphan, "Orphan", -1, 2, 4, "", "Tag without channel"},
    {NoSuchChannel, "NoSuchChannel", 99, 2, 4, "", "Tag of a missing channel"},
    {Edge, "Edge", 1, 1, 2, "", "The last tag slot"},
};

// The record is allocated here, and the caller hands it on by appending it to the tree's channel
// list.
pKanalDef_t *channel(int id, const char *name, int protocol, bool enabled, const char *station)
{
    auto *c = new pKanalDef_t;
    c->Id = id;
    c->Name = QString::fromLatin1(name);
    c->ProtokolType = protocol;
    c->Enabled = enabled;
    c->Station = QString::fromLatin1(station);
    return c;
}

// The description is derived from the name, so "Temp Low" gets "Temp Low (demo)". Level and
// comparison are narrowed to qint8 and must stay within -128..127.
pAlarmItem_t *alarm(int id, const char *name, int tag, int comparison, double limit, const char *alarmClass,
                    int level, bool ackRequired)
{
    auto *a = new pAlarmItem_t;
    a->Id = id;
    a->alarm_name = QString::fromLatin1(name);
    a->alarm_desc = QStringLiteral("%1 (demo)").arg(a->alarm_name);
    a->alarm_class = QString::fromLatin1(alarmClass);
    a->enabled = 1;
    a->ackrequired = ackRequired ? 1 : 0;
    a->tagID = tag;
    a->alarm_level = static_cast<qint8>(level);
    a->comp_type = static_cast<qint8>(comparison);
    a->limitVal = limit;
    return a;
}

QJsonObject signal(const char *kind, double offset, double amplitude, double period)
{
    return QJsonObject{{"kind", kind}, {"offset", offset}, {"amplitude", amplitude}, {"period", period}};
}

} // namespace

FileDataTree *definitions()
{
    auto *tree = new FileDataTree;
    tree->channels.append(channel(1, "PLC1", 0, true, "North"));
    tree->channels.append(channel(2, "RTU2", 5, false, "South"));
    tree->channels.append(channel(3, "Calc", 12, true, "North"));
    tree->channels.append(channel(4, "Gateway", 3, true, "East"));
    // A channel named like the pseudo-channel: the reader drops it.
    tree->channels.append(channel(5, "None", 0, true, " "));

    // The id decides the few settings that are not in the table: rights, log filter and equipment.
    for (const TagEntry &entry : kTags) {
        auto *t = new pEtiketDef_t;
        t->Id = entry.id;
        t->Name = QString::fromLatin1(entry.name);
        t->Kanal_Id = entry.channel;
        t->VariableType = entry.typeCode;
        t->VariableSize = quint32(entry.size);
        t->LoggingFreq = 1;
        t->IsLogging = 1;
        t->UnitName = QString::fromLatin1(entry.unit);
        t->Description = QString::fromLatin1(entry.description);
        // ReadRight1 is set for Secret alone; the other tags keep the default of the record.
        t->WriteRight1 = entry.id == LockedSetpoint ? LockedWriteRight : WriteRight;
        if (entry.id == Secret) {
            t->ReadRight1 = SecretRight;
        }
        // Tank1_Level is the one tag with a log filter, type 1 with reference value 0.5. The
        // others get type 0 and NaN, which cannot be mistaken for a real reference value.
        t->LogFilterOptions.filtertype = entry.id == TankLevel ? 1 : 0;
        t->LogFilterOptions.refval1 = entry.id == TankLevel ? 0.5 : qQNaN();
        // Relies on the plant tags having the lowest ids: 1 to 4 belong to the tank farm, and from
        // 5 on the equipment stays empty.
        t->Equipment = entry.id <= ValvePos ? QStringLiteral("Tank farm") : QString();
        tree->tags.append(t);
    }

    auto *high = alarm(1, "Tank1 High", TankLevel, 0, 80, "Process", 2, true);
    high->subscribers = {1, 2};
    tree->alarms.append(high);
    tree->alarms.append(alarm(2, "Pump1 Fault", PumpRun, 2, 0, "Equipment", 3, true));
    tree->alarms.append(alarm(3, "Temp Low", TankTemp, 1, 16, "", 1, false));
    return tree;
}

FileDataTree *variantDefinitions()
{
    FileDataTree *tree = definitions();
    // Walks backwards because removeAt() shifts the later entries down; the indexes still to be
    // visited stay valid.
    for (int i = tree->tags.size() - 1; i >= 0; --i) {
        pEtiketDef_t *t = tree->tags[i];
        if (t->Id == TankTemp) {
            // The list holds plain pointers, so removing the entry would not free the record.
            delete t;
            tree->tags.removeAt(i);
        } else if (t->Id == ValvePos) {
            t->Name = QStringLiteral("Valve1_Opening");
        }
    }
    for (int i = tree->alarms.size() - 1; i >= 0; --i) {
        pAlarmItem_t *a = tree->alarms[i];
        // An alarm on the removed tag has to go with it, or it would name a tag id that the tree
        // no longer has. This takes out alarm 3, "Temp Low".
        if (a->tagID == TankTemp) {
            delete a;
            tree->alarms.removeAt(i);
        } else if (a->Id == 2) {
            a->alarm_name = QStringLiteral("Pump1 Trip");
        }
    }
    // Takes the new id 4 and not the freed 3, so the new alarm is not mistaken for the removed one
    // under a changed name.
    tree->alarms.append(alarm(4, "Valve1 Wide Open", ValvePos, 0, 90, "Process", 1, true));
    return tree;
}

// Offsets suit the tag's type. Tag 7 counts from 4000000000, above the signed 32-bit limit of
// 2147483647 but within uint32. Tag 13 starts at 70000, which is 1 * 65536 + 4464, so both of its
// words are non-zero and differ, and a wrong word order shows. The Edge counter has modulo 65536,
// the number of values a uint16 can take.
QJsonObject simulation()
{
    // No period divides the server's one-minute log step: a history logged at one phase
    // of its signal would read as a flat line while the live value moves.
    QJsonObject tags;
    // Keys are the ids as decimal text, such as "63999". A second call with the same id would
    // replace the first entry.
    auto set = [&tags](int id, const QJsonObject &entry) {
        tags.insert(QString::number(id), entry);
    };

    // The pump needs a duty value that signal() has no parameter for, so the object is completed
    // here before it is stored.
    QJsonObject pump = signal("square", 0, 1, 50);
    pump.insert("duty", 0.75);
    set(PumpRun, pump);
    set(TankLevel, signal("sine", 50, 40, 130));
    set(TankTemp, signal("sine", 22, 8, 300));
    set(ValvePos, signal("ramp", 0, 100, 70));
    set(5, signal("ramp", 0, 65535, 600));
    set(6, signal("sine", -1000, 5000, 90));
    set(7, QJsonObject{{"kind", "counter"}, {"offset", 4000000000.0}, {"period", 1}, {"step", 1}});
    set(8, QJsonObject{{"kind", "counter"}, {"offset", -5000000000000.0}, {"period", 1}, {"step", 3}});
    set(9, QJsonObject{{"kind", "constant"}, {"offset", 1234567890123.0}});
    set(10, signal("sine", -300, 200, 45));
    set(11, signal("ramp", 0, 60000, 300));
    set(12, signal("sine", 0, 100000, 75));
    set(13, QJsonObject{{"kind", "counter"}, {"offset", 70000}, {"period", 2}, {"step", 7}});
    set(14, QJsonObject{{"kind", "constant"}, {"offset", -9876543210.0}});
    set(15, signal("ramp", 1000000, 1000, 35));
    set(16, signal("sine", 1.5, 1, 23));
    set(17, signal("sine", -2.25, 10, 50));
    set(ScheduleL1, QJsonObject{{"kind", "constant"}, {"offset", 0x0800}});
    set(ScheduleL2, QJsonObject{{"kind", "constant"}, {"offset", 0x1600}});
    set(Setpoint, QJsonObject{{"kind", "constant"}, {"offset", 75}});
    set(LockedSetpoint, QJsonObject{{"kind", "constant"}, {"offset", 60}});
    set(Secret, QJsonObject{{"kind", "constant"}, {"offset", 42}});
    set(LinkLost, QJsonObject{{"behaviour", "linkLost"}});
    set(Never, QJsonObject{{"behaviour", "unanswered"}});
    set(Orphan, signal("square", 0, 1, 25));
    set(NoSuchChannel, QJsonObject{{"kind", "constant"}, {"offset", 7}});
    set(Edge, QJsonObject{{"kind", "counter"}, {"period", 1}, {"modulo", 65536}});
    return QJsonObject{{"tags", tags}};
}

} // namespace DemoDefinitions
