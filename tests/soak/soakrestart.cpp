// The client closed, or killed while it writes its cache, and started again
// from what it wrote. A restart inside this process would not do: the
// settings, the credential store and the page store are process-wide and
// read once, so a window built again here would find the first one's values
// in memory rather than in its files. Each start is therefore a child
// process (this program with --client-child) over the run's folders.

#include "soak.h"
#include "soakcredentials.h"

#include "ui_mainwindow.h"

#include "QorvexApi/user/tagrequestmessage.h"
#include "alarms/activealarmtable.h"
#include "alarms/alarmhandler.h"
#include "app/startup.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "core/projectfolder.h"
#include "core/projectsettings.h"
#include "core/tagvaluetable.h"
#include "pages/mappageview.h"
#include "pages/pageitemfactory.h"
#include "pages/texts/tagtext.h"
#include "pages/texts/webframeitem.h"
#include "pages/texts/webpage.h"
#include "support/plainmapview.h"
#include "widgets/kit/fancytabwidget.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <signal.h>

namespace {

// How long a restarted client may take to come up (log in, download, load,
// first values), and to end once told to close.
#ifdef SOAK_ASAN
constexpr qint64 ComeUpMs = 150000;
#else
constexpr qint64 ComeUpMs = 60000;
#endif
constexpr qint64 CloseMs = 30000;
// A page that reads tags has asked for them well within this.
constexpr qint64 NoPollOnShownPageMs = 10000;

const char *const KindNames[] = {"closed by Exit", "closed by its window", "killed in its download",
                                 "killed writing its cache"};

QString credentialsPath(const QString &home)
{
    return home + QStringLiteral("/credentials.ini");
}

// What a load cut short leaves beside a project: its staging folder, or the
// project folder a swap set aside (and their locks).
const QRegularExpression &leftoverName()
{
    static const QRegularExpression name(
        QStringLiteral("^\\.(.+)-(?:staging-[A-Za-z0-9]{6}|old-[0-9a-f]{32})(\\.lock)?$"));
    return name;
}

QStringList leftovers(const QString &root)
{
    QStringList found;
    for (const QFileInfo &user : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QFileInfo &entry :
             QDir(user.filePath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (leftoverName().match(entry.fileName()).hasMatch())
                found << entry.filePath();
        }
    }
    return found;
}

bool stagingIn(const QString &root)
{
    for (const QString &path : leftovers(root)) {
        if (path.contains(QLatin1String("-staging-")))
            return true;
    }
    return false;
}

// Every per-user settings file's project version, by its path.
QHash<QString, quint64> storedVersions(const QString &root)
{
    QHash<QString, quint64> versions;
    QDirIterator it(root, {QStringLiteral("user__*.ini")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        versions.insert(
            path,
            QSettings(path, QSettings::IniFormat).value(QStringLiteral("ProjectVersion")).toULongLong());
    }
    return versions;
}

QString settingsLine(const ProjectSettings *s)
{
    QStringList profiles;
    for (const UserProfile &p : const_cast<ProjectSettings *>(s)->profiles())
        profiles << p.profileName + QLatin1Char('/') + p.userName + QLatin1Char('/') + p.serverAddress +
                        (p.password.isEmpty() ? QStringLiteral("/-") : QStringLiteral("/*"));
    QStringList hidden;
    for (int c : s->hiddenPagesForAlarmMonitor())
        hidden << QString::number(c);
    return QStringLiteral("remember=%1 user=%2 address=%3 password=%4 profiles=%5 selector=%6 overlay=%7 "
                          "language=%8 hidden=%9")
        .arg(s->rememberUser())
        .arg(s->userName(), s->serverIp(),
             s->userPwd().isEmpty() ? QStringLiteral("none") : QStringLiteral("kept"),
             profiles.join(QLatin1Char(',')))
        .arg(s->showPageSelector())
        .arg(s->drawConnectFailOverlay())
        .arg(s->locale(), hidden.join(QLatin1Char(',')));
}

// The restarted client's side (and a second station's): reports, a line each,
// what the parent judges, and takes its commands ("login USER PASSWORD ADDRESS
// REMEMBER", "ack N", "write TAG VALUE", "exit", "close") from standard input.
class ChildClient : public QObject
{
public:
    explicit ChildClient(MainWindow *window, const QString &plant)
        : m_window(window)
        , m_plant(plant)
        , m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        for (const QString &id :
             qEnvironmentVariable("SOAK_UNANSWERED_TAGS").split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_unanswered.insert(id.toInt());
        say(QStringLiteral("settings ") + settingsLine(ProjectSettings::instance()));
        say(CoreApp::instance()->isStateTimerActive() ? QStringLiteral("login auto")
                                                      : QStringLiteral("login page"));
        connect(CoreApp::instance(), &CoreApp::guiStateChanged, this,
                [this](GuiStates state, const QString &text) { noteState(state, text); });
        // The tags the shown page polls, from the requests that go out.
        Comm::instance()->setMessageTap([this](const vorn::ruvo::msg::Message &message) {
            if (m_running && message.getMsgId() == vorn::ruvo::user::TagRequestMessage::MessageId)
                for (int id : vorn::ruvo::user::TagRequestMessage(message).getTagIds())
                    m_polled.insert(id);
        });
        if (m_plant == QLatin1String("restart-no-values"))
            connect(Comm::instance(), &Comm::tagValuesReceived, this, [this] { forgetPolledValues(); });
        connect(&m_input, &QSocketNotifier::activated, this, [this] { readCommands(); });
        connect(&m_look, &QTimer::timeout, this, [this] { look(); });
        m_look.start(100);
    }

    static void say(const QString &line)
    {
        std::fprintf(stdout, "child: %s\n", qPrintable(line));
        std::fflush(stdout);
    }

private:
    void noteState(GuiStates state, const QString &text)
    {
        if (state == GUI_AUTHENTICATED) {
            say(QStringLiteral("user ") + InstantSettings::instance()->userName());
            say(QStringLiteral("project ") + ProjectSettings::instance()->proSpecSettingsPath());
            // The page the client saved to open again, as it read it for this login.
            const ProjectSettings *settings = ProjectSettings::instance();
            m_savedPage = settings->loadLatestVisitedPage() ? settings->latestVisitedPageId() : -1;
        } else if (state == GUI_REQUESTING_PROJECT || state == GUI_REQUESTING_PROJECT_AGAIN) {
            say(QStringLiteral("download"));
        } else if (state == GUI_DOWNLOAD_PROGRESS) {
            say(QStringLiteral("part ") + text);
        } else if (state == GUI_PROJECT_LOADED) {
            // The window has built the pages and opened one (its slot ran first).
            noteReopened();
        } else if (state == GUI_LOGIN_ERROR || state == GUI_VERSION_ERROR ||
                   state == GUI_SERVER_NOT_RESPONDING) {
            say(QStringLiteral("error %1").arg(int(state)));
        }
    }

    // The page opened once the pages were built, with the page saved to open
    // again (when the loaded project still holds it) and the first tab's page.
    void noteReopened()
    {
        PageStore *store = PageStore::instance();
        if (!store || store->count() == 0)
            return;
        ScadaPageData *first = store->getPageAtIndex(0);
        if (m_plant == QLatin1String("restart-wrong-page")) {
            // Another tab page than the one the client opened, as a client that opens the wrong one.
            const pWindowListItem_t *opened = store->currentTabWindow();
            for (ScadaPageData *page : store->getPages()) {
                if (page->window.pageType == PageTypeTab && page->window.tabIndex >= 0 &&
                    (!opened || page->window.pageId != opened->pageId))
                    m_window->tabWidget()->setCurrentIndex(page->window.tabIndex);
            }
        }
        const pWindowListItem_t *shown = store->currentTabWindow();
        say(QStringLiteral("reopened %1 saved %2 %3 first %4")
                .arg(shown ? shown->pageId : -1)
                .arg(m_savedPage)
                .arg(m_savedPage >= 0 && store->getPageWithID(m_savedPage) ? QStringLiteral("present")
                                                                           : QStringLiteral("absent"))
                .arg(first ? first->window.pageId : -1));
    }

    // Values shown on the page: every tag its polls asked for that the loaded
    // project defines holds the server's answer, and no text of it whose tags
    // the project defines still reads "no value yet". Else what is missing.
    QString valuesMissing() const
    {
        const TagValueTable &table = Comm::instance()->tagTable();
        int defined = 0;
        QStringList missing;
        for (int id : m_polled) {
            if (!answered(id))
                continue;
            ++defined;
            const pEtiketItem_t *slot = table.peek(static_cast<unsigned long>(id));
            if (!slot || slot->status == TagValueTable::NoValueStatus)
                missing << QStringLiteral("tag %1").arg(id);
        }
        if (defined == 0)
            return QStringLiteral("no tag of the project polled");
        const pWindowListItem_t *shown = PageStore::instance()->currentTabWindow();
        pEtiketItem_t none{};
        none.status = TagValueTable::NoValueStatus;
        const QString noValue = TagText::stateText(none);
        for (const PageCheck::Probe &probe :
             PageCheck::probes(shown && shown->view ? shown->view->scene() : nullptr)) {
            if (probe.kind != PageCheck::Probe::Text && probe.kind != PageCheck::Probe::Cell)
                continue;
            const bool allAnswered = std::all_of(probe.tagIds.begin(), probe.tagIds.end(),
                                                 [this](int id) { return answered(id); });
            const QString text = PageCheck::shownText(probe);
            if (allAnswered && text.contains(noValue))
                missing << QStringLiteral("\"%1\"").arg(text.left(40));
        }
        return missing.mid(0, 8).join(QStringLiteral(", "));
    }

    // A tag the server answers: one the loaded project defines, and the server's plant does
    // not leave unanswered.
    bool answered(int id) const
    {
        return Comm::instance()->tagTable().isDefined(static_cast<unsigned long>(id)) &&
               !m_unanswered.contains(id);
    }

    // The planted fault: the values the page polled are dropped as they come.
    void forgetPolledValues()
    {
        auto &table = const_cast<TagValueTable &>(Comm::instance()->tagTable());
        for (int id : qAsConst(m_polled)) {
            pEtiketItem_t none{};
            none.tagId = static_cast<quint32>(id);
            none.status = TagValueTable::NoValueStatus;
            if (const pEtiketItem_t *slot = table.peek(static_cast<unsigned long>(id)))
                none.typeCode = slot->typeCode;
            table.apply(none);
        }
    }

    void look()
    {
        Ui::MainWindow *ui = m_window->form();
        const bool running = CoreApp::instance()->appState() == A_RUNNING &&
                             ui->stackedWidget->currentWidget() == ui->page_scada && PageStore::instance() &&
                             PageStore::instance()->count() > 0;
        if (running && !m_running) {
            say(QStringLiteral("running %1").arg(PageStore::instance()->count()));
            m_runningSince.start();
            m_polled.clear();
        }
        m_running = running;
        const pWindowListItem_t *shown = running ? PageStore::instance()->currentTabWindow() : nullptr;
        const QString missing = shown && !m_live ? valuesMissing() : QString();
        if (shown && !m_live && missing.isEmpty()) {
            m_live = true;
            say(QStringLiteral("live %1").arg(shown->pageId));
        }
        // What it waits for, now and then: the way to a failure's report.
        if (!missing.isEmpty() && (!m_waitSaid.isValid() || m_waitSaid.elapsed() > 10000)) {
            m_waitSaid.start();
            say(QStringLiteral("waiting for values on page %1: %2").arg(shown->pageId).arg(missing));
        }
        // The page it came back to may poll no tag (the map, a page of links):
        // only then does the operator go to the first tab, whose values must
        // then be shown.
        if (running && !m_live && !m_toFirstTab && m_polled.isEmpty() && m_runningSince.isValid() &&
            m_runningSince.elapsed() > NoPollOnShownPageMs) {
            m_toFirstTab = true;
            say(QStringLiteral("no tag polled on page %1: to the first tab").arg(shown ? shown->pageId : -1));
            // Not inside this timer's slot: the page's build runs the event
            // loop, where this timer must go on answering the exit question.
            QTimer::singleShot(0, this, [this] {
                m_polled.clear();
                m_window->tabWidget()->setCurrentIndex(0);
            });
        }
        // The exit question, answered OK.
        if (m_closing) {
            if (auto *question = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                if (question != m_accepted)
                    say(QStringLiteral("closing: accepts %1 \"%2\"")
                            .arg(QLatin1String(question->metaObject()->className()),
                                 question->windowTitle()));
                m_accepted = question;
                question->accept();
            }
        }
    }

    void readCommands()
    {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0) {
            // The run is gone: nobody is left to judge or end this client.
            m_input.setEnabled(false);
            QCoreApplication::exit(3);
            return;
        }
        m_line.append(buffer, int(n));
        int end;
        while ((end = m_line.indexOf('\n')) >= 0) {
            const QStringList words = QString::fromUtf8(m_line.left(end)).split(QLatin1Char(' '));
            m_line.remove(0, end + 1);
            run(words);
        }
    }

    void run(const QStringList &words)
    {
        Ui::MainWindow *ui = m_window->form();
        if (words.value(0) == QLatin1String("login") && words.size() == 5) {
            ui->lineEdit_userName->setText(words.at(1));
            ui->lineEdit_password->setText(words.at(2));
            ui->lineEdit_address->setText(words.at(3));
            // Ticked as an operator does: the click writes the settings at once.
            if (ui->checkBox_remember->isChecked() != (words.at(4) == QLatin1String("1"))) {
                ui->checkBox_remember->click();
                say(QStringLiteral("clicked ") + settingsLine(ProjectSettings::instance()));
            }
            ui->pushButton_login->click();
        } else if (words.value(0) == QLatin1String("ack") && words.size() == 2) {
            // Another station's operator acknowledges raised alarms of its list.
            int done = 0;
            ActiveAlarmTable *table = AlarmHandler::instance()->getActiveAlarmsModel();
            for (int row = 0; table && row < table->rowCount() && done < words.at(1).toInt(); ++row) {
                const AlarmLog alarm = table->alarmAt(row);
                if (alarm.state == AlarmTriggered && AlarmHandler::instance()->setAlarmAckowledged(
                                                         alarm.alarmId, QStringLiteral("station"), false))
                    ++done;
            }
            say(QStringLiteral("acknowledged %1").arg(done));
        } else if (words.value(0) == QLatin1String("write") && words.size() == 3) {
            // And writes a value.
            const Comm::WriteResult result =
                Comm::instance()->writeTagValue(QVariant(words.at(2).toDouble()), words.at(1).toULong());
            say(QStringLiteral("wrote %1 %2 (%3)").arg(words.at(1), words.at(2)).arg(int(result)));
        } else if (words.value(0) == QLatin1String("exit")) {
            ui->actionExit->trigger();
        } else if (words.value(0) == QLatin1String("close")) {
            m_closing = true;
            QTimer::singleShot(0, m_window, [this] {
                say(m_window->close() ? QStringLiteral("closing: window closed")
                                      : QStringLiteral("closing: window stayed open"));
            });
        }
    }

    MainWindow *m_window;
    QString m_plant; // a fault put in on purpose: the restart judgement's own check
    QSocketNotifier m_input;
    QTimer m_look;
    QByteArray m_line;
    bool m_running = false;
    bool m_live = false;
    bool m_toFirstTab = false;
    int m_savedPage = -1;
    QSet<int> m_polled;     // the tag ids polled since the pages came up
    QSet<int> m_unanswered; // the tags the server never answers
    QElapsedTimer m_runningSince;
    QElapsedTimer m_waitSaid;
    bool m_closing = false;
    QPointer<QDialog> m_accepted;
};

} // namespace

