#ifndef TV_TESTS_SUPPORT_SIMSESSION_H
#define TV_TESTS_SUPPORT_SIMSESSION_H

// Header only, for tests that link the client core and the simulator: a session of the
// process's client on a SimServerFixture, and answers held back for a while.

#include "support/simserverfixture.h"
#include "support/testwait.h"

#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "core/pendingrequests.h"

#include <QTest>

namespace tvtest {

// The demo project served on free ports; false with a message when any of it fails.
inline bool startDemo(SimServerFixture &sim, QString *error)
{
    if (!sim.isValid()) {
        *error = sim.errorString();
        return false;
    }
    return sim.buildDemo(error) && sim.start(sim.options(), error);
}

// Logs the process's client in as `user` (password the same) unless a project already
// runs; true once it does.
inline bool logInToSim(const SimServerFixture &sim, const QString &user)
{
    CoreApp *core = CoreApp::instance();
    const auto running = [core] {
        return core->appState() == A_RUNNING && core->isProjectLoaded();
    };
    if (running())
        return true;
    core->setStepInterval(20);
    InstantSettings::instance()->setServerIp(QStringLiteral("localhost:%1").arg(sim.port()));
    InstantSettings::instance()->setUserName(user);
    InstantSettings::instance()->setUserPwd(user);
    core->startStateTimer();
    return QTest::qWaitFor(running, TestWait::Ms);
}

// For its lifetime the server holds every answer back and requests of `kind` time out
// after `waitMs`, so a test sees the client's notice before the answer comes.
class HeldAnswers
{
public:
    HeldAnswers(const SimServerFixture &sim, PendingRequests::Kind kind, int waitMs = 300)
        : mSim(sim)
        , mKind(kind)
        , mWait(Comm::instance()->pendingRequests()->timeout(kind))
    {
        Comm::instance()->pendingRequests()->setTimeout(kind, waitMs);
        mSim.server()->executeCommand(QStringLiteral("hold-answers on"));
    }
    ~HeldAnswers()
    {
        release();
        Comm::instance()->pendingRequests()->setTimeout(mKind, mWait);
    }
    HeldAnswers(const HeldAnswers &) = delete;
    HeldAnswers &operator=(const HeldAnswers &) = delete;

    // Lets the held answers go.
    void release() { mSim.server()->executeCommand(QStringLiteral("hold-answers off")); }

private:
    const SimServerFixture &mSim;
    PendingRequests::Kind mKind;
    int mWait;
};

} // namespace tvtest

#endif
