// An alarm storm as the operator's screen takes it: the protocol client, the alarm hub, the
// shared active-alarm table and two alarm lists (the alarm page and a split view), each shown
// and painted. Measured is the whole process's CPU time per server list, from the frame's
// bytes read from the socket (taken into the connection's receive store in the pieces it
// reads, cut out into a message and handed to the protocol client) until both lists have
// repainted, the comparison on its worker thread included.
//   fill:   an empty table takes N active alarms (N = 1 000, 10 000 and 100 000); the floor
//           is the same rows put the plainest way into a QStandardItemModel shown in as
//           many plain QTreeViews, painted the same way
//   change: one alarm among N (10 000 and 100 000) is acknowledged (state, acknowledger,
//           message); the lists are sorted by state, so the acknowledged row moves. The
//           floor is the same cells set in a plain QStandardItemModel under a dynamically
//           sorting QSortFilterProxyModel per view, in plain QTreeViews with the view settings
//           of our lists (uniform row heights, the column widths they end up with, font,
//           alternating rows, selection mode, viewport size)
//   churn:  N alarms (100 and 1 000) spread over 100 000 turn between triggered and
//           acknowledged at every list; sorted by state, each goes from among the triggered
//           rows to the bottom and back. The floor is that of a change, with N changes
//   clear:  a flood's end: all N alarms (10 000 and 100 000) leave with one list. The floor is
//           the same rows taken as one block from a plain QStandardItemModel under a
//           dynamically sorting QSortFilterProxyModel per view, in plain QTreeViews, repainted
//   equal:  the server sends the list again unchanged, against one change among as many
//   memcmp: a second floor, what every list costs whatever is done with it: one comparison of
//           the frame's bytes with the last frame's, as a bare memcmp
#include "QorvexApi/connection/socketlisteners.h"
#include "QorvexApi/message/messageparser.h"
#include "QorvexApi/user/activealarmsmessage.h"
#include "alarms/activealarmmodelmanager.h"
#include "alarms/activealarmmodelrunner.h"
#include "alarms/activealarmswidget.h"
#include "alarms/alarmhandler.h"
#include "alarms/alarmplayer.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "support/processmeters.h"
#include "support/ratioreporter.h"
#include "widgets/kit/mtreeview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QPaintEvent>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int TenThousand = 10000;
constexpr int MaxAlarms = 100000;
constexpr int Channels = 20;
constexpr int Views = 2;
const QSize ViewSize(1200, 700);

using tvbench::processCpuSeconds;
using namespace vorn::ruvo;

// Everything queued and every repaint done, as at the end of an event-loop pass.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct Plant
{
    TagChannelItemModel db;
    QList<pAlarmItem_t> definitions;

    Plant()
    {
        for (int c = 1; c <= Channels; ++c) {
            pKanalDef_t channel;
            channel.Id = c;
            channel.Name = QStringLiteral("Area%1_PLC").arg(c);
            channel.Station = QStringLiteral("Unit %1").arg(c / 4 + 1);
            db.addChannel(channel);
        }
        for (int i = 0; i < MaxAlarms; ++i) {
            pEtiketDef_t tag;
            tag.Id = 1000 + i;
            tag.Name = QStringLiteral("Area%1_T%2").arg(i % Channels + 1).arg(tag.Id);
            tag.Kanal_Id = i % Channels + 1;
            db.addTag(tag);
            pAlarmItem_t alarm;
            alarm.Id = 1 + i;
            alarm.alarm_name = QStringLiteral("T%1 High").arg(tag.Id);
            alarm.alarm_desc = QStringLiteral("Value of tag %1 above its limit").arg(tag.Id);
            alarm.alarm_class = QStringLiteral("Process");
            alarm.tagID = tag.Id;
            db.addAlarm(alarm, false);
            definitions.append(alarm);
        }
    }

    static AlarmLog log(int index, int state)
    {
        AlarmLog a;
        a.logId = index + 1;
        a.alarmId = index + 1;
        a.value = 90.5 + index % 7;
        a.state = state;
        a.time1 = 1700000000000 + qint64(index) * 100;
        if (state == AlarmAcknowledged) {
            a.time2 = a.time1 + 5000;
            a.acknowledger = QStringLiteral("operator");
            a.ackMessage = QStringLiteral("seen");
        }
        return a;
    }

    static QList<AlarmLog> list(int count)
    {
        QList<AlarmLog> alarms;
        alarms.reserve(count);
        // Nine acknowledged before the last: the lists, sorted by state, end with them.
        for (int i = 0; i < count; ++i)
            alarms.append(log(i, i >= count - 10 && i < count - 1 ? AlarmAcknowledged : AlarmTriggered));
        return alarms;
    }

    // The frame the server sends the list in.
    static QByteArray frame(const QList<AlarmLog> &alarms)
    {
        user::ActiveAlarmsMessage sent;
        QList<AlarmLog *> records;
        records.reserve(alarms.size());
        for (const AlarmLog &alarm : alarms)
            records.append(const_cast<AlarmLog *>(&alarm)); // copied, not changed
        sent.setAlarmData(records);
        return QByteArray(sent.getBuffer(), sent.getBufferSize());
    }
};