void setUpClientProcess(const QString &home, bool mapPages)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home + QStringLiteral("/config"));
    ProjectSettings::useCredentialStore(new FileCredentialStore(credentialsPath(home)));
    registerClientParts();
    // The browser's web view plugin leaves the QML objects of each view
    // behind at exit: map pages are still opened, shown and left by every route.
    if (!mapPages)
        registerMapPageView([](QWidget *parent) -> MapPageView * { return new PlainMapView(parent); });
    // The browser engine aborts offscreen: frames get a plain widget.
    WebFrameItem::setViewFactory([] { return new QWidget; });
    WebPage::setDefaultViewFactory([](QWidget *host) { return new QWidget(host); });
}

int runClientChild(const QString &home, bool mapPages)
{
    installStackPrinter();
    setUpClientProcess(home, mapPages);
    auto window = std::make_unique<MainWindow>(nullptr, QStringList{QStringLiteral("tessavane")});
    window->setDetachProgram(QStringLiteral("/bin/true"));
    window->resize(1280, 900);
    window->show();
    int code = 0;
    {
        ChildClient driver(window.get(), qEnvironmentVariable("SOAK_CHILD_PLANT"));
        code = QApplication::exec();
    }
    // What it wrote as it closed.
    ChildClient::say(QStringLiteral("closed ") + settingsLine(ProjectSettings::instance()));
    window.reset();
    return code;
}

