/*
 * Turns a list of images into one looping GIF held in memory. encode() converts the frames to
 * ARGB32, lets buildPalette() derive a single colour table from all their pixels, writes the
 * header and that table, and then maps each frame to palette indices that lzw() packs. The table
 * from colour bins to indices covers just the bins found in those frames, so the palette must come
 * from the same images that are encoded. The list must not be empty, and the size of its first
 * frame is used for all.
 */
#include "gifwriter.h"

#include <QHash>
#include <QVector>
#include <algorithm>

namespace {

// Low byte first, as GIF stores its numbers: 300 is written as 2C 01. Bits above the sixteenth are
// dropped.
void putShort(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// 4 bits per channel: the histogram bins from which the palette is taken.
int binOf(QRgb c)
{
    // Gives 0 to 4095. The colour 38, 161, 226 has the high nibbles 2, 10 and 14, so its bin is
    // 0x2AE, or 686.
    return ((qRed(c) >> 4) << 8) | ((qGreen(c) >> 4) << 4) | (qBlue(c) >> 4);
}

struct Palette
{
    QVector<QRgb> colors; // index 0 is the transparent entry
    // One entry for each of the 4096 bins; -1 marks a bin that no opaque pixel fell into.
    QVector<int> binToIndex;
};

Palette buildPalette(const QList<QImage> &frames)
{
    QVector<qint64> count(4096, 0), r(4096, 0), g(4096, 0), blue(4096, 0);
    for (const QImage &frame : frames) {
        for (int y = 0; y < frame.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                // The same limit as in encode(). Pixels dropped here are written there as
                // transparent, so a lookup does not meet the -1 of an empty bin.
                if (qAlpha(line[x]) < 128) {
                    continue;
                }
                const int bin = binOf(line[x]);
                ++count[bin];
                r[bin] += qRed(line[x]);
                g[bin] += qGreen(line[x]);
                blue[bin] += qBlue(line[x]);
            }
        }
    }
    QVector<int> bins;
    for (int i = 0; i < 4096; ++i) {
        if (count[i] > 0) {
            bins.append(i);
        }
    }
    std::sort(bins.begin(), bins.end(), [&](int a, int c) { return count[a] > count[c]; });
    Palette palette;
    palette.colors.append(qRgb(255, 255, 255));
    // 255 and not 256, because index 0 is reserved for transparency.
    const int kept = qMin(bins.size(), 255);
    for (int i = 0; i < kept; ++i) {
        const int bin = bins[i];
        palette.colors.append(
            qRgb(int(r[bin] / count[bin]), int(g[bin] / count[bin]), int(blue[bin] / count[bin])));
    }
    // A kept bin maps to its own entry; any other to the entry nearest its average colour.
    palette.binToIndex.fill(-1, 4096);
    for (int i = 0; i < kept; ++i) {
        palette.binToIndex[bins[i]] = i + 1;
    }
    for (int k = kept; k < bins.size(); ++k) {
        const int bin = bins[k];
        const int br = int(r[bin] / count[bin]);
        const int bg = int(g[bin] / count[bin]);
        const int bb = int(blue[bin] / count[bin]);
        // The search starts at entry 1, so an opaque colour can't end up on the transparent one.
        int best = 1;
        int bestDistance = INT_MAX;
        for (int i = 1; i < palette.colors.size(); ++i) {
            const QRgb c = palette.colors[i];
            const int d = (qRed(c) - br) * (qRed(c) - br) + (qGreen(c) - bg) * (qGreen(c) - bg) +
                          (qBlue(c) - bb) * (qBlue(c) - bb);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        palette.binToIndex[bin] = best;
    }
    // encode() announces a table of 256 entries, so a shorter palette is padded to that length.
    while (palette.colors.size() < 256) {
        palette.colors.append(qRgb(0, 0, 0));
    }
    return palette;
}

} // namespace

// Needs at least one index. For a code size of 8, clear is 256, end is 257 and new strings start
// at 258. The input 5, 5, 5 is written as 256, 5, 258, 257.
QByteArray GifWriter::lzw(const QByteArray &indices, int minCodeSize)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    int codeSize = minCodeSize + 1;
    int next = endCode + 1;
    QHash<quint32, int> dictionary;

