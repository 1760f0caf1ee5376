/*
 * Builds component packages as XML text with base64 pictures, so tests can feed a loader input
 * that no package writer has touched. Pictures made by pngOf or threePictures go into package, and
 * writeFile puts the result on disk.
 */
#ifndef COMPONENTTESTDATA_H
#define COMPONENTTESTDATA_H

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

// Small fixtures shared by the component tests: packages written by hand,
// independently of the package writer.
namespace componenttest {

inline QByteArray pngOf(const QColor &colour, int width = 8, int height = 8)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The index is written to the package as given and need not match the position in the list.
struct Picture
{
    QByteArray bytes;
    QString suffix;
    int index;
};

inline QByteArray package(const QString &name, const QString &uid, const QList<Picture> &pictures = {},
                          const QString &root = QStringLiteral("Component"))
{
    // Name, uid and root go in unescaped, so they must not contain XML markup.
    QString xml =
        QStringLiteral("<?xml version=\"1.0\"?>\n<%1>\n <Name>%2</Name>\n <Category>Pumps</Category>\n"
                       " <DefaultWidth>40</DefaultWidth>\n <DefaultHeight>30</DefaultHeight>\n"
                       " <Uid>%3</Uid>\n")
            .arg(root, name, uid);
    if (!pictures.isEmpty()) {
        xml += QStringLiteral(" <ImageList>\n");
        // Base64 has no square brackets, so a picture cannot end its CDATA section early.
        for (const Picture &picture : pictures)
            xml += QStringLiteral("  <ImageData Index=\"%1\" Suffix=\"%2\"><![CDATA[%3]]></ImageData>\n")
                       .arg(picture.index)
                       .arg(picture.suffix, QString::fromLatin1(picture.bytes.toBase64()));
        xml += QStringLiteral(" </ImageList>\n");
    }
    xml += QStringLiteral("</%1>\n").arg(root);
    return xml.toUtf8();
}

inline QList<Picture> threePictures()
{
    // Index 7 leaves a gap, and the last entry's bytes are no image.
    return {{pngOf(Qt::red, 64, 32), QStringLiteral("png"), 0},
            {pngOf(Qt::green), QStringLiteral("png"), 1},
            {QByteArray("not a picture"), QStringLiteral("svg"), 7}};
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace componenttest

#endif // COMPONENTTESTDATA_H