void RestartRun::stopWatcher()
{
    {
        const std::lock_guard<std::mutex> lock(watchMutex);
        stopWatch = true;
    }
    watchWake.notify_all();
    if (watcher.joinable())
        watcher.join();
}

void RestartRun::endChild()
{
    stopWatcher();
    if (child) {
        child->disconnect();
        if (child->state() != QProcess::NotRunning) {
            child->kill();
            child->waitForFinished(5000);
        }
        child.reset();
    }
}

// The run's side.

void Soak::restartClient()
{
    m_restart = std::make_unique<RestartRun>();
    RestartRun &r = *m_restart;
    r.kind = RestartRun::Kind(pick(4));
    r.user = QString::fromLatin1(Users[pick(3)]);
    r.remember = chance(0.6);
    const bool bumpBefore = r.kind >= RestartRun::KillInDownload || chance(0.4);
    r.bumpBetween = chance(0.3);
    r.killDelayMs = between(0, 400);
    // The step's lines, its server commands too, are drawn alone.
    m_wholeStep = true;
    record(QStringLiteral("restart client: %1, typed login as %2%3%4%5")
               .arg(QLatin1String(KindNames[r.kind]), r.user,
                    r.remember ? QStringLiteral(" remembered") : QString(),
                    bumpBefore ? QStringLiteral(", new version before") : QString(),
                    r.bumpBetween ? QStringLiteral(", new version between") : QString())
               .append(r.kind == RestartRun::KillInCacheWrite
                           ? QStringLiteral(", %1 ms into it").arg(r.killDelayMs)
                           : QString()));
    // This window logs out, as the operator's log out (a download probe or an
    // export it cuts short ends unjudged): whatever the login page then shows
    // (an error, a refused login) it holds no pages while the clients run.
    announceLogOut();
    if (bumpBefore)
        sim(QStringLiteral("bump-version"));
    m_wholeStep = false;
    r.since = m_clock.elapsed();
}

