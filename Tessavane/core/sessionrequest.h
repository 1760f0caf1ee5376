#pragma once

#include <QPointer>

#include <functional>

class QObject;

// A request to the server that the lost connection ended, or that could not
// be sent while the client was not logged in, is asked again as soon as the
// client runs logged in again, instead of at its requester's next period or
// never; until then the requester keeps saying why it has no answer. A
// failure within the session the request was asked in (the server let it
// time out or refused it) is left to the requester. One per request of a
// requester, kept beside its transaction number.
class SessionRequest
{
public:
    // Call as the request is asked.
    void asked();
    // Call as it fails: true when the session it was asked in has ended (or
    // none was up); `ask` then runs once the client is logged in and running
    // again, on the next pass of the event loop if it already is. The wait
    // ends with `requester`, and a later call replaces it.
    bool askAgainIfSessionEnded(QObject *requester, const std::function<void()> &ask);
    bool isWaiting() const { return !m_waiting.isNull(); }

private:
    quint64 m_session = 0;
    QPointer<QObject> m_waiting;
};
