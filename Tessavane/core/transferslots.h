#pragma once

#include "binarydata.h"

#include <QString>

// A pending trend answer; its requester polls it and removes it when complete.
struct TrendReceiveSlot
{
    qint64 transactionNo = 0;
    BinaryData data;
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