void Soak::startRestartChild()
{
    RestartRun &r = *m_restart;
    r.child = std::make_unique<QProcess>();
    r.pending.clear();
    r.autoLogin = false;
    r.loggedUser.clear();
    r.userSettingsFile.clear();
    r.downloaded = false;
    r.live = false;
    r.reopened.clear();
    r.closeSent = false;
    r.killIssued = false;
    // Each client is held to its own bounds from here: the schedule standing
    // still is counted from its start, not summed over the whole restart.
    m_slotMovedAt = m_clock.elapsed();
    startClientChild(r.child.get(), m_home, &r.pending, &r.errors, [this](const QString &line) {
        onRestartLine(line);
        // The restart may have ended with this line, and its buffers with it.
        return m_restart != nullptr;
    });
    connect(r.child.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(QStringLiteral("the %1 restarted client did not start: %2")
                     .arg(m_restart->phase == RestartRun::First ? "first" : "second",
                          m_restart->child->errorString()));
    });
    connect(r.child.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) { onRestartChildEnded(code, status); });
    r.since = m_clock.elapsed();
    r.child->start();
    record(
        QStringLiteral("restart: %1 client started").arg(r.phase == RestartRun::First ? "first" : "second"));
}

// A client of a process of its own over a home folder (this program with
// --client-child): what it says ("child: ...") goes line by line to onLine,
// which returns false once the buffers are gone; its standard error is kept
// in *errors, its end for a failure's report. Not started yet.
void Soak::startClientChild(QProcess *child, const QString &home, QByteArray *pending, QByteArray *errors,
                            const std::function<bool(const QString &)> &onLine)
{
    pending->clear();
    errors->clear();
    QStringList arguments{QStringLiteral("--client-child"), home};
    if (m_options.mapPages)
        arguments << QStringLiteral("--map-pages");
    child->setProgram(QCoreApplication::applicationFilePath());
    child->setArguments(arguments);
    // The child ends itself when its parent is gone before it could ask to be killed with it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SOAK_PARENT_PID"),
                       QString::number(QCoreApplication::applicationPid()));
    QStringList unanswered;
    for (int id : unansweredTags())
        unanswered << QString::number(id);
    environment.insert(QStringLiteral("SOAK_UNANSWERED_TAGS"), unanswered.join(QLatin1Char(',')));
    if (m_options.plant.startsWith(QLatin1String("restart-")) && !m_options.unplanted && home == m_home)
        environment.insert(QStringLiteral("SOAK_CHILD_PLANT"), m_options.plant);
    // Another station is another machine: its cache and browser files are its own too.
    if (home != m_home) {
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    }
    child->setProcessEnvironment(environment);
    connect(child, &QProcess::readyReadStandardOutput, this, [child, pending, onLine] {
        *pending += child->readAllStandardOutput();
        int end;
        while ((end = pending->indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending->left(end));
            pending->remove(0, end + 1);
            if (line.startsWith(QLatin1String("child: ")) && !onLine(line.mid(7)))
                return;
        }
    });
    connect(child, &QProcess::readyReadStandardError, this, [child, errors] {
        *errors += child->readAllStandardError();
        if (errors->size() > 200000)
            errors->remove(0, errors->size() - 100000);
    });
}