// A frame as the connection hands it to the protocol client: just taken in, in a message of
// its own.
std::unique_ptr<msg::Message> arrived(const QByteArray &frame)
{
    auto message = std::make_unique<msg::Message>();
    message->setBuffer(frame.constData(), frame.size());
    return message;
}

// CPU time of the process and of this thread together, so that a timed region tells what
// the other threads of the process spent in it: the worker's and the sound thread's share
// in ours, nothing at all in a floor (anything there would be noise, not work of the path).
struct CpuMark
{
    double process = processCpuSeconds();
    double thread = tvbench::threadCpuSeconds();
};

struct CpuSpent
{
    double process = 0;
    double others = 0; // by threads other than this one
    static CpuSpent since(const CpuMark &mark)
    {
        const CpuMark now;
        return {now.process - mark.process, (now.process - mark.process) - (now.thread - mark.thread)};
    }
};

// Counts the repaints of the lists' viewports: every timed list must have painted both.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    qint64 area = 0;
    void watch(QWidget *viewport) { viewport->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            const QRect r = static_cast<QPaintEvent *>(event)->rect();
            area += qint64(r.width()) * r.height();
        }
        return false;
    }
};

Plant &plant()
{
    static Plant *p = new Plant; // kept to the end of the process, past the application
    return *p;
}

// The protocol client and the hub with the alarm page's list and a split view's list, shown.
struct Client
{
    std::vector<std::unique_ptr<ActiveAlarmsWidget>> lists;
    PaintCounter painted;
    msg::MessageParser parser; // the connection's receive store
    double guiSeconds = 0;     // of the lists delivered, on this thread
    double otherSeconds = 0;   // ... on the other threads: the worker's and the sound's
    std::atomic<int> taken{0}; // lists the worker has compared

    // The changed row in sight in both lists: the last alarm, acknowledged, is the bottom row
    // of a list sorted by state; triggered, the last of the triggered rows, ten rows above.
    void showBottom()
    {
        for (auto &list : lists)
            list->treeView()->scrollToBottom();
        settle();
    }

    Client()
    {
        CoreApp::instance()->setStepInterval(3600 * 1000);
        // No server sends the clock messages of a session here: the watchdog would end the
        // session it never had and leave a recovery running beside the figures.
        Comm::instance()->setWatchdogInterval(std::numeric_limits<int>::max());
        AlarmHandler *hub = AlarmHandler::instance();
        hub->setModel(&plant().db);
        hub->init(Comm::instance());
        hub->setAlarmDefinitions(&plant().definitions);
        // As the client core does: the sound follows the setting (on), so every list asks for it.
        hub->setSoundDisabled(!ProjectSettings::instance()->alarmSoundEnabled());
        hub->startModelProcess(true);
        // Told on the worker's thread, as it finishes a list.
        QObject::connect(
            hub->modelManager()->runner(), &ActiveAlarmModelRunner::listTaken, hub->modelManager()->runner(),
            [this] { ++taken; }, Qt::DirectConnection);
        for (int i = 0; i < Views; ++i) {
            lists.push_back(std::make_unique<ActiveAlarmsWidget>());
            lists.back()->resize(ViewSize);
            lists.back()->show();
            painted.watch(lists.back()->treeView()->viewport());
        }
        settle();
    }

