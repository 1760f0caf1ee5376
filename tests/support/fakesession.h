#pragma once

#include "core/comm.h"
#include "support/fakesession.h"

#include <limits>

// A logged-in session without a server behind it. Nothing feeds the session's watchdog, which
// would otherwise end the session once its interval has passed since the last message fed in:
// on a busy machine, in the middle of a test.
inline void fakeLoggedIn(Comm *comm)
{
    comm->setWatchdogInterval(std::numeric_limits<int>::max());
    comm->setConState(E_CLINETSTATE_AUTH_ACCEPTED);
}
