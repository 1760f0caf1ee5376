#include "QorvexApi/buffer/packeddata.h"

#include <QBuffer>
#include <QtEndian>

#include <zlib.h>

#include <limits>

namespace vorn {
namespace core {
namespace buffer {

namespace {

constexpr qint64 InputChunk = 256 * 1024;
constexpr qint64 OutputChunk = 1024 * 1024;
constexpr qint64 FirstOutput = 64 * 1024;

struct InflateState
{
    z_stream zs{};
    bool ready = false;
    InflateState() { ready = inflateInit(&zs) == Z_OK; }
    ~InflateState()
    {
        if (ready)
            inflateEnd(&zs);
    }
    InflateState(const InflateState &) = delete;
    InflateState &operator=(const InflateState &) = delete;
};

bool skipBytes(QIODevice &in, qint64 count)
{
    char scratch[4096];
    while (count > 0) {
        const qint64 got = in.read(scratch, qMin<qint64>(count, sizeof scratch));
        if (got <= 0)
            return false;
        count -= got;
    }
    return true;
}

} // namespace

qint64 PackedData::announcedSize(const QByteArray &packed)
{
    if (packed.size() < 4)
        return -1;
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(packed.constData()));
}

bool PackedData::unpack(const QByteArray &packed, QByteArray &out, qint64 maxSize)
{
    out.clear();
    const qint64 announced = announcedSize(packed);
    // A result must also fit one QByteArray, whatever the caller's limit.
    if (announced < 0 || announced > maxSize || announced > std::numeric_limits<int>::max() / 2)
        return false;
    QBuffer in;
    in.setData(packed);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(4))
        return false;
    if (!inflateStream(in, packed.size() - 4, quint32(announced), nullptr, &out)) {
        out.clear();
        return false;
    }
    return true;
}

namespace {

// A short write (a disk that just filled) is tried again, so the device records
// why it failed instead of the payload seeming cut.
bool writeAll(QIODevice &file, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

bool PackedData::inflateStream(QIODevice &in, qint64 compressedLength, quint32 announced, QIODevice *file,
                               QByteArray *bytes)
{
    if (bytes) {
        if (announced > quint32(std::numeric_limits<int>::max() / 2))
            return false;
        // Sized by what arrives, not by the size word: a few hostile bytes may announce
        // hundreds of megabytes, which would be taken and cleared for nothing.
        bytes->resize(int(qMin<qint64>(announced, qMax<qint64>(FirstOutput, compressedLength * 4))));
    }
    qint64 compressedLeft = compressedLength;
    if (announced == 0 && compressedLeft == 0)
        return true; // an empty payload is the size word alone

    InflateState state;
    if (!state.ready)
        return false;
    z_stream &zs = state.zs;
    QByteArray input(int(qBound<qint64>(1, compressedLeft, InputChunk)), Qt::Uninitialized);
    QByteArray chunk;
    if (file)
        chunk.resize(int(qBound<qint64>(1, announced, OutputChunk)));
    qint64 outputLeft = announced;
    char probe = 0;

    for (;;) {
        if (zs.avail_in == 0 && compressedLeft > 0) {
            const qint64 got = in.read(input.data(), qMin<qint64>(compressedLeft, input.size()));
            if (got <= 0)
                return false;
            compressedLeft -= got;
            zs.next_in = reinterpret_cast<Bytef *>(input.data());
            zs.avail_in = uInt(got);
        }
        Bytef *window = nullptr;
        if (outputLeft == 0) {
            // Any byte beyond the announced size makes the payload invalid.
            window = reinterpret_cast<Bytef *>(&probe);
            zs.avail_out = 1;
        } else if (bytes) {
            const qint64 produced = announced - outputLeft;
            if (produced == bytes->size())
                bytes->resize(int(qMin<qint64>(announced, 2 * qint64(bytes->size()))));
            window = reinterpret_cast<Bytef *>(bytes->data()) + produced;
            zs.avail_out = uInt(qMin<qint64>(bytes->size() - produced, std::numeric_limits<uInt>::max()));
        } else {
            window = reinterpret_cast<Bytef *>(chunk.data());
            zs.avail_out = uInt(qMin<qint64>(outputLeft, chunk.size()));
        }
        zs.next_out = window;
        const uInt offered = zs.avail_out;
        const int result = inflate(&zs, Z_NO_FLUSH);
        const qint64 made = offered - zs.avail_out;
        if (outputLeft == 0 && made > 0)
            return false;
        if (file && made > 0 && !writeAll(*file, chunk.constData(), made))
            return false;
        outputLeft -= made;
        if (result == Z_STREAM_END)
            break;
        // Z_BUF_ERROR here means the input ran out before the stream ended.
        if (result != Z_OK)
            return false;
    }
    // Bytes after the end of the zlib stream are ignored, as qUncompress does.
    return outputLeft == 0 && skipBytes(in, compressedLeft);
}

} // namespace buffer
} // namespace core
} // namespace vorn