    // Hands a frame's bytes in as the connection does: in the pieces it reads from the socket,
    // each appended to its receive store and every complete frame taken out into a message
    // and handed to the protocol client. Returns the process's CPU time from the first piece
    // until the worker has compared the list and the table, both lists and their repaints are
    // done. A list equal to the last leaves this thread out of it: it is done when the worker
    // has compared it, which this thread learns by looking now and then, uncounted, so that
    // the worker need not wake it (the client's worker wakes nobody for such a list). The
    // worker's and the sound thread's time counts whenever it falls: it is taken as the
    // process's less this thread's.
    enum class Expect
    {
        Changes,
        Equal
    };
    double deliver(const QByteArray &frame, Expect expect = Expect::Changes)
    {
        ActiveAlarmModelManager *manager = AlarmHandler::instance()->modelManager();
        bool applied = false;
        const QMetaObject::Connection done = QObject::connect(
            manager, &ActiveAlarmModelManager::activeAlarmListApplied, [&applied] { applied = true; });
        const int takenBefore = taken.load();
        const CpuMark start;
        for (int at = 0; at < frame.size(); at += vorn::core::socket::ReadChunkSize) {
            parser.appendBinaryData(frame.constData() + at,
                                    std::min(frame.size() - at, vorn::core::socket::ReadChunkSize));
            msg::Message message;
            while (parser.parseNextMessage(message))
                Comm::instance()->onMessageReceived(message);
        }
        double gui = 0;
        if (expect == Expect::Equal) {
            gui = tvbench::threadCpuSeconds() - start.thread;
            while (taken.load() == takenBefore)
                std::this_thread::sleep_for(std::chrono::microseconds(20));
        } else {
            // The worker compares on its own thread; this thread sleeps meanwhile.
            while (!applied)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            settle();
            gui = tvbench::threadCpuSeconds() - start.thread;
        }
        const CpuMark end;
        const double others = (end.process - end.thread) - (start.process - start.thread);
        guiSeconds += gui;
        otherSeconds += others;
        QObject::disconnect(done);
        return gui + others;
    }

    void restartMeters()
    {
        guiSeconds = 0;
        otherSeconds = 0;
    }

    void clear()
    {
        AlarmHandler::instance()->startModelProcess(true);
        settle();
    }
};

std::unique_ptr<Client> gClient; // gone before the application object

Client &client()
{
    if (!gClient)
        gClient = std::make_unique<Client>();
    return *gClient;
}

// The floor: a plain table with the same 12 columns, in plain tree views.
struct PlainClient
{
    QStandardItemModel model{0, AAC_ColumnCount};
    std::vector<std::unique_ptr<QTreeView>> views;

    PlainClient()
    {
        model.setHorizontalHeaderLabels(ActiveAlarmModelManager::headerLabels());
        for (int i = 0; i < Views; ++i) {
            views.push_back(std::make_unique<QTreeView>());
            views.back()->setModel(&model);
            views.back()->resize(ViewSize);
            views.back()->show();
        }
        settle();
    }

    static QList<QStandardItem *> row(const AlarmLog &a)
    {
        const int tagId = 999 + a.alarmId;
        const int channel = (a.alarmId - 1) % Channels + 1;
        QList<QStandardItem *> items;
        auto *state = new QStandardItem(ActiveAlarmModelManager::stateToString(a.state));
        state->setBackground(ActiveAlarmModelManager::stateToColor(a.state));
        items << state << new QStandardItem(a.acknowledger) << new QStandardItem(a.ackMessage)
              << new QStandardItem(QString::number(a.alarmId)) << new QStandardItem(QStringLiteral("Unit"))
              << new QStandardItem(QStringLiteral("Area%1_PLC").arg(channel))
              << new QStandardItem(QStringLiteral("Process"))
              << new QStandardItem(QStringLiteral("T%1 High").arg(tagId))
              << new QStandardItem(QStringLiteral("Value of tag %1 above its limit").arg(tagId))
              << new QStandardItem(QString::number(a.value, 'g', 6))
              << new QStandardItem(QStringLiteral("Area%1_T%2").arg(channel).arg(tagId))
              << new QStandardItem(ActiveAlarmModelManager::eventTimeText(a));
        return items;
    }
};

std::unique_ptr<PlainClient> gPlainClient;

PlainClient &plainClient()
{
    if (!gPlainClient)
        gPlainClient = std::make_unique<PlainClient>();
    return *gPlainClient;
}

// The two lists of the change figures: the last alarm triggered, then acknowledged. Sorted by
// state, the changed row keeps its place between the triggered and the acknowledged rows.
struct ChangeLists
{
    QList<AlarmLog> triggered;
    QList<AlarmLog> acknowledged;
    int changed;

    explicit ChangeLists(int count)
        : triggered(Plant::list(count))
        , acknowledged(triggered)
        , changed(count - 1)
    {
        acknowledged[changed] = Plant::log(changed, AlarmAcknowledged);
    }
};

// What the client's alarm lists show the change with: the same settings make the floor's
// views, so that the floor paints what ours paints (the same cells at the same widths in a
// viewport of the same size) and only the way there differs.
struct ListViewSettings
{
    QSize viewSize;     // the tree view's, frame included
    QSize viewportSize; // what that leaves for the rows
    QFont font;
    bool alternatingRowColors = false;
    QAbstractItemView::SelectionMode selectionMode = QAbstractItemView::SingleSelection;
    QVector<int> columnWidths; // as fitted by the client at the changed row