    QByteArray bytes;
    quint32 bitBuffer = 0;
    int bitCount = 0;
    auto emitCode = [&](int code) {
        // Codes are packed from the lowest bit up. At most 7 bits wait here before a code of up to
        // 12 is added, so 32 bits suffice.
        bitBuffer |= quint32(code) << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            bytes.append(char(bitBuffer & 0xff));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };

    emitCode(clearCode);
    int prefix = quint8(indices.at(0));
    for (int i = 1; i < indices.size(); ++i) {
        const int k = quint8(indices.at(i));
        const quint32 key = (quint32(prefix) << 8) | quint32(k);
        const auto found = dictionary.constFind(key);
        if (found != dictionary.constEnd()) {
            prefix = found.value();
            continue;
        }
        emitCode(prefix);
        if (next < 4096) {
            dictionary.insert(key, next++);
            // The decoder widens its codes one entry later than the encoder adds them.
            if (next > (1 << codeSize) && codeSize < 12) {
                // With 9-bit codes, adding entry 512 brings next to 513, and the following code is
                // 10 bits wide.
                ++codeSize;
            }
        }
        if (next >= 4096) {
            // The clear code must still go out at the old width; only then do both sides start
            // again with short codes.
            emitCode(clearCode);
            dictionary.clear();
            codeSize = minCodeSize + 1;
            next = endCode + 1;
        }
        prefix = k;
    }
    emitCode(prefix);
    emitCode(endCode);
    if (bitCount > 0) {
        bytes.append(char(bitBuffer & 0xff));
    }

    // Data is split into blocks led by their length: 600 bytes become 255, 255 and 90, and a zero
    // length ends them.
    QByteArray blocks;
    for (int pos = 0; pos < bytes.size(); pos += 255) {
        const QByteArray chunk = bytes.mid(pos, 255);
        blocks.append(char(chunk.size()));
        blocks.append(chunk);
    }
    blocks.append(char(0));
    return blocks;
}

QByteArray GifWriter::encode(const QList<QImage> &input, int delayMs)
{
    QList<QImage> frames;
    for (const QImage &frame : input) {
        // This also undoes premultiplied alpha, so the bins see the true colours.
        frames.append(frame.convertToFormat(QImage::Format_ARGB32));
    }
    const int width = frames.first().width();
    const int height = frames.first().height();
    const Palette palette = buildPalette(frames);

    QByteArray out("GIF89a");
    putShort(out, width);
    putShort(out, height);
    out.append(char(0xF7)); // global table of 256 entries, 8 bits per primary
    out.append(char(0));    // background index: the transparent entry
    out.append(char(0));
    for (QRgb c : palette.colors) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Loop for ever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    putShort(out, 0);
    out.append(char(0));

    for (const QImage &frame : frames) {
        out.append("\x21\xF9\x04", 3);
        out.append(char((2 << 2) | 1)); // restore to background, transparent index present
        // The unit is a hundredth of a second: 80 ms gives 8, and anything under 20 ms gives 1.
        putShort(out, qMax(1, delayMs / 10));
        out.append(char(0)); // transparent index
        out.append(char(0));

        out.append(char(0x2C));
        putShort(out, 0);
        putShort(out, 0);
        putShort(out, width);
        putShort(out, height);
        out.append(char(0));

        QByteArray indices;
        indices.reserve(width * height);
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                indices.append(char(qAlpha(line[x]) < 128 ? 0 : palette.binToIndex[binOf(line[x])]));
            }
        }
        out.append(char(8));
        out.append(lzw(indices, 8));
    }
    out.append(char(0x3B));
    return out;
}
