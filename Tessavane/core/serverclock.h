#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <array>

// The server's clock as the client can know it: every message the server
// sends carries the time it was sent, by the server's clock. Tag update
// times, trend samples and alarm times are on that clock too, so whatever
// compares them with "now", or asks the server for "the last hour", takes
// now from here, not from the machine the client runs on.
//
// A stamp reaches the client late by the message's travel (and by any wait
// of the GUI thread), which makes the server look behind: of the last few
// stamps, the one that looks least behind is taken. A server clock that is
// set ahead is followed at its first stamp; one set back, once a few stamps
// in a row all lie well behind what was learnt (travel alone does not hold
// every one of them back that far).
class ServerClock
{
public:
    static constexpr int Samples = 16;
    // Stamps in a row that tell a clock set back ...
    static constexpr int StepSamples = 3;
    // ... by lying at least this far behind every earlier one.
    static constexpr qint64 StepMs = 2000;

    // The clock of the client's one connection; Comm feeds it.
    static ServerClock &instance();

    // A message sent at stampMs by the server's clock, received at localMs
    // by ours. Stamps not set (0 or less) are ignored.
    void note(qint64 stampMs, qint64 localMs);
    // Nothing learnt: a new server may keep another time.
    void reset();

    bool isKnown() const { return m_count > 0; }
    // What to add to our clock to read the server's (0 until a stamp came).
    qint64 offsetMs() const;
    qint64 nowMs(qint64 localMs) const { return localMs + offsetMs(); }
    // The server's time now, in milliseconds since 1970.
    qint64 nowMs() const;
    // The same as a local date and time: what a time picker starts from.
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
    // The same of the one connection's clock, for a time picker's clock function.
    static QDateTime currentTime() { return instance().now(); }

private:
    std::array<qint64, Samples> m_offsets{};
    int m_next = 0;
    int m_count = 0;
};