    void applyTo(QTreeView *view) const
    {
        view->setFont(font);
        view->setAlternatingRowColors(alternatingRowColors);
        view->setSelectionMode(selectionMode);
        view->resize(viewSize);
        for (int column = 0; column < columnWidths.size(); ++column)
            view->header()->resizeSection(column, columnWidths.at(column));
    }
};

// The settings of the client's lists as they end up for N alarms: filled with the changed
// list, at the bottom where the changed row is, their columns fitted. Taken once per N.
const ListViewSettings &clientViewSettings(int count)
{
    static std::map<int, ListViewSettings> taken;
    const auto found = taken.find(count);
    if (found != taken.end())
        return found->second;
    Client &c = client();
    const ChangeLists lists(count);
    c.clear();
    const QByteArray triggered = Plant::frame(lists.triggered);
    const QByteArray acknowledged = Plant::frame(lists.acknowledged);
    c.deliver(triggered);
    c.deliver(acknowledged);
    c.showBottom();
    // The lists fit their columns to the rows in sight when a list changes them, not when
    // scrolled: the changes there fit them as they are while the figure is taken.
    c.deliver(triggered);
    c.deliver(acknowledged);
    const MTreeView *view = c.lists.front()->treeView();
    ListViewSettings settings;
    settings.viewSize = view->size();
    settings.viewportSize = view->viewport()->size();
    settings.font = view->font();
    settings.alternatingRowColors = view->alternatingRowColors();
    settings.selectionMode = view->selectionMode();
    for (int column = 0; column < view->header()->count(); ++column)
        settings.columnWidths.append(view->header()->sectionSize(column));
    c.clear();
    return taken.emplace(count, settings).first->second;
}

// The floor of a change: a plain model under a dynamically sorting proxy per view, in plain
// tree views with uniform row heights and the client's view settings, sorted by state as our
// lists are.
struct PlainSortedClient
{
    QStandardItemModel model{0, AAC_ColumnCount};
    std::vector<std::unique_ptr<QSortFilterProxyModel>> proxies;
    std::vector<std::unique_ptr<QTreeView>> views;
    PaintCounter painted;

    PlainSortedClient(const QList<AlarmLog> &alarms, const ListViewSettings &settings)
    {
        model.setHorizontalHeaderLabels(ActiveAlarmModelManager::headerLabels());
        for (const AlarmLog &a : alarms)
            model.appendRow(PlainClient::row(a));
        for (int i = 0; i < Views; ++i) {
            proxies.push_back(std::make_unique<QSortFilterProxyModel>());
            proxies.back()->setDynamicSortFilter(true);
            proxies.back()->setSourceModel(&model);
            views.push_back(std::make_unique<QTreeView>());
            views.back()->setUniformRowHeights(true);
            views.back()->setModel(proxies.back().get());
            views.back()->setSortingEnabled(true);
            views.back()->sortByColumn(AAC_State, Qt::DescendingOrder);
            settings.applyTo(views.back().get());
            views.back()->show();
            painted.watch(views.back()->viewport());
        }
        settle();
    }

    // The cells a list changes when this alarm's state changes, set as a plain model takes them.
    void set(int row, const AlarmLog &a)
    {
        QStandardItem *stateItem = model.item(row, AAC_State);
        stateItem->setBackground(ActiveAlarmModelManager::stateToColor(a.state));
        stateItem->setText(ActiveAlarmModelManager::stateToString(a.state));
        model.item(row, AAC_Acknowledger)->setText(a.acknowledger);
        model.item(row, AAC_AckMessage)->setText(a.ackMessage);
    }

    // True when every view lays its rows out as the client's lists do.
    bool matches(const ListViewSettings &settings) const
    {
        for (const auto &view : views) {
            if (view->viewport()->size() != settings.viewportSize)
                return false;
            for (int column = 0; column < settings.columnWidths.size() - 1; ++column) {
                if (view->header()->sectionSize(column) != settings.columnWidths.at(column))
                    return false;
            }
        }
        return true;
    }
};

// Repaints per timed list of both views, as a counter: below 2, a list went unpainted.
void countPaints(benchmark::State &state, int paints, qint64 area = 0)
{
    state.counters["area"] = benchmark::Counter(double(area), benchmark::Counter::kAvgIterations);
    state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}

