#include "Tessavane/core/coretestenv.h"
#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "pages/scadascene.h"

#include "demodefinitions.h"
#include "demoprojectbuilder.h"
#include "simnetwork.h"
#include "simserver.h"
#include "support/testcertificates.h"

#include <QtTest>
#include <qcustomplot.h>

using namespace DemoDefinitions;

// A real-time chart against the simulated server in this process: its first
// trend request is answered over TLS and plotted, then live values follow.
class TstTrendIntegration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void chartPlotsServerHistoryThenLiveValues();

private:
    std::unique_ptr<CoreTestEnv> m_env;
    std::unique_ptr<tvtest::TestCertificates> m_certs;
    QTemporaryDir m_demo;
    std::unique_ptr<simserver::SimServer> m_server;
    std::unique_ptr<simserver::SimNetwork> m_network;
};

void TstTrendIntegration::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    m_certs = std::make_unique<tvtest::TestCertificates>();
    QVERIFY2(m_certs->isValid(), qPrintable(m_certs->errorString()));
    DemoProjectBuilder builder(m_demo.path());
    builder.setPasswordIterations(10);
    QString error;
    QVERIFY2(builder.build(&error), qPrintable(error));

    simserver::SimOptions options;
    options.port = 0;
    options.certificateFile = m_certs->serverCertificatePath();
    options.keyFile = m_certs->serverKeyPath();
    options.useDemoFolder(m_demo.path());
    options.quietAfterDownloadMs = 0;
    m_server = std::make_unique<simserver::SimServer>(options);
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_network = std::make_unique<simserver::SimNetwork>(m_server.get());
    QVERIFY2(m_network->listen(&error), qPrintable(error));

    QSettings client(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                     QStringLiteral("SentrovaClient"));
    client.setValue(QStringLiteral("Remote/CaCertificates"), m_certs->caCertificatePath());
}

void TstTrendIntegration::cleanupTestCase()
{
    CoreApp::instance()->logOff();
    m_network.reset();
    m_server.reset();
}

void TstTrendIntegration::chartPlotsServerHistoryThenLiveValues()
{
    CoreApp *core = CoreApp::instance();
    core->setStepInterval(20);
    InstantSettings::instance()->setServerIp(QStringLiteral("localhost:%1").arg(m_network->ports().first()));
    InstantSettings::instance()->setUserName(QStringLiteral("admin"));
    InstantSettings::instance()->setUserPwd(QStringLiteral("admin"));
    core->startStateTimer();
    QVERIFY(
        QTest::qWaitFor([core] { return core->appState() == A_RUNNING && core->isProjectLoaded(); }, 30000));

    RootScadaData root;
    root.W = 500;
    root.H = 300;
    RealTimeChartItemLoadData_t record;
    record.rootData = &root;
    record.lines = {ChartLineData{TankLevel, QStringLiteral("#0000FF"), 0},
                    ChartLineData{TankTemp, QStringLiteral("#FF0000"), 0}};
    record.ShowLastSeconds = 300;
    record.FollowLastVal = true;
    ScadaScene scene(nullptr, nullptr, nullptr);
    auto *item = new RealTimeChartItem(&scene, &record);
    scene.addItem(item);

    QTRY_VERIFY_WITH_TIMEOUT(item->trendPlotted(), 10000);
    const QList<int> tags = item->plottedTags();
    QCOMPARE(QSet<int>(tags.begin(), tags.end()), (QSet<int>{TankLevel, TankTemp}));
    const double now = double(QDateTime::currentMSecsSinceEpoch() / 1000);
    for (QCPGraph *graph : item->plottedGraphs())
        QVERIFY2(graph->dataCount() > 10, qPrintable(graph->name()));
    QVERIFY(item->loadedRange().first < now - 300);
    QVERIFY(item->loadedRange().second > now - 60);
    QVERIFY(Comm::instance()->trendReceiveBuffer().isEmpty());
    QCOMPARE(item->getWidget_plot()->plot()->graph(0)->name().trimmed().isEmpty(), false);
}

QTEST_MAIN(TstTrendIntegration)
#include "tst_trendintegration.moc"
