#include "Tessavane/core/coretestenv.h"
#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "pages/scadascene.h"

#include "demodefinitions.h"
#include "support/simserverfixture.h"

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
    std::unique_ptr<tvtest::SimServerFixture> m_sim;
};

void TstTrendIntegration::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    m_sim = std::make_unique<tvtest::SimServerFixture>();
    QVERIFY2(m_sim->isValid(), qPrintable(m_sim->errorString()));
    QString error;
    QVERIFY2(m_sim->buildDemo(&error), qPrintable(error));

    simserver::SimOptions options = m_sim->options();
    QVERIFY2(m_sim->start(options, &error), qPrintable(error));
}

void TstTrendIntegration::cleanupTestCase()
{
    CoreApp::instance()->logOff();
    m_sim->stop();
}

void TstTrendIntegration::chartPlotsServerHistoryThenLiveValues()
{
    CoreApp *core = CoreApp::instance();
    core->setStepInterval(20);
    InstantSettings::instance()->setServerIp(QStringLiteral("localhost:%1").arg(m_sim->port()));
    InstantSettings::instance()->setUserName(QStringLiteral("admin"));
    InstantSettings::instance()->setUserPwd(QStringLiteral("admin"));
    core->startStateTimer();
    QVERIFY(QTest::qWaitFor([core] { return core->appState() == A_RUNNING && core->isProjectLoaded(); },
                            TestWait::Ms));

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

    QTRY_VERIFY_WITH_TIMEOUT(item->trendPlotted(), TestWait::Ms);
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