// CPU time per list on this thread and on the process's other threads, as counters.
void countThreads(benchmark::State &state, double guiSeconds, double otherSeconds)
{
    state.counters["gui_us"] = benchmark::Counter(guiSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["others_us"] = benchmark::Counter(otherSeconds * 1e6, benchmark::Counter::kAvgIterations);
}

// The timed loop of a change figure: the list turns about between its acknowledged and its
// triggered form, each turn timed from the frame's bytes until both lists have repainted.
void timeTurnAbout(benchmark::State &state, Client &c, const QByteArray &triggered,
                   const QByteArray &acknowledged)
{
    bool acked = true;
    const int paintsBefore = c.painted.paints;
    const qint64 areaBefore = c.painted.area;
    c.restartMeters();
    for (auto _ : state) {
        acked = !acked;
        state.SetIterationTime(c.deliver(acked ? acknowledged : triggered));
    }
    countPaints(state, c.painted.paints - paintsBefore, c.painted.area - areaBefore);
    countThreads(state, c.guiSeconds, c.otherSeconds);
    state.SetItemsProcessed(state.iterations());
    c.clear();
}

// The same for a floor, which sets the cells itself: `change(acked)` sets them, the turn is
// timed until both views have repainted. The floor was left acknowledged.
template <typename Change>
void timeTurnAbout(benchmark::State &state, PlainSortedClient &c, Change change)
{
    bool acked = true;
    const int paintsBefore = c.painted.paints;
    const qint64 areaBefore = c.painted.area;
    double guiSeconds = 0;
    double otherSeconds = 0;
    for (auto _ : state) {
        acked = !acked;
        const CpuMark start;
        change(acked);
        settle();
        const CpuSpent spent = CpuSpent::since(start);
        guiSeconds += spent.process - spent.others;
        otherSeconds += spent.others;
        state.SetIterationTime(spent.process);
    }
    countPaints(state, c.painted.paints - paintsBefore, c.painted.area - areaBefore);
    countThreads(state, guiSeconds, otherSeconds);
    state.SetItemsProcessed(state.iterations());
}

void BM_StormFill(benchmark::State &state)
{
    const QByteArray frame = Plant::frame(Plant::list(int(state.range(0))));
    Client &c = client();
    int paints = 0;
    double longestStep = 0;
    for (auto _ : state) {
        c.clear();
        const int paintsBefore = c.painted.paints;
        vorn::core::TurnBudget::current().resetLongestStep();
        state.SetIterationTime(c.deliver(frame));
        paints += c.painted.paints - paintsBefore;
        longestStep = std::max(longestStep, vorn::core::TurnBudget::current().longestStep().cpuMs);
    }
    countPaints(state, paints);
    // What holds the GUI thread longest while the list goes in: no step is cut.
    state.counters["longest_step_ms"] = longestStep;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    c.clear();
}

void BM_PlainFill(benchmark::State &state)
{
    const QList<AlarmLog> alarms = Plant::list(int(state.range(0)));
    PlainClient &c = plainClient();
    for (auto _ : state) {
        c.model.removeRows(0, c.model.rowCount());
        settle();
        const double start = processCpuSeconds();
        for (const AlarmLog &a : alarms)
            c.model.appendRow(PlainClient::row(a));
        settle();
        state.SetIterationTime(processCpuSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    c.model.removeRows(0, c.model.rowCount());
    settle();
}

// One alarm among N is acknowledged, then returns to triggered, turn about.
void BM_StormOneChange(benchmark::State &state)
{
    Client &c = client();
    const ChangeLists lists(int(state.range(0)));
    const QByteArray triggered = Plant::frame(lists.triggered);
    const QByteArray acknowledged = Plant::frame(lists.acknowledged);
    c.clear();
    c.deliver(triggered);
    c.deliver(acknowledged);
    c.showBottom();
    timeTurnAbout(state, c, triggered, acknowledged);
}

// The same list again, unchanged.
void BM_StormEqualList(benchmark::State &state)
{
    Client &c = client();
    const int count = int(state.range(0));
    const QByteArray frame = Plant::frame(Plant::list(count));
    c.clear();
    c.deliver(frame);
    c.restartMeters();
    for (auto _ : state)
        state.SetIterationTime(c.deliver(frame, Client::Expect::Equal)); // a frame of its own each time
    countThreads(state, c.guiSeconds, c.otherSeconds);
    state.SetItemsProcessed(state.iterations());
    c.clear();
}

void BM_PlainOneChange(benchmark::State &state)
{
    const ChangeLists lists(int(state.range(0)));
    const ListViewSettings &settings = clientViewSettings(int(state.range(0)));
    PlainSortedClient c(lists.triggered, settings);
    if (!c.matches(settings)) {
        state.SkipWithError("the plain views do not lay out as the client's lists");
        return;
    }
    // As for ours: the changed row in sight, at the bottom of both lists.
    auto change = [&c, &lists](bool ack) {
        c.set(lists.changed, ack ? lists.acknowledged.at(lists.changed) : lists.triggered.at(lists.changed));
    };
    change(true);
    settle();
    for (auto &view : c.views)
        view->scrollToBottom();
    settle();
    timeTurnAbout(state, c, change);
}

// A flood's end: the list that follows a flood of N alarms holds none of them.
void BM_StormClear(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QByteArray flood = Plant::frame(Plant::list(count));
    const QByteArray calm = Plant::frame({});
    Client &c = client();
    c.clear();
    int paints = 0;
    double gui = 0;
    double others = 0;
    for (auto _ : state) {
        c.deliver(flood);
        c.restartMeters();
        const int paintsBefore = c.painted.paints;
        state.SetIterationTime(c.deliver(calm));
        gui += c.guiSeconds;
        others += c.otherSeconds;
        paints += c.painted.paints - paintsBefore;
    }
    countPaints(state, paints);
    countThreads(state, gui, others);
    state.SetItemsProcessed(state.iterations());
    c.clear();
}

// Its floor: the rows go as one block from a plain model under a sorting proxy per view.
void BM_PlainClear(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QList<AlarmLog> alarms = Plant::list(count);
    PlainSortedClient c({}, clientViewSettings(MaxAlarms));
    double gui = 0;
    double others = 0;
    for (auto _ : state) {
        // Filled untimed with the proxies away, each sorting the rows once when back.
        for (auto &proxy : c.proxies)
            proxy->setSourceModel(nullptr);
        for (const AlarmLog &a : alarms)
            c.model.appendRow(PlainClient::row(a));
        for (auto &proxy : c.proxies)
            proxy->setSourceModel(&c.model);
        settle();
        const CpuMark start;
        c.model.removeRows(0, c.model.rowCount());
        settle();
        const CpuSpent spent = CpuSpent::since(start);
        gui += spent.process - spent.others;
        others += spent.others;
        state.SetIterationTime(spent.process);
    }
    countThreads(state, gui, others);
    state.SetItemsProcessed(state.iterations());
}

// The lists of a churn among N alarms: `changes` of them, spread over the triggered rows, are
// acknowledged in the one and triggered in the other.
struct ChurnLists
{
    QList<AlarmLog> triggered;
    QList<AlarmLog> acknowledged;
    QVector<int> changed;

    ChurnLists(int count, int changes)
        : triggered(Plant::list(count))
        , acknowledged(triggered)
    {
        for (int i = 0; i < changes; ++i) {
            changed.append(int(qint64(i) * (count - 10) / changes));
            acknowledged[changed.last()] = Plant::log(changed.last(), AlarmAcknowledged);
        }
    }
};

void BM_StormChurn(benchmark::State &state)
{
    Client &c = client();
    const ChurnLists lists(MaxAlarms, int(state.range(0)));
    const QByteArray triggered = Plant::frame(lists.triggered);
    const QByteArray acknowledged = Plant::frame(lists.acknowledged);
    c.clear();
    c.deliver(triggered);
    c.deliver(acknowledged);
    timeTurnAbout(state, c, triggered, acknowledged);
}

void BM_PlainChurn(benchmark::State &state)
{
    const ChurnLists lists(MaxAlarms, int(state.range(0)));
    const ListViewSettings &settings = clientViewSettings(MaxAlarms);
    PlainSortedClient c(lists.triggered, settings);
    if (!c.matches(settings)) {
        state.SkipWithError("the plain views do not lay out as the client's lists");
        return;
    }
    auto change = [&c, &lists](const QList<AlarmLog> &alarms) {
        for (int row : lists.changed)
            c.set(row, alarms.at(row));
    };
    change(lists.acknowledged);
    settle();
    timeTurnAbout(state, c, [&](bool acked) { change(acked ? lists.acknowledged : lists.triggered); });
}

// A floor of one frame per iteration: `setup()` untimed (what the floor is handed), then
// `timed(setup's result)` in process CPU time; the other threads' share is counted apart.
template <typename Setup, typename Timed>
void timeFrameFloor(benchmark::State &state, qint64 frameBytes, Setup setup, Timed timed)
{
    int differ = 0;
    double guiSeconds = 0;
    double otherSeconds = 0;
    for (auto _ : state) {
        const auto handed = setup();
        const CpuMark start;
        differ += timed(handed) ? 1 : 0;
        const CpuSpent spent = CpuSpent::since(start);
        guiSeconds += spent.process - spent.others;
        otherSeconds += spent.others;
        state.SetIterationTime(spent.process);
    }
    benchmark::DoNotOptimize(differ);
    countThreads(state, guiSeconds, otherSeconds);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * frameBytes);
}

// The second floor: every byte of a list must be looked at to know whether it changed. One
// memcmp of the frame just taken in with the last one, in the same state of the caches.
// (Google Benchmark's CPU column of this figure counts this thread over the whole iteration,
// the frame's untimed copy into its message included; the timed memcmp is the time column.)
void BM_FrameMemcmp(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QByteArray frame = Plant::frame(Plant::list(count));
    const std::unique_ptr<msg::Message> last = arrived(frame);
    timeFrameFloor(
        state, frame.size(), [&frame] { return arrived(frame); },
        [&last](const std::unique_ptr<msg::Message> &message) {
            return std::memcmp(message->getBuffer() + msg::Message::ParameterOffset,
                               last->getBuffer() + msg::Message::ParameterOffset,
                               size_t(message->getBufferSize() - msg::Message::SizeOfAllFrame)) != 0;
        });
}

// The third floor: what any client pays to learn whether a pushed list changed. The frame is
// taken in from its read pieces into a buffer kept for it, as the cheapest reader of a socket
// would, and compared once with the last frame kept. No decode, no model, no view.
void BM_FrameReadIn(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QByteArray frame = Plant::frame(Plant::list(count));
    const QByteArray last = frame;
    // One buffer for every frame, allocated once: no allocation or page fault is timed.
    std::vector<char> in(size_t(frame.size()));
    timeFrameFloor(
        state, frame.size(), [] { return 0; },
        [&frame, &last, &in](int) {
            for (int at = 0; at < frame.size(); at += vorn::core::socket::ReadChunkSize)
                std::memcpy(in.data() + at, frame.constData() + at,
                            size_t(std::min(frame.size() - at, vorn::core::socket::ReadChunkSize)));
            return std::memcmp(in.data(), last.constData(), in.size()) != 0;
        });
}

} // namespace

BENCHMARK(BM_StormFill)
    ->Arg(1000)
    ->Arg(TenThousand)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_PlainFill)
    ->Arg(1000)
    ->Arg(TenThousand)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
