#ifndef SIMSERVER_SENDMETER_H
#define SIMSERVER_SENDMETER_H

#include <QString>
#include <QtGlobal>

namespace simserver {

// Counts what the server sends, in whole seconds of the wall clock, so that the control
// console can tell the rate of the last complete second.
class SendMeter
{
public:
    enum Kind
    {
        AlarmList, // one active-alarm list
        TagAnswer, // one answer to a tag poll
        Other,
        KindCount
    };

    // One frame of `bytes` bytes written at `nowMs`.
    void record(Kind kind, qint64 bytes, qint64 nowMs);
    // The alarms carried by an alarm list sent at `nowMs`.
    void addAlarms(int alarms, qint64 nowMs);
    // The kind of a message, by its message id.
    static Kind kindOf(int messageId);

    struct Second
    {
        qint64 frames = 0;
        qint64 bytes = 0;
        qint64 byKind[KindCount] = {};
        qint64 alarms = 0;
    };
    // The last complete second before `nowMs` (zeros when nothing was sent in it).
    Second lastSecond(qint64 nowMs) const;
    // "N frames/s, N KiB/s (N alarm lists/s carrying N alarms, N tag answers/s)".
    QString describe(qint64 nowMs) const;

private:
    void roll(qint64 second);

    qint64 mSecond = -1;
    Second mCurrent;
    Second mPrevious;
    qint64 mPreviousSecond = -1;
};

} // namespace simserver

#endif // SIMSERVER_SENDMETER_H
