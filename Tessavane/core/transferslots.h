#pragma once

#include "binarydata.h"

#include <QString>

// A pending trend answer; its requester polls it and removes it when complete
// or refused.
struct TrendReceiveSlot
{
    qint64 transactionNo = 0;
    BinaryData data;
    // Why the answer was refused (too large, broken parts); empty while it is
    // awaited or once it is complete. A refused answer takes no more parts.
    QString refusal;
    // Why the answer is late (not there within the wait), until its requester is told;
    // a late answer still takes its parts.
    QString lateNotice;
};

// What became of a trend request when its requester looks for the answer.
struct TrendAnswer
{
    enum State
    {
        Waiting, // parts still to come
        Ready,   // joined: `bytes` hold the payload
        Refused, // `refusal` says why; nothing more will come
        Late,    // `refusal` says why it is late; told once, the answer may still come
                 // until a longer wait without a part ends it as Refused
    };
    State state = Waiting;
    QByteArray bytes;
    QString refusal;
};

// A requested file. The record stays after completion (so a package is asked
// for only once) but its bytes are dropped once the file is saved.
struct FileReceiveSlot
{
    qint64 transactionNo = 0;
    QString fileName;          // relative to the project folder, as requested
    quint64 projectSerial = 0; // the project whose pages asked for it
    BinaryData data;
};
