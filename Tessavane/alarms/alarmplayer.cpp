#include "alarmplayer.h"

#include "alarmresources.h"

#include <QFile>
#include <QSound>

namespace {

qint64 soundLengthMs()
{
    initAlarmResources();
    QFile wave(QString::fromLatin1(AlarmPlayer::SoundFile));
    return wave.open(QIODevice::ReadOnly) ? AlarmSoundGate::waveDurationMs(wave.readAll()) : 0;
}

} // namespace

std::atomic<bool> AlarmPlayer::s_outputEnabled{true};

AlarmPlayer::AlarmPlayer(QObject *parent)
    : QObject(parent)
    , m_gate(soundLengthMs())
{}

void AlarmPlayer::request(bool play)
{
    if (!m_gate.admits(play))
        return;
    m_gate.sent();
    QMetaObject::invokeMethod(
        this,
        [this, play] {
            playAlarmSound(play);
            m_gate.taken();
        },
        Qt::QueuedConnection);
}

QSound *AlarmPlayer::sound()
{
    // Made lazily so that it lives on the player's thread, as its child.
    if (!m_sound) {
        m_sound = new QSound(QString::fromLatin1(SoundFile), this);
        m_sound->setLoops(1);
    }
    return m_sound;
}

void AlarmPlayer::playAlarmSound(bool play)
{
    if (play)
        ++m_playRequests;
    else
        ++m_stopRequests;
    if (!play) {
        if (m_sound)
            m_sound->stop();
        m_gate.stopped();
        return;
    }
    // Without an output the sound is timed as if it played, so requests pass as they would.
    const bool finished = outputEnabled() ? sound()->isFinished() : !m_gate.isPlaying();
    if (!finished)
        return;
    if (outputEnabled())
        sound()->play();
    m_gate.started();
}

void AlarmPlayer::endSound()
{
    if (m_sound)
        m_sound->stop();
    delete m_sound;
    m_sound = nullptr;
    m_gate.stopped();
}