// A client that does not come up or end: where its GUI thread stands, read
// from its standard error (without the event loop, so no line of the child
// is handled meanwhile) and printed whole, before the run fails.
void Soak::printRestartChildStack()
{
    RestartRun &r = *m_restart;
    if (!r.child || r.child->state() != QProcess::Running)
        return;
    // The wait below outlasts the heartbeat's limit; the run ends after it.
    m_heartbeat.reset();
    r.child->disconnect(this);
    r.child->setReadChannel(QProcess::StandardError);
    ::kill(pid_t(r.child->processId()), SIGUSR2);
    QByteArray errors;
    QElapsedTimer waited;
    waited.start();
    // The sanitizer's symbolizer takes seconds for a deep stack.
    while (waited.elapsed() < 15000) {
        r.child->waitForReadyRead(200);
        errors += r.child->readAllStandardError();
        const int shown = errors.lastIndexOf("--- GUI thread stack ---");
        if (shown >= 0 && errors.indexOf(" in _start ", shown) >= 0)
            break;
        if (r.child->state() != QProcess::Running)
            break;
    }
    const int shown = errors.lastIndexOf("--- GUI thread stack ---");
    out() << "soak: the stuck client's GUI thread:\n"
          << QString::fromUtf8(shown >= 0 ? errors.mid(shown) : errors.right(8000)) << Qt::endl;
}

