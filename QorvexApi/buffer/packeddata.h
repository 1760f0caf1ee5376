#pragma once

#include <QByteArray>
#include <QIODevice>

namespace vorn {
namespace core {
namespace buffer {

// Data in qCompress() form: a 4-byte big-endian size word, then a zlib stream.
// Unlike qUncompress, nothing here trusts the size word for more than a
// limit check: the output must come out at exactly the announced size, and a
// stream that inflates to more is refused at its first extra byte, so a small
// hostile payload can never make the reader allocate or write without bound.
class PackedData
{
public:
    // Largest payload the protocol and project readers unpack in memory.
    static constexpr qint64 DefaultMaxSize = 256 * 1024 * 1024;

    // The size word of `packed`, or -1 when it is shorter than the word.
    static qint64 announcedSize(const QByteArray &packed);

    // Unpacks `packed` into `out`. False (and `out` empty) when the size word
    // is above `maxSize`, the stream is broken or does not give exactly the
    // announced size. An announced size of 0 gives an empty result.
    static bool unpack(const QByteArray &packed, QByteArray &out, qint64 maxSize = DefaultMaxSize);

    // Inflates the zlib stream of `compressedLength` bytes read from `in`
    // (the size word already read) to exactly `announced` bytes, either
    // streamed into `file` or into `bytes` (resized to `announced`).
    // Reads exactly `compressedLength` bytes from `in` when it succeeds.
    static bool inflateStream(QIODevice &in, qint64 compressedLength, quint32 announced, QIODevice *file,
                              QByteArray *bytes);
};

} // namespace buffer
} // namespace core
} // namespace vorn
