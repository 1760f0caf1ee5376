#include "Tessavane/core/coretestenv.h"

#include "core/comm.h"
#include "reports/alarmreport/alarmreporting.h"
#include "reports/engine/reportdataengine.h"
#include "reports/queries/messagehandler.h"
#include "reports/queries/savedfilters.h"
#include "reports/window/navbar.h"
#include "reports/window/reportwidget.h"
#include "reporttestdb.h"
#include "widgets/kit/animatedtreeview.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const char *const TimeFormat = "dd.MM.yyyy HH:mm:ss";

qint64 ms(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QString::fromLatin1(TimeFormat))
        .toMSecsSinceEpoch();
}

// A packed answer of `count` rows, one minute apart from `first`.
QByteArray answerOfRows(int count, qint64 first)
{
    QByteArray xml = "<Report>";
    for (int i = 0; i < count; ++i) {
        const QString time = QDateTime::fromMSecsSinceEpoch(first + qint64(i) * 60000)
                                 .toString(QString::fromLatin1(TimeFormat));
        xml += "<Row c0.Time=\"" + time.toLatin1() + "\" c1.Value=\"" + QByteArray::number(i) + "\"/>";
    }
    xml += "</Report>";
    return qCompress(xml);
}

// Closes the next modal box and keeps its text, so paging's boxes do not block.
struct BoxCatcher
{
    QString text;
    BoxCatcher()
    {
        QTimer::singleShot(0, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
    }
};

ReportQueryData validTableQuery()
{
    ReportQueryData q;
    q.valid = true;
    q.timeinterval.intervaltip = 2;
    q.timeinterval.startTime = ms("01.03.2026 10:00:00");
    q.timeinterval.endTime = ms("01.03.2026 20:00:00");
    q.tagfilter.itemIdList = {10};
    return q;
}

} // namespace

class TestReportRuns : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageRequest_data();
    void pageRequest();
    void shortAnswerEndsPaging_data();
    void shortAnswerEndsPaging();
    void previousOnFirstPageSendsNothing();
    void timeoutShowsTextInPendingView();
    void alarmPageSavesIntoTagList();
    void windowResourcesLoad_data();
    void windowResourcesLoad();

private:
    CoreTestEnv m_env;
    ReportTestDb *m_db = nullptr;
    ReportWidget *m_window = nullptr;
};

void TestReportRuns::init()
{
    m_db = new ReportTestDb;
    m_window = new ReportWidget(&m_db->model, nullptr);
}

void TestReportRuns::cleanup()
{
    delete m_window;
    delete m_db;
}

// The shown page (column 0 times, in either order) moves one bound of the request.
void TestReportRuns::pageRequest_data()
{
    QTest::addColumn<QStringList>("shownTimes");
    QTest::addColumn<int>("repTip");
    QTest::addColumn<int>("dir");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<int>("limit");

    const qint64 start = ms("01.03.2026 10:00:00");
    const qint64 end = ms("01.03.2026 20:00:00");
    const QStringList page{"01.03.2026 12:00:00", "01.03.2026 11:00:00", "01.03.2026 13:30:00"};
    QTest::newRow("next from the page's last time")
        << page << 0 << int(ReportWidget::NextPage) << true << ms("01.03.2026 13:30:00") << end << 10000;
    QTest::newRow("previous to the page's first time, rows counted back")
        << QStringList{"01.03.2026 13:30:00", "01.03.2026 11:00:00"} << 0 << int(ReportWidget::PreviousPage)
        << true << start << ms("01.03.2026 11:00:00") << -10000;
    QTest::newRow("first page keeps the interval")
        << page << 21 << int(ReportWidget::FirstPage) << true << start << end << 10000;
    QTest::newRow("next never moves the start back")
        << QStringList{"01.03.2026 08:00:00", "01.03.2026 09:00:00"} << 26 << int(ReportWidget::NextPage)
        << true << start << end << 10000;
    QTest::newRow("previous never moves the end on")
        << QStringList{"01.03.2026 21:00:00", "01.03.2026 22:00:00"} << 0 << int(ReportWidget::PreviousPage)
        << true << start << end << -10000;
    // Sorted by text, the first and last rows are not the page's edges.
    QTest::newRow("text-sorted page, previous")
        << QStringList{"09.02.2026 00:00:00", "11.01.2026 00:00:00", "12.02.2026 00:00:00"} << 0
        << int(ReportWidget::PreviousPage) << true << start << ms("11.01.2026 00:00:00") << -10000;
    QTest::newRow("empty table leaves the interval")
        << QStringList{} << 0 << int(ReportWidget::NextPage) << true << start << end << 10000;
    QTest::newRow("unreadable times leave the interval")
        << QStringList{"10:00", "11:00"} << 0 << int(ReportWidget::NextPage) << true << start << end << 10000;
    QTest::newRow("chart trend kind is not paged")
        << page << 28 << int(ReportWidget::NextPage) << false << start << end << 10000;
    QTest::newRow("below the statistics kinds")
        << page << 20 << int(ReportWidget::FirstPage) << false << start << end << 10000;
    QTest::newRow("above the statistics kinds")
        << page << 27 << int(ReportWidget::FirstPage) << false << start << end << 10000;
}

