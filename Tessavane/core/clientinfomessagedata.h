#pragma once

#include <QJsonObject>
#include <QString>

// An information message the server pushes to the client (JSON sub-id 105).
struct ClientInfoMessageData
{
    int messageId = 0;
    QString messageTitle;
    QString messageDescription;
    QString messageContent;
    QString senderUname;
    QString receiverUname;
    int infoMesTip = 1;

    // False (fields unchanged) when the text is no JSON object.
    bool fromJsonString(const QString &text);
    void fromJson(const QJsonObject &object);
};
