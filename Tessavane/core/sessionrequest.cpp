#include "sessionrequest.h"

#include "coreapp.h"

#include <QTimer>

void SessionRequest::asked()
{
    m_session = CoreApp::instance()->runningSession();
}

bool SessionRequest::askAgainIfSessionEnded(QObject *requester, const std::function<void()> &ask)
{
    CoreApp *core = CoreApp::instance();
    const quint64 now = core->runningSession();
    if (m_session != 0 && m_session == now)
        return false;
    if (m_waiting)
        m_waiting->deleteLater(); // one wait at a time: the newest
    auto *wait = new QObject(requester);
    m_waiting = wait;
    // The requester owns both this record and the wait, so the record is
    // there whenever the wait is.
    const auto askOnce = [this, wait, ask] {
        if (m_waiting != wait)
            return;
        m_waiting = nullptr;
        wait->deleteLater();
        ask();
    };
    if (now != 0)
        QTimer::singleShot(0, wait, askOnce);
    else
        QObject::connect(core, &CoreApp::sessionRunning, wait, askOnce);
    return true;
}