void TestReportRuns::pageRequest()
{
    QFETCH(QStringList, shownTimes);
    QFETCH(int, repTip);
    QFETCH(int, dir);
    QFETCH(bool, sent);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(int, limit);

    QStandardItemModel shown;
    for (const QString &time : shownTimes)
        shown.appendRow(new QStandardItem(time));
    ReportQueryData q = validTableQuery();
    q.reptypedef.repTip = repTip;
    q.limitRowCount = 10000;
    QCOMPARE(ReportWidget::pageRequest(q, dir, &shown), sent);
    if (!sent)
        return;
    QCOMPARE(q.timeinterval.startTime, start);
    QCOMPARE(q.timeinterval.endTime, end);
    QCOMPARE(q.limitRowCount, limit);
}

// A full page leaves ">>" working; a short one is the end of the data.
void TestReportRuns::shortAnswerEndsPaging_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("endOfData");
    QTest::newRow("full page") << 10000 << false;
    QTest::newRow("one row short") << 9999 << true;
}

void TestReportRuns::shortAnswerEndsPaging()
{
    QFETCH(int, rows);
    QFETCH(bool, endOfData);

    ReportQueryData q = validTableQuery();
    q.limitRowCount = 10;
    m_window->queryResultOnTable(&q);
    QCOMPARE(q.limitRowCount, 10000);
    QCOMPARE(m_window->latestTagQuery().limitRowCount, 10000);
    QVERIFY(m_window->isQueryPending());

    m_window->displayReportData(answerOfRows(rows, ms("01.03.2026 10:00:00")));
    QTRY_VERIFY(!m_window->engine()->isParsingAnswer()); // the table is built on a worker
    QVERIFY(!m_window->isQueryPending());
    QCOMPARE(m_window->form()->tableView_tagPeriodFilter->model()->rowCount(), rows);
    QCOMPARE(m_window->endOfData(), endOfData);

    BoxCatcher box;
    m_window->updateRecords(ReportWidget::NextPage);
    QCOMPARE(box.text, endOfData ? QStringLiteral("No more new data on this interval") : QString());
    QCOMPARE(m_window->pageCounter(), endOfData ? 0 : 1);
}

void TestReportRuns::previousOnFirstPageSendsNothing()
{
    ReportQueryData q = validTableQuery();
    m_window->queryResultOnTable(&q);
    BoxCatcher box;
    m_window->updateRecords(ReportWidget::PreviousPage);
    QCOMPARE(box.text, QStringLiteral("No more previous data on this interval"));
    QCOMPARE(m_window->pageCounter(), 0);
}