void Soak::killRestartChild(const QString &when)
{
    RestartRun &r = *m_restart;
    // Only while its process runs: once reaped, its id may be another's.
    if (r.killIssued || !r.child || r.child->state() != QProcess::Running)
        return;
    r.killIssued = true;
    r.child->kill();
    record(QStringLiteral("restart: first client killed ") + when);
}

void Soak::onRestartLine(const QString &line)
{
    RestartRun &r = *m_restart;
    const bool first = r.phase == RestartRun::First;
    if (m_options.verbose)
        out() << "  child> " << line << Qt::endl;
    // What it says of its way up, for a failure's report.
    for (const char *said : {"user ", "download", "running ", "reopened ", "live ", "error ", "waiting "}) {
        if (line.startsWith(QLatin1String(said)))
            record(QStringLiteral("restart: %1 client: %2").arg(first ? "first" : "second", line));
    }
    if (line.startsWith(QLatin1String("settings "))) {
        (first ? r.firstSettings : r.secondSettings) = line.mid(9);
    } else if (line.startsWith(QLatin1String("clicked "))) {
        if (first)
            r.firstClickedSettings = line.mid(8);
    } else if (line == QLatin1String("login auto")) {
        r.autoLogin = true;
        if (first)
            r.firstAuto = true;
    } else if (line == QLatin1String("login page")) {
        r.child->write(QStringLiteral("login %1 %1 %2 %3\n").arg(r.user, address()).arg(r.remember).toUtf8());
    } else if (line.startsWith(QLatin1String("user "))) {
        r.loggedUser = line.mid(5);
        if (first)
            r.firstUser = r.loggedUser;
    } else if (line.startsWith(QLatin1String("project "))) {
        r.userSettingsFile = QDir::cleanPath(line.mid(8));
    } else if (line == QLatin1String("download")) {
        r.downloaded = true;
        if (first && r.kind == RestartRun::KillInCacheWrite && !r.watcher.joinable()) {
            // Watched from a thread of its own: the cache is written within
            // moments of the staging folder's appearance. The kill is sent
            // from the GUI thread, which knows whether the process still runs.
            const QString root = ProjectFolder::rootPath();
            QProcess *process = r.child.get();
            const int delay = r.killDelayMs;
            r.watcher = std::thread([this, &r, root, process, delay] {
                std::unique_lock<std::mutex> lock(r.watchMutex);
                const auto stopped = [&r] {
                    return r.stopWatch;
                };
                while (!stagingIn(root)) {
                    if (r.watchWake.wait_for(lock, std::chrono::milliseconds(1), stopped))
                        return;
                }
                if (r.watchWake.wait_for(lock, std::chrono::milliseconds(delay), stopped))
                    return;
                QMetaObject::invokeMethod(
                    process,
                    [this, process, delay] {
                        if (m_restart && m_restart->child.get() == process)
                            killRestartChild(
                                QStringLiteral("%1 ms after its staging folder appeared").arg(delay));
                    },
                    Qt::QueuedConnection);
            });
        }
    } else if (line.startsWith(QLatin1String("part "))) {
        if (first && r.kind == RestartRun::KillInDownload)
            killRestartChild(QStringLiteral("in its download, part ") + line.mid(5));
    } else if (line.startsWith(QLatin1String("error "))) {
        fail(QStringLiteral("the %1 restarted client could not log in (state %2)")
                 .arg(first ? "first" : "second", line.mid(6)));
    } else if (line.startsWith(QLatin1String("reopened "))) {
        r.reopened = line.mid(9);
    } else if (line.startsWith(QLatin1String("no tag polled on page "))) {
        record(QStringLiteral("restart: %1 client: %2").arg(first ? "first" : "second", line));
    } else if (line.startsWith(QLatin1String("live "))) {
        judgeReopenedPage();
        r.live = true;
        if (first) {
            if (r.kind == RestartRun::CloseByExit || r.kind == RestartRun::CloseByWindow) {
                r.closeSent = true;
                r.child->write(r.kind == RestartRun::CloseByExit ? "exit\n" : "close\n");
                record(QStringLiteral("restart: first client up, closing"));
            } else {
                // It loaded before the kill came: killed all the same.
                killRestartChild(QStringLiteral("after it loaded"));
            }
        } else {
            judgeRestart();
            r.phase = RestartRun::Ending;
            r.closeSent = true;
            r.child->write("exit\n");
        }
        r.since = m_clock.elapsed();
    } else if (line.startsWith(QLatin1String("closing: "))) {
        record(QStringLiteral("restart: %1 client %2").arg(first ? "first" : "second", line));
    } else if (line.startsWith(QLatin1String("closed "))) {
        if (first)
            r.firstClosedSettings = line.mid(7);
    }
}

