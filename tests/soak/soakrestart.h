#pragma once

// The client closed (or killed while it writes its cache) and started again
// from what it wrote: its settings, the remembered login in the credential
// store, the cached project and Qt's own settings. Each start is a child
// process of the run (soakrun --client-child), which builds the real main
// window over the run's folders, reports what it does on its standard output
// and obeys commands on its standard input; see docs/soak.md.

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// One restart: a first client started from what the run's window wrote,
// closed or killed, then a second started from what the first left.
struct RestartRun
{
    enum Kind
    {
        CloseByExit,   // "Exit" of the Application menu
        CloseByWindow, // the window closed, the exit question answered OK
        KillInDownload,
        KillInCacheWrite // once the download's staging folder appears, after a drawn delay
    };
    enum Phase
    {
        Waiting, // for the timed server faults to be undone
        First,
        Second,
        Ending // the second is closing
    };
    Kind kind = CloseByExit;
    Phase phase = Waiting;
    QString user;
    bool remember = false;
    bool bumpBetween = false;
    int killDelayMs = 0;
    std::unique_ptr<QProcess> child;
    QByteArray pending; // its output up to the next line's end
    QByteArray errors;  // its standard error, for a failure's report
    qint64 since = 0;
    // What each client said: its settings as read, as written when
    // "Remember User" was clicked, and as written at its close.
    QString firstSettings, firstClickedSettings, firstClosedSettings, secondSettings;
    bool firstAuto = false;
    QString firstUser;
    bool autoLogin = false;
    QString loggedUser;
    QString userSettingsFile;
    bool downloaded = false;
    bool live = false;
    QString reopened; // the page it opened: "ID saved SAVED present|absent first FIRST"
    bool killIssued = false;
    bool closeSent = false;
    // Before the second start: each per-user settings file's project version.
    QHash<QString, quint64> storedVersions;
    // Watches for the staging folder; the kill itself is the GUI thread's.
    std::thread watcher;
    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool stopWatch = false; // under watchMutex

    RestartRun() = default;
    RestartRun(const RestartRun &) = delete;
    RestartRun &operator=(const RestartRun &) = delete;
    ~RestartRun() { endChild(); }
    void stopWatcher();
    void endChild();
};

// The client's process set-up, the same for the run's window and its
// restarted clients: settings, credential store and page parts in the run's folder.
void setUpClientProcess(const QString &home, bool mapPages);
// soakrun --client-child: the client of one restart.
int runClientChild(const QString &home, bool mapPages);
