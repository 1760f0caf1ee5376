#pragma once

#include "QorvexApi/buffer/packeddata.h"

#include <QByteArray>

namespace vorn::ruvo::user {

// Transfer parts and pages travel packed in Qt's compressed form: a 4-byte
// big-endian length of the unpacked data, then a zlib stream.

// Larger announced sizes are refused as corrupt.
constexpr qint64 MaxUnpackedSize = core::buffer::PackedData::DefaultMaxSize;

// zlib level 1, as the server expects.
QByteArray packTransferData(const QByteArray &data);

// The unpacked bytes; empty for data that is not in the packed form, is
// corrupt, or announces more than MaxUnpackedSize. Inflation is bounded by
// the announced size, so a lying size cannot make it allocate more.
QByteArray unpackTransferData(const QByteArray &packed);

// Unpacked bytes kept beside the packed member. Copies of a message do not
// carry them: the next unpacking makes them again.
struct UnpackedCopy
{
    UnpackedCopy() = default;
    UnpackedCopy(const UnpackedCopy &) {}
    UnpackedCopy &operator=(const UnpackedCopy &) { return *this; }
    QByteArray bytes;
};

} // namespace vorn::ruvo::user
