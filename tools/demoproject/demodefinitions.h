#ifndef DEMOPROJECT_DEMODEFINITIONS_H
#define DEMOPROJECT_DEMODEFINITIONS_H

#include <QJsonObject>

struct FileDataTree;

// The channels, tags and alarms of the demo plant, and how the simulated server drives
// each tag. Tag ids used by the pages are named here once.
namespace DemoDefinitions {

enum TagId
{
    PumpRun = 1,
    TankLevel = 2,
    TankTemp = 3,
    ValvePos = 4,
    FirstTypeTag = 5, // 5..17: one tag for each remaining type code
    LastTypeTag = 17,
    ScheduleL1 = 20,
    ScheduleL2 = 21,
    Setpoint = 30,
    LockedSetpoint = 31, // readable by all, writable by none of the demo's users but admin
    Secret = 40,
    LinkLost = 41,
    Never = 42,
    Orphan = 50, // under the "None" pseudo-channel
    NoSuchChannel = 51,
    Edge = 63999,
};

// Read right that operator (0x3) and viewer (0x1) lack.
constexpr qint64 SecretRight = 0x8;
// Write right that operator has and viewer lacks.
constexpr qint64 WriteRight = 0x2;
// Write right no demo user holds: only admin, whose role passes every right, writes with it.
constexpr qint64 LockedWriteRight = 0x10;

// A new tree the caller owns.
FileDataTree *definitions();
// The plant changed as a new project version may change it: tag Tank1_Temp and its
// alarm gone, Valve1_Pos and alarm 2 renamed, an alarm on the valve added.
FileDataTree *variantDefinitions();
// The simulation section: {"tags": {"<id>": {signal..., "behaviour": ...}}}.
QJsonObject simulation();

} // namespace DemoDefinitions

#endif // DEMOPROJECT_DEMODEFINITIONS_H
