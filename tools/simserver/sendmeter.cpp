/*
 * Keeps counters for two seconds only: the one being filled and the one that was filled before it.
 * Recording first rolls to the second of the given time and then adds to it; reading changes
 * nothing and picks whichever of the two is wanted.
 */
#include "sendmeter.h"

#include "QorvexApi/user/activealarmsmessage.h"
#include "QorvexApi/user/tagstatemessage.h"

namespace simserver {

void SendMeter::roll(qint64 second)
{
    if (second == mSecond) {
        return;
    }
    mPrevious = mCurrent;
    mPreviousSecond = mSecond;
    mCurrent = Second();
    mSecond = second;
}

void SendMeter::record(Kind kind, qint64 bytes, qint64 nowMs)
{
    roll(nowMs / 1000);
    ++mCurrent.frames;
    mCurrent.bytes += bytes;
    ++mCurrent.byKind[kind];
}

void SendMeter::addAlarms(int alarms, qint64 nowMs)
{
    roll(nowMs / 1000);
    mCurrent.alarms += alarms;
}

SendMeter::Kind SendMeter::kindOf(int messageId)
{
    if (messageId == vorn::ruvo::user::ActiveAlarmsMessage::MessageId) {
        return AlarmList;
    }
    if (messageId == vorn::ruvo::user::TagStateMessage::MessageId) {
        return TagAnswer;
    }
    return Other;
}

SendMeter::Second SendMeter::lastSecond(qint64 nowMs) const
{
    // Either slot can match, or none, as seconds without traffic are never rolled in. After sends
    // in seconds 10 and 15, asking in second 16 finds the current slot, while asking in second 15
    // wants 14 and gets zeros.
    const qint64 wanted = nowMs / 1000 - 1;
    if (mSecond == wanted) {
        return mCurrent;
    }
    if (mPreviousSecond == wanted) {
        return mPrevious;
    }
    return Second();
}

QString SendMeter::describe(qint64 nowMs) const
{
    const Second s = lastSecond(nowMs);
    return QStringLiteral(
               "sending %1 frames/s, %2 KiB/s (%3 alarm lists/s carrying %4 alarms, %5 tag answers/s)")
        .arg(s.frames)
        .arg(QString::number(double(s.bytes) / 1024.0, 'f', 1))
        .arg(s.byKind[AlarmList])
        .arg(s.alarms)
        .arg(s.byKind[TagAnswer]);
}

} // namespace simserver
