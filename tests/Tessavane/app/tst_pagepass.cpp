#include "mainwindowtestenv.h"

#include "QorvexApi/user/tagvaluecodec.h"
#include "app/mainwindow.h"
#include "charts/items/qmeter.h"
#include "charts/table/tableitem.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "pages/items/scadaobject.h"
#include "pages/pagestore.h"
#include "pages/scadaengine.h"
#include "pages/scadascene.h"
#include "pages/scadaview.h"
#include "pages/texts/textitem.h"
#include "pages/texts/webframeitem.h"
#include "pages/texts/webpage.h"
#include "ui_mainwindow.h"
#include "widgets/kit/fancytabwidget.h"

#include "support/onestepperturn.h"
#include "support/simserverfixture.h"
#include "userstore.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// Takes the texts of the cells of one column as the table paints them.
class CellPaintWatch : public QObject
{
public:
    CellPaintWatch(QTableWidget *table, QList<int> rows, int column, QStringList *texts)
        : m_table(table)
        , m_rows(std::move(rows))
        , m_column(column)
        , m_texts(texts)
    {
        table->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            m_texts->clear();
            for (int row : qAsConst(m_rows))
                m_texts->append(m_table->item(row, m_column)->text());
        }
        return false;
    }

private:
    QTableWidget *m_table;
    QList<int> m_rows;
    int m_column;
    QStringList *m_texts;
};

} // namespace

// A shown page's refresh pass through the real window, against the simulated server in this
// process over real TLS: what the operator sees of one tag in one pass.
class TstPagePass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aPassShowsEachTagAtTheMomentItBegan();

private:
    // Sets the simulated plant's tag to the value, as a write from the plant's own side.
    void setPlantValue(int tagId, double value);
    // Sets the tank's level and, one degree above it, its temperature.
    void setPlant(double level);

    std::unique_ptr<MainWindowTestEnv> m_env;
    std::unique_ptr<tvtest::SimServerFixture> m_sim;
    std::unique_ptr<MainWindow> m_window;
};

void TstPagePass::initTestCase()
{
    // The browser engine aborts offscreen: frames get a plain widget.
    WebFrameItem::setViewFactory([] { return new QWidget; });
    WebPage::setDefaultViewFactory([](QWidget *host) { return new QWidget(host); });
    m_env = std::make_unique<MainWindowTestEnv>();
    m_sim = std::make_unique<tvtest::SimServerFixture>();
    QVERIFY2(m_sim->isValid(), qPrintable(m_sim->errorString()));
    QString error;
    QVERIFY2(m_sim->buildDemo(&error), qPrintable(error));
    QVERIFY2(m_sim->start(m_sim->options(), &error), qPrintable(error));
    ProjectSettings::instance()->setRememberUser(false);
    InstantSettings::instance()->setServerPort(0);
    m_window = std::make_unique<MainWindow>(nullptr, QStringList{QStringLiteral("tessavane")});
    m_window->show();
    CoreApp::instance()->setStepInterval(20);
}

void TstPagePass::cleanupTestCase()
{
    m_window.reset();
    m_sim->stop();
}

void TstPagePass::setPlantValue(int tagId, double value)
{
    const simserver::SimTag *tag = m_sim->server()->tags().tag(tagId);
    QVERIFY(tag);
    unsigned char raw[pEtiketItem_t::RawValueSize] = {};
    TagValueCodec::encode(QVariant(value), tag->typeCode, raw);
    simserver::UserGrant plant;
    plant.name = QStringLiteral("plant");
    plant.rights = plant.rights2 = -1;
    QCOMPARE(m_sim->server()->tags().write(tagId, QByteArray(reinterpret_cast<const char *>(raw), sizeof raw),
                                           plant, QDateTime::currentMSecsSinceEpoch()),
             simserver::TagSimulator::Written);
}

void TstPagePass::setPlant(double level)
{
    setPlantValue(2, level);
    setPlantValue(3, level + 1);
}

