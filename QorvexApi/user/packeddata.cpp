/*
 * Packs with qCompress and unpacks under a size limit, turning a refusal into a log line and an
 * empty array.
 */
#include "QorvexApi/user/packeddata.h"

#include <QDebug>

namespace vorn::ruvo::user {

QByteArray packTransferData(const QByteArray &data)
{
    return qCompress(data, 1);
}

QByteArray unpackTransferData(const QByteArray &packed)
{
    QByteArray out;
    if (!core::buffer::PackedData::unpack(packed, out, MaxUnpackedSize)) {
        qWarning() << "packed data of" << packed.size() << "bytes (announcing"
                   << core::buffer::PackedData::announcedSize(packed) << ") is corrupt or too large; refused";
        // A fresh array, so nothing left in out by the failed unpacking reaches the caller.
        return QByteArray();
    }
    return out;
}

} // namespace vorn::ruvo::user
