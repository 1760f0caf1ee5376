#include "alarms/alarmsoundgate.h"

#include <QtEndian>
#include <QtTest>

#include <limits>

namespace {

std::atomic<qint64> g_now{0};
qint64 testClock()
{
    return g_now.load();
}

// A mono PCM wave: a "fmt " chunk with its byte rate, then `extra` chunks, then the data.
QByteArray wave(quint32 byteRate, quint32 dataBytes, int dataKept, const QByteArray &extra = {})
{
    const auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray fmt =
        QByteArray::fromHex("01000100") + u32(byteRate / 2) + u32(byteRate) + QByteArray::fromHex("02001000");
    QByteArray body = "WAVE" + ("fmt " + u32(quint32(fmt.size())) + fmt) + extra + "data" + u32(dataBytes) +
                      QByteArray(dataKept, '\x7f');
    return "RIFF" + u32(quint32(body.size())) + body;
}

} // namespace

// The alarm sound's gate: which requests reach the player's thread, and the sound's length.
class TstAlarmSoundGate : public QObject
{
    Q_OBJECT
private slots:
    void init() { AlarmSoundGate::setClock(&testClock); }
    void cleanupTestCase() { AlarmSoundGate::setClock(nullptr); }
    void requests();
    void unknownLengthLetsEveryPlayThrough();
    void waveDuration_data();
    void waveDuration();
};

void TstAlarmSoundGate::requests()
{
    g_now = 5000;
    AlarmSoundGate gate(800);
    // Which of a play and a stop would go to the player now, as "play" and "stop".
    const auto admitted = [&gate] {
        return QStringList{gate.admits(true) ? "play" : "", gate.admits(false) ? "stop" : ""}
            .join(' ')
            .trimmed();
    };
    // Silent at first: a play goes through, a stop has nothing to stop.
    QCOMPARE(admitted(), QStringLiteral("play"));
    gate.started();
    QCOMPARE(admitted(), QStringLiteral("stop"));
    g_now += 799;
    QCOMPARE(admitted(), QStringLiteral("stop"));
    // Played out: the next play goes through; the sound was not stopped, so a stop still does.
    g_now += 1;
    QCOMPARE(admitted(), QStringLiteral("play stop"));
    gate.started();
    gate.stopped();
    QCOMPARE(admitted(), QStringLiteral("play"));
    // A stop on its way to a playing sound: a play after it must not be lost.
    gate.started();
    gate.sent();
    QCOMPARE(admitted(), QStringLiteral("play stop"));
    gate.stopped();
    gate.taken();
    QCOMPARE(admitted(), QStringLiteral("play"));
}

void TstAlarmSoundGate::unknownLengthLetsEveryPlayThrough()
{
    g_now = std::numeric_limits<qint64>::min() + 1;
    AlarmSoundGate gate;
    gate.started();
    QVERIFY(gate.admits(true));
}

void TstAlarmSoundGate::waveDuration_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("one second") << wave(32000, 32000, 32000) << qint64(1000);
    QTest::newRow("chunk before the data, odd length padded")
        << wave(16000, 8000, 8000, QByteArray("LIST") + QByteArray::fromHex("03000000") + "abc" + '\0')
        << qint64(500);
    QTest::newRow("cut short: what it holds") << wave(32000, 32000, 16000) << qint64(500);
    QTest::newRow("no byte rate") << wave(0, 32000, 32000) << qint64(0);
    QTest::newRow("not a wave") << QByteArray("RIFX....WAVEfmt ") << qint64(0);
    QTest::newRow("empty") << QByteArray() << qint64(0);
    QTest::newRow("no data chunk") << wave(32000, 0, 0).left(36) << qint64(0);
    QTest::newRow("chunk length past the end")
        << ("RIFF" + QByteArray(4, '\0') + "WAVEjunk" + QByteArray::fromHex("ffffff7f")) << qint64(0);
}

void TstAlarmSoundGate::waveDuration()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, ms);
    QCOMPARE(AlarmSoundGate::waveDurationMs(bytes), ms);
}

QTEST_MAIN(TstAlarmSoundGate)
#include "tst_alarmsoundgate.moc"
