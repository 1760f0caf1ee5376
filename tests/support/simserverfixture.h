#ifndef TV_TESTS_SUPPORT_SIMSERVERFIXTURE_H
#define TV_TESTS_SUPPORT_SIMSERVERFIXTURE_H

// Header only: TvTestSupport does not link the simulator, the tests using this do
// (SimServerNet and DemoProjectLib).

#include "support/testcertificates.h"

#include "demoprojectbuilder.h"
#include "simnetwork.h"
#include "simoptions.h"
#include "simserver.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace tvtest {

// The simulated server in this process over real TLS on loopback: throw-away
// certificates, a project folder, the server on a free pair of ports, and the
// client's settings trusting the test CA.
class SimServerFixture
{
public:
    // False when the TLS material could not be made; errorString() says why.
    bool isValid() const { return mCertificates.isValid(); }
    QString errorString() const { return mCertificates.errorString(); }

    // Where the project is built (the demo project, or one a test writes itself).
    QString folder() const { return mFolder.path(); }
    QString filePath(const QString &name) const { return mFolder.filePath(name); }

    // Builds the demo project into folder(), with cheap password hashing.
    bool buildDemo(QString *error)
    {
        DemoProjectBuilder builder(folder());
        builder.setPasswordIterations(10);
        return builder.build(error);
    }

    // Serves folder() over the test certificates on free ports, clocks right after a download.
    simserver::SimOptions options() const
    {
        simserver::SimOptions options;
        options.port = 0;
        options.certificateFile = mCertificates.serverCertificatePath();
        options.keyFile = mCertificates.serverKeyPath();
        options.useDemoFolder(folder());
        options.quietAfterDownloadMs = 0;
        return options;
    }

    // Starts the server, listens, then lets the client trust the test CA through its
    // settings file. False with a message when any of it fails.
    bool start(const simserver::SimOptions &options, QString *error)
    {
        mServer = std::make_unique<simserver::SimServer>(options);
        if (!mServer->start(error))
            return false;
        mNetwork = std::make_unique<simserver::SimNetwork>(mServer.get());
        if (!mNetwork->listen(error))
            return false;
        QSettings client(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                         QStringLiteral("SentrovaClient"));
        client.setValue(QStringLiteral("Remote/CaCertificates"), mCertificates.caCertificatePath());
        return true;
    }

    // Builds the demo project and serves it as the window flows meet it: in parts of
    // 64 KiB, the alarm list pushed every half second.
    bool startDemo(QString *error)
    {
        if (!buildDemo(error))
            return false;
        simserver::SimOptions demo = options();
        demo.partSize = 64 * 1024;
        demo.alarmPushMs = 500;
        return start(demo, error);
    }

    // Stops listening, then the server.
    void stop()
    {
        mNetwork.reset();
        mServer.reset();
    }

    simserver::SimServer *server() const { return mServer.get(); }
    simserver::SimNetwork *network() const { return mNetwork.get(); }
    QList<int> ports() const { return mNetwork ? mNetwork->ports() : QList<int>(); }
    int port() const { return mNetwork && !mNetwork->ports().isEmpty() ? mNetwork->ports().first() : 0; }

private:
    TestCertificates mCertificates;
    QTemporaryDir mFolder;
    std::unique_ptr<simserver::SimServer> mServer;
    std::unique_ptr<simserver::SimNetwork> mNetwork; // declared last: gone before the server
};

} // namespace tvtest

#endif // TV_TESTS_SUPPORT_SIMSERVERFIXTURE_H
