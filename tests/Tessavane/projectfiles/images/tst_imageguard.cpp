/*
 * Checks that ImageGuard accepts or refuses a picture by the size its header declares, and refuses
 * bytes that are no picture at all. The bytes of a row are judged twice, from memory and from a
 * file that holds the same bytes, and both verdicts must match the row.
 */
#include "projectfiles/imageguard.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// A real 4 x 4 BMP whose header is then made to declare another size: the
// few bytes of a hostile file that would decode to gigabytes.
QByteArray bmpDeclaring(int width, int height)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    // A BMP header keeps its width at byte 18 and its height at byte 22, both as little-endian
    // 32-bit numbers; the pixel data behind it stays that of 4 x 4.
    qToLittleEndian<qint32>(width, bytes.data() + 18);
    qToLittleEndian<qint32>(height, bytes.data() + 22);
    return bytes;
}

} // namespace

class TstImageGuard : public QObject
{
    Q_OBJECT
private slots:
    void declaredSize_data();
    void declaredSize();
};

void TstImageGuard::declaredSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("4 x 4") << bmpDeclaring(4, 4) << true;
    QTest::newRow("8000 x 5000") << bmpDeclaring(8000, 5000) << true;
    QTest::newRow("20000 x 20000") << bmpDeclaring(20000, 20000) << false;
    QTest::newRow("10000 x 10000") << bmpDeclaring(10000, 10000) << false;
    // Only 100,000 pixels, far fewer than the 40 million accepted for 8000 x 5000, so a limit on
    // the pixel count alone would let it through.
    QTest::newRow("1 x 100000") << bmpDeclaring(1, 100000) << false;
    QTest::newRow("not a picture") << QByteArray("hello") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TstImageGuard::declaredSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QCOMPARE(ImageGuard::acceptable(bytes), accepted);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out buffered bytes, which the path overload has to find in the file.
    file.close();
    QCOMPARE(ImageGuard::acceptable(path), accepted);
    // A refused picture is never decoded: a null pixmap, no allocation.
    if (!accepted)
        QVERIFY(ImageGuard::pixmap(path).isNull());
    else if (bytes.size() > 0 && QImage::fromData(bytes).size() == QSize(4, 4))
        QCOMPARE(ImageGuard::pixmap(path).size(), QSize(4, 4));
}

QTEST_MAIN(TstImageGuard)
#include "tst_imageguard.moc"
