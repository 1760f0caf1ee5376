/*
 * Turns the simulator's command line into a SimOptions. parse works on a local copy: it registers
 * the switches, checks each number against its range and the address against loopback, then lets
 * useDemoFolder fill the folders no switch named, and hands the copy out only when all checks have
 * passed. Plain numeric switches live in one table of IntSwitch rows, so their range check and
 * error text are shared; switches with rules of their own are handled one by one. On failure the
 * caller gets a message and its own options stay as they were.
 */
#include "simoptions.h"

#include "projectfiles.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace simserver {

namespace {

// One numeric switch: parse makes an option from the name and description and stores the number
// through target. Both bounds are allowed values, so --part-size takes 1 and 1048576 (1 << 20) but
// not 0.
struct IntSwitch
{
    const char *name;
    const char *description;
    int *target;
    int minimum;
    int maximum;
};

} // namespace

// Touches empty fields only, so a folder given by its own switch wins over the demo folder. With
// --demo /d --users /u.json, usersFile stays /u.json while stateDir becomes /d/server-state. Apart
// from the variant, the names are filled in without looking whether they exist.
void SimOptions::useDemoFolder(const QString &demoDir)
{
    const QDir dir(demoDir);
    auto fill = [&dir](QString &field, const char *name) {
        if (field.isEmpty()) {
            field = dir.filePath(QString::fromLatin1(name));
        }
    };
    fill(projectDir, "DemoPlant");
    // The variant is optional: it is set only when the folder is there, because an empty
    // variantProjectDir is how the server knows it has nothing to switch to.
    if (variantProjectDir.isEmpty() && QFileInfo(dir.filePath(QStringLiteral("DemoPlantVariant"))).isDir()) {
        variantProjectDir = dir.filePath(QStringLiteral("DemoPlantVariant"));
    }
    fill(requestOnlyDir, "requested");
    fill(libraryDir, "library");
    fill(simulationFile, "simulation.json");
    fill(usersFile, "users.json");
    fill(stateDir, "server-state");
}

