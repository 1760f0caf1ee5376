#include "QorvexApi/buffer/packeddata.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

#include <limits>

using vorn::core::buffer::PackedData;

namespace {

// A device that takes at most `piece` bytes per write and fails once `room` bytes
// are in, the way a file does on a disk that fills: a short write first, then an error.
class NarrowDevice : public QIODevice
{
public:
    NarrowDevice(qint64 piece, qint64 room)
        : m_piece(piece)
        , m_room(room)
    {
        open(QIODevice::WriteOnly);
    }
    QByteArray data;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *bytes, qint64 size) override
    {
        const qint64 left = m_room - data.size();
        if (left <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 taken = qMin(qMin(size, m_piece), left);
        data.append(bytes, int(taken));
        return taken;
    }

private:
    qint64 m_piece;
    qint64 m_room;
};

} // namespace

class TstPackedData : public QObject
{
    Q_OBJECT
private slots:
    void streamsThroughShortWrites_data();
    void streamsThroughShortWrites();
    void unpackMatchesTheSizeWord_data();
    void unpackMatchesTheSizeWord();
};

void TstPackedData::streamsThroughShortWrites_data()
{
    QTest::addColumn<qint64>("piece");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("whole");
    const qint64 any = std::numeric_limits<qint64>::max();
    QTest::newRow("all at once") << any << any << true;
    QTest::newRow("short writes") << qint64(1000) << any << true;
    QTest::newRow("disk fills") << qint64(1000) << qint64(50000) << false;
}

// A device that takes each write in pieces still gets the whole payload; one that
// fills up fails the stream with its own error recorded, not a cut payload.
void TstPackedData::streamsThroughShortWrites()
{
    QFETCH(qint64, piece);
    QFETCH(qint64, room);
    QFETCH(bool, whole);
    QByteArray payload;
    for (int i = 0; i < 300000; ++i)
        payload.append(char('a' + (i * 31 + i / 7) % 26));
    const QByteArray packed = qCompress(payload);
    QBuffer in;
    in.setData(packed.mid(4));
    QVERIFY(in.open(QIODevice::ReadOnly));
    NarrowDevice out(piece, room);
    const bool ok = PackedData::inflateStream(in, packed.size() - 4, quint32(payload.size()), &out, nullptr);
    QCOMPARE(ok, whole);
    if (whole)
        QCOMPARE(out.data, payload);
    else
        QCOMPARE(out.errorString(), QStringLiteral("No space left on device"));
}

void TstPackedData::unpackMatchesTheSizeWord_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<qint64>("announcedMore"); // the size word less the payload's size
    QByteArray varied;
    for (int i = 0; i < 2 * 1024 * 1024; ++i)
        varied.append(char((i * 2654435761u) >> 24));
    const QList<std::pair<const char *, QByteArray>> payloads = {
        {"empty", QByteArray()},
        {"one byte", QByteArray("x")},
        {"just under the first output", QByteArray(64 * 1024 - 1, 'a')},
        {"the first output", QByteArray(64 * 1024, 'a')},
        {"just over the first output", QByteArray(64 * 1024 + 1, 'a')},
        {"2 MiB of zeros from a few KiB", QByteArray(2 * 1024 * 1024, '\0')},
        {"2 MiB that hardly packs", varied},
    };
    for (const auto &p : payloads) {
        QTest::newRow(qPrintable(QStringLiteral("%1, exact").arg(p.first))) << p.second << qint64(0);
        QTest::newRow(qPrintable(QStringLiteral("%1, one more announced").arg(p.first)))
            << p.second << qint64(1);
        if (!p.second.isEmpty())
            QTest::newRow(qPrintable(QStringLiteral("%1, one less announced").arg(p.first)))
                << p.second << qint64(-1);
    }
    // A few bytes announcing far more than they can hold.
    QTest::newRow("100 MiB announced by a short stream") << QByteArray("short") << qint64(100 * 1024 * 1024);
}

// The result is the payload exactly when the size word is its size, however far the output
// grows from what the packed bytes suggest; any other size word is refused with nothing kept.
void TstPackedData::unpackMatchesTheSizeWord()
{
    QFETCH(QByteArray, payload);
    QFETCH(qint64, announcedMore);
    QByteArray packed = qCompress(payload);
    const quint32 announced = quint32(payload.size() + announcedMore);
    qToBigEndian(announced, reinterpret_cast<uchar *>(packed.data()));
    QByteArray out("left from before");
    const bool ok = PackedData::unpack(packed, out, 256 * 1024 * 1024);
    QCOMPARE(ok, announcedMore == 0);
    if (ok)
        QCOMPARE(out, payload);
    else
        QVERIFY(out.isEmpty());
}

QTEST_GUILESS_MAIN(TstPackedData)
#include "tst_packeddata.moc"
