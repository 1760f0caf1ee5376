/*
 * Keeps two atomics in step with what the player reports, for admits() to read from other threads,
 * and works out a wave's playing time from its header. started() stores an end time on the clock
 * isPlaying() compares with, so a sound that plays out needs no report: the time passes by itself.
 * stopped() clears both.
 */
#include "alarmsoundgate.h"

#include <QtEndian>

#include <chrono>
#include <limits>

std::atomic<AlarmSoundGate::Clock> AlarmSoundGate::s_clock{nullptr};

qint64 AlarmSoundGate::now()
{
    if (const Clock clock = s_clock.load())
        return clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void AlarmSoundGate::started()
{
    m_sounding.store(true, std::memory_order_release);
    m_playingUntil.store(now() + m_soundMs, std::memory_order_release);
}

void AlarmSoundGate::stopped()
{
    // No clock reading is below the lowest value, so isPlaying() turns false at once, whatever
    // clock is set.
    m_playingUntil.store(std::numeric_limits<qint64>::min(), std::memory_order_release);
    m_sounding.store(false, std::memory_order_release);
}

qint64 AlarmSoundGate::waveDurationMs(const QByteArray &wave)
{
    // "RIFF", size, "WAVE", then chunks of a four-byte id and a little-endian length.
    if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE")
        return 0;
    const auto u32 = [&wave](int at) {
        return qFromLittleEndian<quint32>(wave.constData() + at);
    };
    quint32 byteRate = 0;
    qint64 at = 12;
    while (at + 8 <= wave.size()) {
        const QByteArray id = wave.mid(int(at), 4);
        const quint32 length = u32(int(at) + 4);
        const qint64 body = at + 8;
        if (id == "fmt " && length >= 16 && body + 16 <= wave.size())
            byteRate = u32(int(body) + 8);
        if (id == "data") {
            if (byteRate == 0)
                return 0;
            // A file cut short plays what it holds.
            const qint64 bytes = std::min<qint64>(length, wave.size() - body);
            // With 88200 bytes at 176400 a second this gives 500 ms; multiplying first keeps the
            // fraction of a second.
            return bytes * 1000 / byteRate;
        }
        at = body + length + (length & 1); // chunks are padded to even lengths
    }
    return 0;
}