// The overview shows the tank's level in a process object's label, a table cell and a text,
// and its temperature in another object's label, a table cell and a gauge. Their states change
// between two turns of one pass: every item of that pass shows the values the pass began with,
// and the next pass shows the new ones everywhere.
void TstPagePass::aPassShowsEachTagAtTheMomentItBegan()
{
    const int level = 2; // the demo's tank level, a double
    const int temperature = 3;
    const int tagRequest = 16;
    Ui::MainWindow *ui = m_window->form();
    ui->lineEdit_userName->setText(QStringLiteral("admin"));
    ui->lineEdit_password->setText(QStringLiteral("admin"));
    ui->lineEdit_address->setText(QStringLiteral("localhost:%1").arg(m_sim->port()));
    QTest::mouseClick(ui->pushButton_login, Qt::LeftButton);
    PageStore *store = PageStore::instance();
    QVERIFY(QTest::qWaitFor(
        [&] {
            return CoreApp::instance()->appState() == A_RUNNING && store->currentTabWindow() &&
                   ui->stackedWidget->currentWidget() == ui->page_scada;
        },
        TestWait::Ms));
    ScadaPageData *overview = nullptr;
    for (ScadaPageData *page : store->getPages()) {
        if (page->window.pageName == QLatin1String("Plant/Overview"))
            overview = page;
    }
    QVERIFY(overview);
    m_window->tabWidget()->setCurrentIndex(overview->window.tabIndex);
    QVERIFY(QTest::qWaitFor(
        [&] {
            const pWindowListItem_t *w = store->currentTabWindow();
            return w && w->pageId == overview->window.pageId && w->objectsCreated;
        },
        TestWait::Ms));
    ScadaEngine *engine = overview->window.engine;
    QVERIFY(engine);
    ScadaObject *pump = nullptr;
    ScadaObject *thermometer = nullptr;
    TableItem *table = nullptr;
    TextItem *text = nullptr;
    QMeter *gauge = nullptr;
    for (QGraphicsItem *item : overview->window.scene->items()) {
        if (auto *object = dynamic_cast<ScadaObject *>(item);
            object && object->bLoadData()->tagID_label == level)
            pump = object;
        if (auto *object = dynamic_cast<ScadaObject *>(item);
            object && object->bLoadData()->tagID_label == temperature)
            thermometer = object;
        if (auto *g = dynamic_cast<QMeter *>(item))
            gauge = g; // the overview's one gauge shows the temperature
        if (auto *t = dynamic_cast<TableItem *>(item))
            table = t;
        if (auto *t = dynamic_cast<TextItem *>(item);
            t && t->templateText().startsWith(QLatin1String("Level ${2,%.2f} m")))
            text = t;
    }
    QVERIFY(pump && thermometer && table && text && gauge);
    QCOMPARE(table->tableWidget()->item(1, 0)->text(), QStringLiteral("Level"));
    QCOMPARE(table->tableWidget()->item(2, 0)->text(), QStringLiteral("Temperature"));
    // A table cell is worked out as it is painted: what the table shows is what the page's view
    // paints into it.
    QStringList paintedCells;
    CellPaintWatch watch(table->tableWidget(), {1, 2}, 1, &paintedCells);
    ScadaView *view = overview->window.view;
    QVERIFY(view);
    // What the page shows of the level and the temperature, item by item.
    auto shown = [&] {
        paintedCells.clear();
        view->viewport()->repaint();
        const QString line = text->noteText().section(QLatin1String(" m,"), 0, 0);
        return QStringList{pump->labelText(),
                           paintedCells.value(0) + QLatin1String(" m"),
                           line.mid(6) + QLatin1String(" m"),
                           thermometer->labelText(),
                           paintedCells.value(1) + QLatin1String(" degC"),
                           QString::number(gauge->targetValue(), 'f', 1) + QLatin1String(" degC")};
    };
    // What each shows of a level and the temperature one degree above it.
    auto showing = [](double value) {
        const QString one = QString::number(value, 'f', 1) + QLatin1String(" m");
        const QString two = QString::number(value, 'f', 2) + QLatin1String(" m");
        const QString degrees = QString::number(value + 1, 'f', 1) + QLatin1String(" degC");
        return QStringList{one, two, two, degrees, degrees, degrees};
    };
    setPlant(31.5);
    QTRY_COMPARE(shown(), showing(31.5));

    // From here the test starts the passes: one at the poll that will bring the new level,
    // so that its answer comes while the pass goes on, a step a turn.
    engine->pause();
    OneStepPerTurn turns;
    Comm *comm = Comm::instance();
    double was = 31.5;
    double next = 0;
    bool passStarted = false;
    bool passEnded = false;
    bool arrived = false;
    bool arrivedInPass = false;
    QStringList passShowed;
    comm->setMessageTap([&](const vorn::ruvo::msg::Message &message) {
        if (message.getMsgId() != tagRequest || passStarted)
            return;
        passStarted = true;
        engine->refreshInSteps();
    });
    // Frames go in between the steps of a pass, never inside one.
    const QMetaObject::Connection arrival = connect(comm, &Comm::tagValuesReceived, this, [&] {
        QVariant value;
        comm->bus_read_etiket_value(&value, level);
        if (arrived || value.toDouble() != next)
            return;
        arrived = true;
        arrivedInPass = passStarted && !passEnded;
    });
    const QMetaObject::Connection end = connect(engine, &ScadaEngine::sceneUpdated, this, [&] {
        if (passStarted && !passEnded) {
            passEnded = true;
            passShowed = shown();
        }
    });
    // Should the answer come after the pass ended, a new level is tried at the next poll.
    for (int attempt = 0; attempt < 5 && !arrivedInPass; ++attempt) {
        next = 20.5 + attempt;
        setPlant(next);
        passStarted = passEnded = arrived = false;
        QVERIFY(QTest::qWaitFor([&] { return passEnded && arrived; }, TestWait::Ms));
        if (arrivedInPass)
            break;
        engine->refreshInSteps();
        QTRY_COMPARE(shown(), showing(next));
        was = next;
    }
    comm->setMessageTap(nullptr);
    disconnect(arrival);
    disconnect(end);
    QVERIFY2(arrivedInPass, "no answer came while a pass went on");
    QCOMPARE(passShowed, showing(was));

    // The next pass shows the new level in every item.
    engine->resume();
    QTRY_COMPARE(shown(), showing(next));
}

QTEST_MAIN(TstPagePass)
#include "tst_pagepass.moc"
