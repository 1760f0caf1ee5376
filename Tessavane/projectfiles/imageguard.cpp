/*
 * Reads a picture's declared size through QImageReader and decodes it into a pixmap only when that
 * size passes the limits, so an oversized one costs a header read and a warning.
 */
#include "projectfiles/imageguard.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>

namespace {

bool check(QImageReader &reader, const QString &what)
{
    const QSize size = reader.size();
    if (ImageGuard::acceptableSize(size))
        return true;
    qWarning().noquote() << "Picture" << what << "refused: declared size" << size.width() << "x"
                         << size.height() << "is beyond" << ImageGuard::MaxPixels << "pixels";
    return false;
}

} // namespace

bool ImageGuard::acceptableSize(const QSize &size)
{
    // Both limits count: 8000 x 5000 is exactly 40000000 and passes, while 16384 x 16384 keeps
    // within each side but fails on area.
    return size.isValid() && !size.isEmpty() && size.width() <= MaxSide && size.height() <= MaxSide &&
           qint64(size.width()) * size.height() <= MaxPixels;
}

bool ImageGuard::acceptable(const QString &path)
{
    QImageReader reader(path);
    return check(reader, path);
}

bool ImageGuard::acceptable(const QByteArray &data)
{
    // Must outlive the reader, which keeps only a pointer to it.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return check(reader, QStringLiteral("(%1 bytes)").arg(data.size()));
}

QPixmap ImageGuard::pixmap(const QString &path)
{
    return acceptable(path) ? QPixmap(path) : QPixmap();
}

QPixmap ImageGuard::pixmap(const QByteArray &data)
{
    QPixmap picture;
    if (acceptable(data))
        picture.loadFromData(data);
    return picture;
}
