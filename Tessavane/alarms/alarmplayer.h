#pragma once

#include <QObject>

#include <atomic>

class QSound;

// Plays the alarm sound on a thread of its own, once per request, never
// restarting a sound that is still playing.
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

    // Requests to play and to stop seen so far (for diagnostics and tests).
    int playRequests() const { return m_playRequests.load(); }
    int stopRequests() const { return m_stopRequests.load(); }

public slots:
    void playAlarmSound(bool play);

private:
    QSound *sound();

    QSound *m_sound = nullptr; // made on the player's thread at first use
    std::atomic<int> m_playRequests{0};
    std::atomic<int> m_stopRequests{0};
    static std::atomic<bool> s_outputEnabled;
};
