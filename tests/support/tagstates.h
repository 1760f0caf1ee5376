#pragma once

#include "QorvexApi/user/messages.h"
#include "core/comm.h"

#include <QDateTime>
#include <QList>
#include <QVariant>

namespace tvtest {

// Hands the protocol client one tag-state frame, as the server answers a
// poll: every tag a double at the value.
inline void answerTags(Comm *comm, const QList<int> &tags, double value)
{
    QList<pEtiketItem_t> items;
    for (int tag : tags) {
        pEtiketItem_t item{};
        item.tagId = quint32(tag);
        item.typeCode = 7;
        item.time = quint32(QDateTime::currentSecsSinceEpoch());
        QVariant v(value);
        Comm::writeToBuffer(&v, 7, item.rawValue);
        items.append(item);
    }
    vorn::ruvo::user::TagStateMessage m;
    m.setTagData(items);
    vorn::ruvo::msg::Message received;
    received.setBuffer(m.getBuffer(), m.getBufferSize());
    comm->onMessageReceived(received);
}

} // namespace tvtest