// Stops at the first bad switch and returns false with *error set, so error must not be null. The
// checks for required files come last, when the switches and the demo folder have both had their
// say.
bool SimOptions::parse(const QStringList &arguments, SimOptions *out, QString *error)
{
    SimOptions o;
    QCommandLineParser p;
    // A single dash works like two: -port 3344 is read as --port 3344, not as the bundled letters
    // p, o, r and t.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption demo("demo", "demo folder written by demoproject (fills the folders below)",
                                  "dir");
    const QCommandLineOption address("address", "loopback listen address (default 127.0.0.1)", "ip");
    const QCommandLineOption port("port", "first port; the next one is served too (default 3344)", "n");
    const QCommandLineOption onePort("single-port", "serve only the first port");
    const QCommandLineOption cert("cert", "server certificate, PEM", "file");
    const QCommandLineOption key("key", "server private key, RSA PEM without pass phrase", "file");
    const QCommandLineOption project("project", "project folder", "dir");
    const QCommandLineOption requested("requested", "folder of files served only on request", "dir");
    const QCommandLineOption library("library", "component library folder", "dir");
    const QCommandLineOption simulation("simulation", "simulation file (JSON)", "file");
    const QCommandLineOption users("users", "users file (written with the demo users when missing)", "file");
    const QCommandLineOption state(
        "state", "state folder (saved queries, next log id, the project served and its version)", "dir");
    const QCommandLineOption name("project-name", "project name (one safe folder name)", "name");
    const QCommandLineOption version(
        "project-version",
        "project version of the configured folder (default: the one kept in the state folder for what "
        "is served, else from the contents)",
        "n");
    const QCommandLineOption writeHold("write-hold-ms",
                                       "how long a written value stays (0: until the next write)", "ms");
    const QCommandLineOption refuse("refuse-logins", "refuse every login");
    const QCommandLineOption versionZero("project-version-zero", "answer logins with project version 0");
    const QCommandLineOption shuffle("shuffle-parts", "send transfer parts in shuffled order");
    const QCommandLineOption tiny("tiny-writes", "cut frames into writes of a few bytes");
    const QCommandLineOption merge("merge-frames", "write several frames at once");
    const QCommandLineOption junk("junk", "put stray bytes between frames");
    const QCommandLineOption secondFirst("second-first-message", "greet again after the acceptance");
    const QCommandLineOption dropDownload("drop-during-download", "drop in the middle of the next download");
    const QCommandLineOption missingIni("missing-ini", "leave the settings file out of the next archive");
    p.addOptions({demo,        address,    port,  onePort, cert, key,         project,      requested,
                  library,     simulation, users, state,   name, version,     writeHold,    refuse,
                  versionZero, shuffle,    tiny,  merge,   junk, secondFirst, dropDownload, missingIni});

    // The targets point into the local o, so a value stored before a later check fails never
    // reaches the caller. A switch left out keeps its default from SimOptions or Scenario.
    const IntSwitch ints[] = {
        {"part-size", "bytes per transfer part (default 262144)", &o.partSize, 1, 1 << 20},
        {"alarm-evaluate-ms", "alarm evaluation period", &o.alarmEvaluateMs, 10, 3600000},
        {"alarm-push-ms", "alarm list push period, also the keep-alive", &o.alarmPushMs, 10, 10000},
        {"quiet-after-download-ms", "no clocks this long after a download", &o.quietAfterDownloadMs, 0,
         600000},
        {"zombie-timeout-ms", "drop sessions silent this long", &o.zombieTimeoutMs, 100, 86400000},
        {"max-runtime", "seconds after which the server ends by itself", &o.maxRuntimeSeconds, 1, 7 * 86400},
        {"password-iterations", "key stretching rounds of a users file written on first start",
         &o.passwordIterations, 1, 10000000},
        {"clock-offset", "seconds the server's clock runs ahead of the machine's (negative: behind)",
         &o.clockOffsetSeconds, -400 * 86400, 400 * 86400},
        {"api-version", "announced API version (client expects 105)", &o.scenario.apiVersion, -32768, 32767},
        {"server-version", "announced server version (above 9141 the client offers an update)",
         &o.scenario.serverVersion, -32768, 32767},
        {"drop-after", "drop each connection N seconds after its login", &o.scenario.dropAfterSeconds, 0,
         86400},
        {"slow-download-ms", "pause between transfer parts", &o.scenario.slowDownloadMs, 0, 60000},
        {"pad-project-kib", "add a filler file of this size to the archive", &o.scenario.padProjectKiB, 0,
         256 * 1024},
    };
    // Built in the order of ints: the loop after parsing finds the range and target of
    // intOptions[i] in ints[i].
    QList<QCommandLineOption> intOptions;
    for (const IntSwitch &s : ints) {
        intOptions.append(QCommandLineOption(QString::fromLatin1(s.name), QString::fromLatin1(s.description),
                                             QStringLiteral("n")));
        p.addOption(intOptions.last());
    }

    // QCommandLineParser takes the first entry for the program name and skips it; arguments comes
    // without one, so one is put in front. parse, unlike process, reports an error instead of
    // ending the program.
    if (!p.parse(QStringList{QStringLiteral("simserver")} + arguments)) {
        *error = p.errorText();
        return false;
    }
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().constFirst());
        return false;
    }
    for (int i = 0; i < intOptions.size(); ++i) {
        if (!p.isSet(intOptions[i])) {
            continue;
        }
        bool ok = false;
        const int value = p.value(intOptions[i]).toInt(&ok);
        // toInt fails on empty text, trailing letters and numbers outside int, so these get the
        // same message as a number out of range.
        if (!ok || value < ints[i].minimum || value > ints[i].maximum) {
            *error = QStringLiteral("--%1 wants a number from %2 to %3")
                         .arg(QLatin1String(ints[i].name))
                         .arg(ints[i].minimum)
                         .arg(ints[i].maximum);
            return false;
        }
        *ints[i].target = value;
    }
    if (p.isSet(address)) {
        o.address = QHostAddress(p.value(address));
        // QHostAddress is null for text that is not an IP address, host names such as localhost
        // included.
        if (o.address.isNull()) {
            *error = QStringLiteral("--address: \"%1\" is no IP address").arg(p.value(address));
            return false;
        }
    }
    // The simulator has demo users with known passwords: it is never reachable from outside.
    if (!o.address.isLoopback()) {
        *error = QStringLiteral("--address %1 is not a loopback address").arg(o.address.toString());
        return false;
    }
    if (p.isSet(port)) {
        bool ok = false;
        o.port = p.value(port).toInt(&ok);
        // 65535 is left out because the next port has to exist as well: 65534 makes the pair 65534
        // and 65535. The limit is the same with --single-port. 0 passes and leaves the choice of
        // ports to the listener.
        if (!ok || o.port < 0 || o.port > 65534) {
            *error = QStringLiteral("--port wants 0 to 65534 (the next port is served too)");
            return false;
        }
    }
    o.secondPort = !p.isSet(onePort);
    // value() is empty for a switch that was not given. useDemoFolder relies on this to tell which
    // folders it may fill, and the checks at the end test for it.
    o.certificateFile = p.value(cert);
    o.keyFile = p.value(key);
    o.projectDir = p.value(project);
    o.requestOnlyDir = p.value(requested);
    o.libraryDir = p.value(library);
    o.simulationFile = p.value(simulation);
    o.usersFile = p.value(users);
    o.stateDir = p.value(state);
    if (p.isSet(name)) {
        // The client keeps the project in a folder of this name.
        o.projectName = p.value(name);
        if (!ProjectFiles::isSafeRelativeName(o.projectName) || o.projectName.contains(QLatin1Char('/'))) {
            *error = QStringLiteral("--project-name wants one plain folder name");
            return false;
        }
    }
    if (p.isSet(version)) {
        bool ok = false;
        // toULongLong refuses a minus sign and anything over 64 bits. A given 0 counts as not
        // given: the server then works out the version itself.
        o.projectVersion = p.value(version).toULongLong(&ok);
        if (!ok) {
            *error = QStringLiteral("--project-version wants a number");
            return false;
        }
    }
    if (p.isSet(writeHold)) {
        bool ok = false;
        o.writeHoldMs = p.value(writeHold).toLongLong(&ok);
        if (!ok || o.writeHoldMs < 0) {
            *error = QStringLiteral("--write-hold-ms wants a number of milliseconds");
            return false;
        }
    }
    // Has to follow the folder switches: placed before them, its folders would be overwritten by
    // the empty values of the switches left out.
    if (p.isSet(demo)) {
        o.useDemoFolder(p.value(demo));
    }
    o.scenario.refuseLogins = p.isSet(refuse);
    o.scenario.projectVersionZero = p.isSet(versionZero);
    o.scenario.shuffleParts = p.isSet(shuffle);
    o.scenario.tinyWrites = p.isSet(tiny);
    o.scenario.mergeFrames = p.isSet(merge);
    o.scenario.junkBetweenFrames = p.isSet(junk);
    o.scenario.secondFirstMessage = p.isSet(secondFirst);
    o.scenario.dropDuringDownload = p.isSet(dropDownload);
    o.scenario.missingIniOnce = p.isSet(missingIni);

    if (o.certificateFile.isEmpty() || o.keyFile.isEmpty()) {
        *error = QStringLiteral("--cert and --key are required (scripts/make-certs.sh writes a pair)");
        return false;
    }
    if (o.projectDir.isEmpty()) {
        *error = QStringLiteral("give --demo or --project");
        return false;
    }
    *out = o;
    return true;
}

QString SimOptions::usage()
{
    return QStringLiteral(
        "simserver --cert FILE --key FILE (--demo DIR | --large-plant DIR | --project DIR [--requested DIR]\n"
        "          [--library DIR] [--simulation FILE] [--users FILE] [--state DIR]) [--port 3344] "
        "[--address 127.0.0.1]\n"
        "          [scenario switches: --refuse-logins --project-version-zero --api-version N\n"
        "           --server-version N --shuffle-parts --tiny-writes --merge-frames --junk\n"
        "           --second-first-message --drop-after N --drop-during-download --slow-download-ms N\n"
        "           --missing-ini --pad-project-kib N] [timing: --part-size N --alarm-push-ms N\n"
        "           --alarm-evaluate-ms N --quiet-after-download-ms N --zombie-timeout-ms N\n"
        "           --write-hold-ms N --max-runtime S --clock-offset S]\n");
}

} // namespace simserver
