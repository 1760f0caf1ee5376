#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>

// Knows, from any thread, whether a sound request would change what the alarm player does:
// a play while the sound still plays and a stop while it is silent change nothing, so the
// sender need not wake the player's thread for them. The player tells it what it did.
class AlarmSoundGate
{
public:
    // Milliseconds of a monotonic clock.
    using Clock = qint64 (*)();

    // A sound of no known length is taken as finished at once: every play goes through.
    explicit AlarmSoundGate(qint64 soundMs = 0)
        : m_soundMs(soundMs)
    {}

    // Any thread: whether the request should reach the player. While a request is on its
    // way, what the player will do is not known yet: every request goes.
    bool admits(bool play) const
    {
        if (m_inFlight.load(std::memory_order_acquire) > 0)
            return true;
        return play ? !isPlaying() : m_sounding.load(std::memory_order_acquire);
    }
    // A request has been sent to the player's thread / the player has taken it.
    void sent() { m_inFlight.fetch_add(1, std::memory_order_acq_rel); }
    void taken() { m_inFlight.fetch_sub(1, std::memory_order_acq_rel); }
    // Whether the last sound started still plays by its length.
    bool isPlaying() const { return now() < m_playingUntil.load(std::memory_order_acquire); }
    // Whether a sound has been started and not stopped since (it may have played out).
    bool isSounding() const { return m_sounding.load(std::memory_order_acquire); }
    // Whether every request sent has been taken by the player.
    bool isSettled() const { return m_inFlight.load(std::memory_order_acquire) == 0; }

    // The player's thread: the sound has started; it plays for its length.
    void started();
    // The player's thread: the sound has been stopped.
    void stopped();

    qint64 soundMs() const { return m_soundMs; }
    // For tests: the clock the gate reads, or null for the steady clock.
    static void setClock(Clock clock) { s_clock.store(clock); }

    // The playing time of a PCM wave file's bytes, or 0 when they are not one.
    static qint64 waveDurationMs(const QByteArray &wave);

private:
    static qint64 now();

    const qint64 m_soundMs;
    std::atomic<qint64> m_playingUntil{0};
    std::atomic<bool> m_sounding{false}; // started and not stopped since
    std::atomic<int> m_inFlight{0};
    static std::atomic<Clock> s_clock;
};