// A plant-size storm: a few seconds per fill, so a fixed number of rounds.
BENCHMARK(BM_StormFill)->Arg(MaxAlarms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PlainFill)->Arg(MaxAlarms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
// Per-list figures: five repetitions each, compared by their medians; under a profiler
// (ALARM_PROFILE set) one long run each of a fixed number of lists, so that the profile holds
// one set-up (a fill of the whole list) and not one per round of finding the iterations.
void perList(benchmark::internal::Benchmark *b)
{
    const bool profiled = qEnvironmentVariableIsSet("ALARM_PROFILE");
    b->Arg(TenThousand)->Arg(MaxAlarms)->UseManualTime()->Unit(benchmark::kMicrosecond);
    if (profiled)
        b->Iterations(10000);
    else
        b->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_StormOneChange)->Apply(perList);
BENCHMARK(BM_StormEqualList)->Apply(perList);
BENCHMARK(BM_PlainOneChange)->Apply(perList);
BENCHMARK(BM_FrameMemcmp)->Apply(perList);
BENCHMARK(BM_FrameReadIn)->Apply(perList);
// Clearing figures: a fill of the whole list, untimed, before each.
BENCHMARK(BM_StormClear)->Arg(TenThousand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PlainClear)->Arg(TenThousand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StormClear)->Arg(MaxAlarms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PlainClear)->Arg(MaxAlarms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
// Churn figures: an even number of lists per round, so that rows go both ways as often.
void perChurn(benchmark::internal::Benchmark *b)
{
    b->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
    if (qEnvironmentVariableIsSet("ALARM_PROFILE"))
        b->Iterations(400);
    else
        b->Iterations(8)->Repetitions(3)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_StormChurn)->Apply(perChurn);
BENCHMARK(BM_PlainChurn)->Apply(perChurn);

// Time of `slower` over time of `faster` from their rates; 0 when one is missing.
double rateRatio(const tvbench::RatioReporter &reporter, const char *faster, const char *slower)
{
    const double a = reporter.rate(faster, "items_per_second");
    const double b = reporter.rate(slower, "items_per_second");
    return a > 0 && b > 0 ? a / b : 0;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    qputenv("XDG_DATA_HOME", settings.path().toUtf8() + "/data");
    ProjectSettings::useCredentialStore(new MemoryCredentialStore);
    QApplication app(argc, argv);
    AlarmPlayer::setOutputEnabled(false);
    benchmark::Initialize(&argc, argv);
    tvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nProcess CPU time per list, ours / plain model in %d plain views (goal <= 2; the change\n"
                "against a sorting proxy per view with uniform rows):\n",
                Views);
    reporter.printRatio("fill 10 000 alarms", "BM_PlainFill/10000", "BM_StormFill/10000", "items_per_second");
    reporter.printRatio("fill 1 000 alarms", "BM_PlainFill/1000", "BM_StormFill/1000", "items_per_second");
    reporter.printRatio("one change among 10 000", "BM_PlainOneChange/10000", "BM_StormOneChange/10000",
                        "items_per_second");
    reporter.printRatio("fill 100 000 alarms", "BM_PlainFill/100000", "BM_StormFill/100000",
                        "items_per_second");
    reporter.printRatio("one change among 100 000", "BM_PlainOneChange/100000", "BM_StormOneChange/100000",
                        "items_per_second");
    reporter.printRatio("clear 10 000 alarms", "BM_PlainClear/10000", "BM_StormClear/10000",
                        "items_per_second");
    reporter.printRatio("clear 100 000 alarms", "BM_PlainClear/100000", "BM_StormClear/100000",
                        "items_per_second");
    reporter.printRatio("churn of 100 among 100 000", "BM_PlainChurn/100", "BM_StormChurn/100",
                        "items_per_second");
    reporter.printRatio("churn of 1 000 among 100 000", "BM_PlainChurn/1000", "BM_StormChurn/1000",
                        "items_per_second");
    // Time per list grows with the list: ten times the alarms, at most twelve times the time.
    const double per1k = reporter.rate("BM_StormFill/1000", "items_per_second");
    const double per10k = reporter.rate("BM_StormFill/10000", "items_per_second");
    const double per100k = reporter.rate("BM_StormFill/100000", "items_per_second");
    if (per1k > 0 && per10k > 0)
        std::printf("  %-28s %.3f  (goal <= 12)\n", "10 000 vs 1 000 alarms", 10.0 * per1k / per10k);
    if (per10k > 0 && per100k > 0)
        std::printf("  %-28s %.3f  (goal <= 12)\n", "100 000 vs 10 000 alarms", 10.0 * per10k / per100k);
    // One change should not grow with the list at all.
    const double change10k = reporter.rate("BM_StormOneChange/10000", "items_per_second");
    const double change100k = reporter.rate("BM_StormOneChange/100000", "items_per_second");
    if (change10k > 0 && change100k > 0)
        std::printf("  %-28s %.3f  (time of one change among 100 000 / among 10 000)\n",
                    "one change, 100k vs 10k", change10k / change100k);
    for (const char *n : {"10000", "100000"}) {
        const std::string count(n);
        const double ours = reporter.rate("BM_StormOneChange/" + count, "items_per_second");
        const double plain = reporter.rate("BM_PlainOneChange/" + count, "items_per_second");
        const double bare = reporter.rate("BM_FrameMemcmp/" + count, "items_per_second");
        if (ours > 0 && plain > 0 && bare > 0) {
            std::printf("  %-28s %.3f  (the bare memcmp of the frame / the plain change: what no client "
                        "can go below)\n",
                        ("memcmp / plain, " + count).c_str(), plain / bare);
            std::printf("  %-28s %.3f  (one change / (plain change + bare memcmp))\n",
                        ("change / both floors, " + count).c_str(), (1 / ours) / (1 / plain + 1 / bare));
            const double equal = reporter.rate("BM_StormEqualList/" + count, "items_per_second");
            if (equal > 0)
                std::printf("  %-28s %.3f  (an equal list / the bare memcmp)\n",
                            ("equal / memcmp, " + count).c_str(), bare / equal);
            const double readIn = reporter.rate("BM_FrameReadIn/" + count, "items_per_second");
            if (readIn > 0) {
                std::printf("  %-28s %.3f  (one change / (plain change + the frame read in and compared))\n",
                            ("change / receiving floor, " + count).c_str(),
                            (1 / ours) / (1 / plain + 1 / readIn));
                if (equal > 0)
                    std::printf("  %-28s %.3f  (an equal list / the frame read in and compared)\n",
                                ("equal / receiving floor, " + count).c_str(), readIn / equal);
                std::printf("  %-28s %.3f  (the least an equal list can cost / the floor's whole change)\n",
                            ("read in / plain, " + count).c_str(), plain / readIn);
            }
        }
    }
    std::printf("  %-28s %.3f  (goal <= 0.05)\n", "equal list / one change, 10k",
                rateRatio(reporter, "BM_StormOneChange/10000", "BM_StormEqualList/10000"));
    std::printf("  %-28s %.3f  (goal <= 0.05)\n", "equal list / one change, 100k",
                rateRatio(reporter, "BM_StormOneChange/100000", "BM_StormEqualList/100000"));
    gClient.reset();
    gPlainClient.reset();
    return 0;
}
