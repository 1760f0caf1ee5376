#include "Tessavane/core/coretestenv.h"
#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "pages/scadascene.h"

#include "demodefinitions.h"
#include "support/simsession.h"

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
    void lateHistoryStillPlotted();

private:
    void logIn();
    RealTimeChartItem *newChart(ScadaScene &scene);
    RootScadaData m_root;
    RealTimeChartItemLoadData_t m_record;
    std::unique_ptr<CoreTestEnv> m_env;
    std::unique_ptr<tvtest::SimServerFixture> m_sim;
};

void TstTrendIntegration::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    m_sim = std::make_unique<tvtest::SimServerFixture>();
    QString error;
    QVERIFY2(tvtest::startDemo(*m_sim, &error), qPrintable(error));
}

void TstTrendIntegration::cleanupTestCase()
{
    CoreApp::instance()->logOff();
    m_sim->stop();
}

void TstTrendIntegration::logIn()
{
    QVERIFY(tvtest::logInToSim(*m_sim, QStringLiteral("admin")));
}

// A chart of the last five minutes of two tanks, in the scene.
RealTimeChartItem *TstTrendIntegration::newChart(ScadaScene &scene)
{
    m_root = RootScadaData();
    m_root.W = 500;
    m_root.H = 300;
    m_record = RealTimeChartItemLoadData_t();
    m_record.rootData = &m_root;
    m_record.lines = {ChartLineData{TankLevel, QStringLiteral("#0000FF"), 0},
                      ChartLineData{TankTemp, QStringLiteral("#FF0000"), 0}};
    m_record.ShowLastSeconds = 300;
    m_record.FollowLastVal = true;
    auto *item = new RealTimeChartItem(&scene, &m_record);
    scene.addItem(item);
    return item;
}

void TstTrendIntegration::chartPlotsServerHistoryThenLiveValues()
{
    logIn();
    if (QTest::currentTestFailed())
        return;
    ScadaScene scene(nullptr, nullptr, nullptr);
    RealTimeChartItem *item = newChart(scene);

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

// History slower than the request's wait: the chart says it is late, then plots it.
void TstTrendIntegration::lateHistoryStillPlotted()
{
    logIn();
    if (QTest::currentTestFailed())
        return;
    // The answer waits until the test has seen the notice.
    tvtest::HeldAnswers held(*m_sim, PendingRequests::TrendData);
    ScadaScene scene(nullptr, nullptr, nullptr);
    RealTimeChartItem *item = newChart(scene);
    PlotterWidget *plot = item->getWidget_plot();
    QTRY_COMPARE_WITH_TIMEOUT(plot->notice(),
                              QStringLiteral("The server did not answer the trend request within 1 s."),
                              TestWait::Ms);
    held.release();
    const double asked = double(QDateTime::currentMSecsSinceEpoch() / 1000) - 300;
    // The history reaches back the five minutes; live values alone would not.
    QTRY_VERIFY_WITH_TIMEOUT(item->loadedRange().first > 0 && item->loadedRange().first < asked + 60,
                             TestWait::Ms);
    QVERIFY(plot->notice().isEmpty());
}

QTEST_MAIN(TstTrendIntegration)
#include "tst_trendintegration.moc"
