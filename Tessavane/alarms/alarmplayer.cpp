#include "alarmplayer.h"

#include "alarmresources.h"

#include <QSound>

std::atomic<bool> AlarmPlayer::s_outputEnabled{true};

AlarmPlayer::AlarmPlayer(QObject *parent)
    : QObject(parent)
{
    initAlarmResources();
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
    if (!outputEnabled())
        return;
    if (play) {
        if (sound()->isFinished())
            sound()->play();
    } else if (m_sound) {
        m_sound->stop();
    }
}
