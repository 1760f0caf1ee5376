#include "Tessavane/core/coretestenv.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "reports/pickers/tagfiltermodel.h"
#include "reports/window/reportwidget.h"
#include "widgets/kit/animatedtreeview.h"
#include "widgets/kit/mtreeview.h"

#include "demodefinitions.h"
#include "demoprojectbuilder.h"
#include "simnetwork.h"
#include "simserver.h"
#include "support/testcertificates.h"

#include <QDateTimeEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QtTest>

using namespace DemoDefinitions;

// A tag report against the simulated server in this process, over TLS: the
// operator picks a tag, starts reporting, switches to the table and pages on.
class TstReportRunIntegration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tableRunShowsRowsAndPagesOn();

private:
    std::unique_ptr<CoreTestEnv> m_env;
    std::unique_ptr<tvtest::TestCertificates> m_certs;
    QTemporaryDir m_demo;
    std::unique_ptr<simserver::SimServer> m_server;
    std::unique_ptr<simserver::SimNetwork> m_network;
};

void TstReportRunIntegration::initTestCase()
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

void TstReportRunIntegration::cleanupTestCase()
{
    CoreApp::instance()->logOff();
    m_network.reset();
    m_server.reset();
}

void TstReportRunIntegration::tableRunShowsRowsAndPagesOn()
{
    CoreApp *core = CoreApp::instance();
    core->setStepInterval(20);
    InstantSettings::instance()->setServerIp(QStringLiteral("localhost:%1").arg(m_network->ports().first()));
    InstantSettings::instance()->setUserName(QStringLiteral("operator"));
    InstantSettings::instance()->setUserPwd(QStringLiteral("operator"));
    core->startStateTimer();
    QVERIFY(
        QTest::qWaitFor([core] { return core->appState() == A_RUNNING && core->isProjectLoaded(); }, 30000));

    ReportWidget window(core->getTagChannelItemModel(), nullptr);
    connect(core, &CoreApp::reportDataReceived, &window, &ReportWidget::displayReportData);
    Ui::ReportWidget *ui = window.form();

    // Pick the tank level on the all-tags page.
    ui->toolButton_tags->click();
    ui->pushButton_allTags->click();
    TagFilterModel *tags = window.tagFilter();
    QModelIndex tankLevel;
    for (int row = 0; row < tags->rowCount() && !tankLevel.isValid(); ++row) {
        const QModelIndex channel = tags->index(row, 0);
        for (int child = 0; child < tags->rowCount(channel); ++child)
            if (tags->index(child, 0, channel).data().toString() == QString::number(TankLevel))
                tankLevel = tags->index(child, 0, channel);
        if (tags->index(row, 0).data().toString() == QString::number(TankLevel))
            tankLevel = tags->index(row, 0);
    }
    QVERIFY(tankLevel.isValid());
    ui->treeView_tags->selectionModel()->select(tankLevel, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    ui->pushButton_addSelectedTags->click();
    QCOMPARE(window.chosenTagModel()->rowCount(), 1);

    ui->radioButton_dt_interval->click();
    ui->pushButton_reportSelectedTags->click();
    QCOMPARE(window.currentPage(), int(ReportWidget::PageChart));
    QVERIFY(window.latestTagQuery().valid);
    QCOMPARE(window.latestTagQuery().tagfilter.itemIdList, QList<int>{TankLevel});

    // The table runs the query at once; the chart's range may have moved its interval.
    window.on_pushButton_viewTableOrChart_clicked(false);
    QCOMPARE(window.currentPage(), int(ReportWidget::PageTable));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isQueryPending(), 60000);
    QVERIFY(ui->tableView_tagPeriodFilter->model()->rowCount() > 0);

    // Apply eight days of one sample a minute: more than one page of 10000 rows.
    const QDateTime now = QDateTime::currentDateTime();
    ui->dateTimeEdit_start->setDateTime(now.addDays(-8));
    ui->dateTimeEdit_end->setDateTime(now);
    ui->pushButton_goInterval->click();
    QVERIFY(window.isQueryPending());
    QTRY_VERIFY_WITH_TIMEOUT(!window.isQueryPending(), 60000);
    QAbstractItemModel *first = ui->tableView_tagPeriodFilter->model();
    QCOMPARE(first->rowCount(), 10000);
    QVERIFY(!window.endOfData());
    const auto lastTime = [](QAbstractItemModel *model) {
        qint64 last = -1;
        for (int row = 0; row < model->rowCount(); ++row)
            last = qMax(last, QDateTime::fromString(model->index(row, 0).data().toString(),
                                                    QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                                  .toMSecsSinceEpoch());
        return last;
    };
    const qint64 firstPageEnd = lastTime(first);
    QVERIFY(firstPageEnd > 0);

    // The next page starts at the first page's last time and ends the data.
    ui->pushButton_nextRecords->click();
    QCOMPARE(window.pageCounter(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(ui->tableView_tagPeriodFilter->model() != first, 60000);
    QAbstractItemModel *second = ui->tableView_tagPeriodFilter->model();
    QTRY_VERIFY_WITH_TIMEOUT(second->rowCount() > 0, 10000);
    QVERIFY(second->rowCount() < 10000);
    QVERIFY(window.endOfData());
    for (int row = 0; row < second->rowCount(); ++row)
        QVERIFY(QDateTime::fromString(second->index(row, 0).data().toString(),
                                      QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                    .toMSecsSinceEpoch() >= firstPageEnd);
}

QTEST_MAIN(TstReportRunIntegration)
#include "tst_reportrunintegration.moc"