void TestReportRuns::timeoutShowsTextInPendingView()
{
    // An event run that gets no answer: its list shows the text and can be run again.
    ReportQueryData events;
    events.contentType = 2;
    events.valid = true;
    m_window->applyFilterEvents(&events);
    QVERIFY(!m_window->form()->toolButton_applyEventFilter->isEnabled());
    QCOMPARE(m_window->pendingContent(), 2);
    QVERIFY(m_window->isQueryPending());
    // The protocol client times the query and says when it got no answer.
    emit Comm::instance()->reportQueryUnanswered(Comm::ReportNoAnswerInTime);
    QVERIFY(!m_window->isQueryPending());
    QVERIFY(m_window->form()->toolButton_applyEventFilter->isEnabled());
    QCOMPARE(m_window->form()->treeView_eventLogs->model()->index(0, 0).data().toString(),
             QStringLiteral("Query Timed Out! No reply from server..."));

    // A late answer still replaces the text.
    m_window->displayReportData(answerOfRows(3, ms("01.03.2026 10:00:00")));
    QTRY_VERIFY(!m_window->engine()->isParsingAnswer()); // the table is built on a worker
    QCOMPARE(m_window->form()->treeView_eventLogs->model()->rowCount(), 3);
    QCOMPARE(m_window->engine()->eventLogsModel()->rowCount(), 3);

    // A table run's timeout lands in the table and leaves the engine's result alone.
    ReportQueryData table = validTableQuery();
    m_window->queryResultOnTable(&table);
    m_window->onQueryTimeout();
    QCOMPARE(m_window->form()->tableView_tagPeriodFilter->model()->index(0, 0).data().toString(),
             QStringLiteral("Query Timed Out! No reply from server..."));
    QCOMPARE(m_window->engine()->reportModel()->rowCount(), 3);

    // A run of a kind the table cannot page sends nothing, and ends as unanswered.
    ReportQueryData unpaged = validTableQuery();
    unpaged.reptypedef.repTip = 5;
    m_window->queryResultOnTable(&unpaged);
    QTRY_VERIFY(!m_window->isQueryPending());
    QCOMPARE(m_window->form()->tableView_tagPeriodFilter->model()->index(0, 0).data().toString(),
             QStringLiteral("Query Timed Out! No reply from server..."));

    // A query that could not be sent says so, and one whose connection ended
    // is not told as one the server let time out.
    m_window->queryResultOnTable(&table);
    emit Comm::instance()->reportQueryUnanswered(Comm::ReportNotSent);
    QVERIFY(!m_window->isQueryPending());
    QCOMPARE(m_window->form()->tableView_tagPeriodFilter->model()->index(0, 0).data().toString(),
             QStringLiteral("The query was not sent: the client is not logged in to the server."));
    m_window->queryResultOnTable(&table);
    emit Comm::instance()->reportQueryUnanswered(Comm::ReportConnectionEnded);
    QVERIFY(!m_window->isQueryPending());
    QCOMPARE(
        m_window->form()->tableView_tagPeriodFilter->model()->index(0, 0).data().toString(),
        QStringLiteral("The connection to the server ended before the answer came. Run the query again."));
}

// The alarm page's save runs the window's one naming path into the tag page's
// list; the latest tag query keeps its own name. Without a connection the
// query never reaches the server: it is not listed as saved (it would be gone
// after a restart) and the operator is told.
void TestReportRuns::alarmPageSavesIntoTagList()
{
    QList<MessageHandler::Box> shown;
    const MessageHandler::Presenter previous =
        MessageHandler::setPresenter([&shown](const MessageHandler::Box &box) { shown.append(box); });
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_filtername"));
        QVERIFY(name);
        name->setText(QStringLiteral("Night alarms"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ReportQueryData alarms;
    alarms.contentType = 1;
    alarms.alarmfilter.itemIdList = {7};
    QVERIFY(!Comm::instance()->isConnected());
    emit m_window->form()->widget_alarmReporting->saveQueryRequested(alarms);
    MessageHandler::setPresenter(previous);

    for (const SavedFilters *panel : m_window->findChildren<SavedFilters *>())
        QVERIFY(panel->savedQueries() && panel->savedQueries()->isEmpty());
    QCOMPARE(shown.size(), 1);
    MessageHandler::Box notSaved;
    QVERIFY(MessageHandler::boxFor(MessageHandler::FilterNotSaved, &notSaved));
    QCOMPARE(shown.first().text, notSaved.text);
    QVERIFY(m_window->latestTagQuery().queryname.isEmpty());
}

// The images and the style sheet the window and its alarm page name.
void TestReportRuns::windowResourcesLoad_data()
{
    QTest::addColumn<QString>("path");
    for (const char *name : {"alarm-icon", "apply-icon", "back", "chart-icon", "datrange", "drawer-down",
                             "drawer-up", "events-icon", "remove-icon", "report-analysis", "save",
                             "savedfilters", "table-icon", "tinterval", "white-tag"})
        QTest::newRow(name) << QStringLiteral(":/images/%1.png").arg(QLatin1String(name));
}

void TestReportRuns::windowResourcesLoad()
{
    QFETCH(QString, path);
    QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    QVERIFY(NavBar::loadStyle(QStringLiteral(":/styles/office2007silver.css"))
                .contains(QLatin1String("NavBarButton")));
}

QTEST_MAIN(TestReportRuns)
#include "tst_reportruns.moc"
