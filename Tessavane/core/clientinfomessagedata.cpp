/*
 * Fills an information message from the JSON text the server sends.
 */
#include "clientinfomessagedata.h"
#include "QorvexApi/message/jsontext.h"

#include <QJsonDocument>

bool ClientInfoMessageData::fromJsonString(const QString &text)
{
    const QJsonDocument doc = JsonText::read(text);
    // Checked before any field is touched, so arrays and unreadable text leave the old values.
    if (!doc.isObject())
        return false;
    fromJson(doc.object());
    return true;
}

void ClientInfoMessageData::fromJson(const QJsonObject &object)
{
    // A missing key or wrong type gives 0 or an empty text, not the old value: infoMesTip becomes
    // 0, not its initial 1.
    messageId = object.value(QStringLiteral("messageId")).toInt();
    messageTitle = object.value(QStringLiteral("messageTitle")).toString();
    messageDescription = object.value(QStringLiteral("messageDescription")).toString();
    messageContent = object.value(QStringLiteral("messageContent")).toString();
    senderUname = object.value(QStringLiteral("senderUname")).toString();
    receiverUname = object.value(QStringLiteral("receiverUname")).toString();
    infoMesTip = object.value(QStringLiteral("infoMesTip")).toInt();
}
