#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <cstring>

// One tag state as the server reports it; also one slot of the client's tag
// value table. Plain and copyable so the table can be one flat array.
struct pEtiketItem_t
{
    static constexpr int RawValueSize = 8;

    quint32 tagId = 0;
    quint32 typeCode = 0; // read as int32: negative means the device is lost
    qint32 status = 0;
    quint32 time = 0; // seconds since 1970
    unsigned char rawValue[RawValueSize] = {};

    friend bool operator==(const pEtiketItem_t &a, const pEtiketItem_t &b)
    {
        return a.tagId == b.tagId && a.typeCode == b.typeCode && a.status == b.status && a.time == b.time &&
               std::memcmp(a.rawValue, b.rawValue, RawValueSize) == 0;
    }
    friend bool operator!=(const pEtiketItem_t &a, const pEtiketItem_t &b) { return !(a == b); }
};

Q_DECLARE_METATYPE(pEtiketItem_t)
