#include "QorvexApi/buffer/packeddata.h"

#include <QBuffer>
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

QTEST_GUILESS_MAIN(TstPackedData)
#include "tst_packeddata.moc"
