#ifndef IMAGEGUARD_H
#define IMAGEGUARD_H

#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QString>

// Pictures come from the server (project files, requested files, component
// packages). A small file may declare a huge picture that would take
// gigabytes once decoded, so the declared size is read from the header first
// and a picture beyond what a real page shows is refused (with a warning).
class ImageGuard
{
public:
    static constexpr int MaxSide = 16384;
    static constexpr qint64 MaxPixels = 40000000; // about 160 MB decoded

    static bool acceptableSize(const QSize &size);
    // Whether the picture in the file or bytes declares an acceptable size;
    // false as well when no size can be read from it.
    static bool acceptable(const QString &path);
    static bool acceptable(const QByteArray &data);

    // The picture, or a null pixmap when it is refused or unreadable.
    static QPixmap pixmap(const QString &path);
    static QPixmap pixmap(const QByteArray &data);
};

#endif // IMAGEGUARD_H