void Soak::onRestartChildEnded(int code, QProcess::ExitStatus status)
{
    RestartRun &r = *m_restart;
    r.stopWatcher();
    r.errors += r.child->readAllStandardError();
    r.pending += r.child->readAllStandardOutput();
    for (const QByteArray &line : r.pending.split('\n')) {
        if (line.startsWith("child: closed ") && r.phase == RestartRun::First)
            r.firstClosedSettings = QString::fromUtf8(line.mid(14));
    }
    const bool killed = r.killIssued && status == QProcess::CrashExit;
    const bool sanitizer = r.errors.contains("Sanitizer") || r.errors.contains("runtime error:");
    if (sanitizer || (!killed && (code != 0 || status != QProcess::NormalExit || !r.closeSent))) {
        const QString which =
            r.phase == RestartRun::First ? QStringLiteral("first") : QStringLiteral("second");
        out() << "soak: the " << which << " restarted client's standard error, its end:\n"
              << QString::fromUtf8(r.errors.right(6000)) << Qt::endl;
        fail(QStringLiteral("the %1 restarted client ended unasked or badly (exit code %2%3)")
                 .arg(which)
                 .arg(code)
                 .arg(status == QProcess::CrashExit ? QStringLiteral(", crashed") : QString()));
    }
    r.child.release()->deleteLater();
    checkNoPasswordStored(killed ? "killed" : "closed");
    if (r.phase == RestartRun::Ending) {
        record(QStringLiteral("restart: done"));
        m_restart.reset();
        return;
    }
    if (r.kind == RestartRun::KillInDownload)
        sim(QStringLiteral("slow-download 0"));
    if (!killed && r.firstClosedSettings.isEmpty())
        fail(QStringLiteral("the first restarted client closed without saying what it kept"));
    if (r.bumpBetween)
        sim(QStringLiteral("bump-version"));
    r.storedVersions = storedVersions(ProjectFolder::rootPath());
    r.phase = RestartRun::Second;
    r.errors.clear();
    startRestartChild();
}

// The page a restarted client opens once its pages are built: the one it
// saved to open again ("Remember Last Visited Page" and the last page shown
// by tab, in its per-user settings), when the loaded project still holds it
// for this user; else the first tab's.
void Soak::judgeReopenedPage()
{
    RestartRun &r = *m_restart;
    const QStringList words = r.reopened.split(QLatin1Char(' '));
    // "ID saved SAVED present|absent first FIRST"
    if (words.size() != 6) {
        fail(QStringLiteral("the restarted client showed values before it said which page it opened"));
        return;
    }
    const int shown = words.at(0).toInt();
    const int saved = words.at(2).toInt();
    const int first = words.at(5).toInt();
    const int expected = saved >= 0 && words.at(3) == QLatin1String("present") ? saved : first;
    if (shown != expected)
        fail(QStringLiteral("the %1 restarted client opened page %2; it saved page %3 (%4 in the loaded "
                            "project), the first tab is page %5")
                 .arg(r.phase == RestartRun::First ? "first" : "second")
                 .arg(shown)
                 .arg(saved)
                 .arg(words.at(3))
                 .arg(first));
    ++m_reopenedPagesJudged;
    noteCompared();
}

// The tags the simulator's plant never answers (the simulation file's "unanswered" ones):
// a page that reads one shows it without a value for ever.
QSet<int> Soak::unansweredTags() const
{
    QFile file(m_plantDir + QStringLiteral("/simulation.json"));
    QSet<int> tags;
    if (!file.open(QIODevice::ReadOnly))
        return tags;
    const QJsonObject all =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("tags")).toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.value().toObject().value(QStringLiteral("behaviour")).toString() ==
            QLatin1String("unanswered"))
            tags.insert(it.key().toInt());
    }
    return tags;
}

