#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Minimal GIF89a writer for the kit's animated images: one shared palette of at most 256
// colours built from all frames, fully transparent pixels (alpha below one half) mapped to a
// reserved transparent entry, an endless loop and one delay for every frame.
class GifWriter
{
public:
    static QByteArray encode(const QList<QImage> &frames, int delayMs);

private:
    static QByteArray lzw(const QByteArray &indices, int minCodeSize);
};
