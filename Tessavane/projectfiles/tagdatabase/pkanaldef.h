#pragma once

#include <QString>
#include <QVariantList>
#include <QtGlobal>

// One communication channel of the project. The codes and addresses describe
// the server's channel; the client carries and shows them as they are.
struct pKanalDef_t
{
    QString Name = QStringLiteral("Channel0");
    qint32 Id = -1; // tags name their channel by it; -1 is the "None" pseudo-channel
    qint32 MediaType = 0;
    qint32 SocketType = 0;
    qint32 ProtokolType = 0; // also picks the channel's icon in the tag database
    QString ServerIP = QStringLiteral("127.0.0.1");
    quint32 ServerPORT = 1080;
    quint32 ListenPORT = 1081;
    QString FilterIP = QStringLiteral("0.0.0.0");
    quint32 Comport = 11;
    quint32 Baudrate = 115200;
    quint32 Databit = 8;
    quint32 Stopbit = 1;
    qint32 Paritybit = 0;
    quint32 ResponseTimeout = 6000;
    quint32 ConnectionTimeout = 6000;
    quint32 FrameTimeout = 3000;
    qint32 GroupID = -1;
    QString Station = QStringLiteral(" ");
    bool Enabled = true;
    QString DurnamicPath;
    QString Description;
    QVariantList SpareList; // nothing fills it
};
