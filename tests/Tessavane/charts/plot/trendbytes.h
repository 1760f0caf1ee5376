/*
 * Serialises samples into the byte layout of a trend answer: a leading double, then for each block
 * its tag, its announced count and its samples.
 */
#pragma once

#include "QorvexApi/user/taglog.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QPair>

// Builds trend payloads as the server writes them.
namespace trendbytes {

struct Block
{
    qint32 tag;
    qint32 announced; // the count written, may differ from the samples given
    QList<TagLog> samples;
};

inline TagLog sample(int tag, double value, qint64 timeMs)
{
    TagLog log;
    log.tagId = tag;
    log.value = value;
    log.time = timeMs;
    return log;
}

inline Block block(int tag, const QList<TagLog> &samples)
{
    return {tag, qint32(samples.size()), samples};
}

inline QByteArray payload(double leading, const QList<Block> &blocks)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pinned, so the encoding does not change with the Qt release in use.
    out.setVersion(QDataStream::Qt_5_11);
    out << leading;
    for (const Block &b : blocks) {
        out << b.tag << b.announced;
        // The casts fix the integer widths on the wire, whatever types TagLog declares.
        for (const TagLog &s : b.samples)
            out << qint32(s.logId) << qint32(s.tagId) << s.value << qint64(s.time);
    }
    return bytes;
}

} // namespace trendbytes
