#ifndef SIMSERVER_SIMOPTIONS_H
#define SIMSERVER_SIMOPTIONS_H

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace simserver {

// Scenario switches: each can be given on the command line and changed at run time
// through the control commands.
struct Scenario
{
    bool refuseLogins = false;
    bool projectVersionZero = false; // logins answer project version 0
    int apiVersion = 105;
    int serverVersion = 9141;
    bool shuffleParts = false;      // transfer parts in a shuffled order
    bool tinyWrites = false;        // frames cut into writes of a few bytes
    bool mergeFrames = false;       // several frames per write
    bool junkBetweenFrames = false; // stray bytes between frames
    bool brokenFiles = false; // requested files and trend answers sent with parts the client must refuse
    bool secondFirstMessage = false; // a second greeting after the acceptance
    int dropAfterSeconds = 0;        // drop each connection that long after its login (0: never)
    bool dropDuringDownload = false; // drop in the middle of the next project download
    int slowDownloadMs = 0;          // pause between transfer parts
    bool missingIniOnce = false;     // the next project archive lacks the settings file
    bool missingIniAlways = false;   // every project archive lacks the settings file
    int slowLoginMs = 0;             // every login is answered this late (0: at once)
    int padProjectKiB = 0;           // a filler file of that size makes the project large
    enum class WriteAcks
    {
        Named, // under the write's transaction number
        Zero,  // under transaction number 0, as some servers do
        None,  // none at all
    };
    WriteAcks writeAcks = WriteAcks::Named;
    bool unnumberedReports = false;     // report answers under number 0, as servers that echo none
    bool brokenDefinitionsOnce = false; // the next project archive's definitions file is cut in half
    bool corruptPartOnce = false;       // one part of the next project download has a broken zlib stream
    bool cutTrends = false;             // trend answers sent whole but with their content cut in half
    bool dropDuringTrendOnce = false;   // drop in the middle of the next trend answer
    bool dropDuringFileOnce = false;    // drop in the middle of the next requested file or component
    bool dropDuringReportOnce = false;  // drop in the middle of the next report answer
    int slowAnswersMs = 0;              // every answer to a request waits this long (0: none)
    bool overtakingAnswers = false;     // with slow answers, a request asked while another
                                        // waits is answered at once, before it
    int repeatAnswers = 1;              // every read request answered this many times
    bool holdAnswers = false;           // answers to requests wait until holding ends
    int slowPollsMs = 0;                // every tag poll is answered this late (0: at once)
};

// Everything the simulated server is told at start.
struct SimOptions
{
    QHostAddress address = QHostAddress::LocalHost;
    int port = 3344; // and port + 1: the client alternates between them
    bool secondPort = true;
    QString certificateFile;
    QString keyFile;

    QString projectDir;        // sent whole as the project archive
    QString variantProjectDir; // the changed project `switch-project` serves instead (may be empty)
    QString requestOnlyDir;    // files served only when asked for by name
    QString libraryDir;        // component packages served by uid
    QString simulationFile;    // how each tag moves
    QString usersFile;         // written with the demo users when missing
    QString stateDir; // saved queries, next log id, the project served and its version, scratch files
    QString projectName = QStringLiteral("DemoPlant");
    // The configured folder's version; 0: the one kept in the state folder for what is
    // served, else derived from the archive's contents.
    quint64 projectVersion = 0;

    int partSize = 256 * 1024;
    int alarmEvaluateMs = 1000;
    int alarmPushMs = 2500;           // also the keep-alive of idle sessions
    int quietAfterDownloadMs = 5000;  // no clocks this long after a project download
    int zombieTimeoutMs = 60000;      // sessions silent this long are dropped
    qint64 writeHoldMs = 0;           // a written value stays this long (0: until the next write)
    int maxRuntimeSeconds = 8 * 3600; // every run ends by itself
    int passwordIterations = 20000;   // for a users file written on first start
    int clockOffsetSeconds = 0;       // the server's clock this far ahead of the machine's (< 0: behind)

    Scenario scenario;

    // Fills the folders that were not given from `demoDir` (the generator's output).
    void useDemoFolder(const QString &demoDir);

    // Reads the command line (arguments without the program name); false with a message
    // for unknown or malformed switches, or when the address is not a loopback address.
    static bool parse(const QStringList &arguments, SimOptions *out, QString *error);
    static QString usage();
};

} // namespace simserver

#endif // SIMSERVER_SIMOPTIONS_H
