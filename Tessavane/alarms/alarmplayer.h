#pragma once

#include "alarmsoundgate.h"

#include <QObject>

#include <atomic>

class QSound;

// Plays the alarm sound on a thread of its own, once per request, never
// restarting a sound that is still playing. Senders on other threads go through
// `request`, which passes on only the requests that would change what it does.
class AlarmPlayer : public QObject
{
    Q_OBJECT
public:
    explicit AlarmPlayer(QObject *parent = nullptr);

    // Process-wide switch of the audio output; off where there is no audio
    // device (tests, CI). When off, requests are only counted.
    static void setOutputEnabled(bool on) { s_outputEnabled.store(on); }
    static bool outputEnabled() { return s_outputEnabled.load(); }
    static constexpr const char *SoundFile = ":/sounds/alarm.wav";

    // Any thread: queues the request to the player's thread unless it would change
    // nothing (a play while the sound plays, a stop while it is silent).
    void request(bool play);
    const AlarmSoundGate &gate() const { return m_gate; }

    // Requests to play and to stop that reached the player (for diagnostics and tests).
    int playRequests() const { return m_playRequests.load(); }
    int stopRequests() const { return m_stopRequests.load(); }

public slots:
    void playAlarmSound(bool play);
    // On the player's thread, before it ends: stops the sound and lets go of it.
    void endSound();

private:
    QSound *sound();

    QSound *m_sound = nullptr; // made on the player's thread at first use
    AlarmSoundGate m_gate;
    std::atomic<int> m_playRequests{0};
    std::atomic<int> m_stopRequests{0};
    static std::atomic<bool> s_outputEnabled;
};