// The second client against what the first left.
void Soak::judgeRestart()
{
    RestartRun &r = *m_restart;
    const bool closed = r.kind == RestartRun::CloseByExit || r.kind == RestartRun::CloseByWindow;
    // Settings: what the first wrote as it closed, or, killed, what it read
    // (or wrote when "Remember User" was clicked).
    const QString kept = closed                             ? r.firstClosedSettings
                         : r.firstClickedSettings.isEmpty() ? r.firstSettings
                                                            : r.firstClickedSettings;
    if (r.secondSettings != kept)
        fail(
            QStringLiteral(
                "the restarted client's settings are not what the one before %1:\n  before: %2\n  now:    %3")
                .arg(closed ? QStringLiteral("wrote") : QStringLiteral("left"), kept, r.secondSettings));
    // The remembered login, used when it was saved.
    const bool remembered = closed ? kept.startsWith(QLatin1String("remember=1")) &&
                                         kept.contains(QLatin1String(" password=kept "))
                                   : r.firstAuto;
    const QString rememberedUser =
        closed ? kept.section(QLatin1String(" user="), 1).section(QLatin1Char(' '), 0, 0) : r.firstUser;
    if (r.autoLogin != remembered)
        fail(QStringLiteral("the restarted client %1 its remembered login (%2)")
                 .arg(r.autoLogin ? QStringLiteral("used") : QStringLiteral("did not use"), kept));
    if (r.autoLogin && r.loggedUser != rememberedUser)
        fail(QStringLiteral("the restarted client logged in as %1, not as the remembered %2")
                 .arg(r.loggedUser, rememberedUser));
    // The cache: used when it holds the server's version, else downloaded again.
    const quint64 stored = r.storedVersions.value(r.userSettingsFile, 0);
    const bool mustDownload = stored != quint64(m_servedVersion);
    if (r.downloaded != mustDownload)
        fail(QStringLiteral("the restarted client %1 the project with version %2 cached and %3 served (%4)")
                 .arg(r.downloaded ? QStringLiteral("downloaded") : QStringLiteral("did not download"))
                 .arg(stored)
                 .arg(m_servedVersion)
                 .arg(r.userSettingsFile));
    // Nothing left of a load the kill cut short.
    const QStringList left = leftovers(ProjectFolder::rootPath());
    if (!left.isEmpty())
        fail(QStringLiteral("a load cut short left, after the restart: ") + left.join(QStringLiteral(", ")));
    ++m_restartsJudged;
    record(QStringLiteral("restart: second client up from what the first left (%1, %2)")
               .arg(r.autoLogin ? QStringLiteral("remembered login") : QStringLiteral("typed login"),
                    r.downloaded ? QStringLiteral("downloaded") : QStringLiteral("from its cache")));
}

// No settings file holds a password: not the remembered one ("Pssw" of
// "Remote"), nor a saved profile's (the third of its "||" parts).
void Soak::checkNoPasswordStored(const char *when)
{
    const QString path = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                                   QStringLiteral("SentrovaClient"))
                             .fileName();
    const QSettings file(path, QSettings::IniFormat);
    QStringList found;
    if (!file.value(QStringLiteral("Remote/Pssw")).toString().isEmpty())
        found << QStringLiteral("\"Pssw\" of \"Remote\"");
    for (const QString &profile : file.value(QStringLiteral("Remote/Profiles")).toStringList()) {
        const QStringList parts = profile.split(QStringLiteral("||"));
        if (parts.size() == 4 && !parts.at(2).isEmpty())
            found << QStringLiteral("the profile \"%1\"").arg(parts.at(0));
    }
    if (!found.isEmpty())
        fail(QStringLiteral("after a restarted client %1, its settings file %2 holds a password: %3")
                 .arg(QLatin1String(when), path, found.join(QStringLiteral(", "))));
}

// Called by the schedule's steps while a restart runs: starts it once no timed
// server fault is left to undo, and bounds how long each client may take.
void Soak::checkRestart(qint64 now)
{
    RestartRun &r = *m_restart;
    if (r.phase == RestartRun::Waiting) {
        // A client that meets a server still refusing it, silent or
        // restarting would not come up: it waits, as an operator would.
        // Nor does it start under a download probe, whose download it would change.
        // A second station logs off first, rather than stay its drawn minutes while
        // this window, logged out, judges nothing.
        if (m_station)
            stationGivesWay();
        if (!m_undos.isEmpty() || m_restarting || now < m_faultUntil || now < m_scenarioUntil ||
            m_download.phase != DownloadProbe::Idle || m_station)
            return;
        r.phase = RestartRun::First;
        // Parts come slowly, so the kill lands in the download: sent once the
        // undos are done, so none of them speeds the parts up again.
        if (r.kind == RestartRun::KillInDownload)
            sim(QStringLiteral("slow-download 400"));
        startRestartChild();
        return;
    }
    holdChecksFor(5000);
    const qint64 limit = r.closeSent ? CloseMs : ComeUpMs;
    if (now - r.since > limit) {
        printRestartChildStack();
        out() << "soak: the restarted client's standard error, its end:\n"
              << QString::fromUtf8(r.errors.right(4000)) << Qt::endl;
        fail(QStringLiteral("the %1 restarted client did not %2 within %3 s")
                 .arg(r.phase == RestartRun::First ? "first" : "second",
                      r.closeSent ? QStringLiteral("end") : QStringLiteral("come up with live values"))
                 .arg(limit / 1000));
    }
}
