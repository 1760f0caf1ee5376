// The simulator's building blocks: signal functions, alarms, users, file
// confinement, saved queries, history answers and the command line.
#include "alarmengine.h"
#include "historyquery.h"
#include "projectfiles.h"
#include "savedquerystore.h"
#include "sendmeter.h"
#include "signalfunction.h"
#include "simoptions.h"
#include "userstore.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace simserver;

// Qt Test runs the private slots in order, calling a slot once per row when a matching _data slot
// exists. The class has no members: a test builds its own engine, store or temporary folder, so
// one test's state cannot reach the next. Times are passed in as plain numbers rather than read
// from a clock, which makes the expected results exact.
class tst_SimLogic : public QObject
{
    Q_OBJECT

private slots:
    void signalFunctions_data();
    void signalFunctions();
    void signalFunctionRejectsBadDefinitions();
    void alarmLifecycle();
    void alarmWithoutAcknowledgementLeavesOnNormal();
    void alarmStormAndCalm();
    void alarmFloodAndChurn();
    void sendMeterCountsLastSecond();
    void usersStoreNoDigest();
    void usersRejectMalformedDigests_data();
    void usersRejectMalformedDigests();
    void fileNamesAreConfined_data();
    void fileNamesAreConfined();
    void splitNeverMakesEmptyParts();
    void savedQueriesPersist();
    void trendPayloadLayout();
    void trendSamplesAreCapped();
    void aggregates_data();
    void aggregates();
    void commandLine_data();
    void commandLine();
};

// A row gives a definition, an instant in milliseconds and the value expected there. Periods in
// the definitions are in seconds: 30000 ms into a 120 s sine is a quarter of the way, where it
// peaks at 50 + 40 = 90.
void tst_SimLogic::signalFunctions_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<double>("value");

    QTest::newRow("sine at zero") << R"({"kind":"sine","offset":50,"amplitude":40,"period":120})" << qint64(0)
                                  << 50.0;
    QTest::newRow("sine quarter") << R"({"kind":"sine","offset":50,"amplitude":40,"period":120})"
                                  << qint64(30000) << 90.0;
    // 90000 ms is one and a half periods of 60 s; the whole period drops out and half of the
    // amplitude 100 is left.
    QTest::newRow("ramp half") << R"({"kind":"ramp","offset":0,"amplitude":100,"period":60})" << qint64(90000)
                               << 50.0;
    // The high part lasts 0.75 of 40 s, which is 30 s. This row and the next stand on either side
    // of that edge: 29999 ms is still high, 30000 ms is already low.
    QTest::newRow("square high") << R"({"kind":"square","offset":0,"amplitude":1,"period":40,"duty":0.75})"
                                 << qint64(29999) << 1.0;
    QTest::newRow("square low") << R"({"kind":"square","offset":0,"amplitude":1,"period":40,"duty":0.75})"
                                << qint64(30000) << 0.0;
    // Only completed periods count: 9999 ms holds four full periods of 2 s, so the value is 10 + 4
    // * 3 = 22, one millisecond before the fifth step.
    QTest::newRow("counter") << R"({"kind":"counter","offset":10,"period":2,"step":3})" << qint64(9999)
                             << 22.0;
    // Seven steps taken modulo 5 leave 2. The step is left out here and counts as 1.
    QTest::newRow("counter wraps") << R"({"kind":"counter","period":1,"modulo":5})" << qint64(7000) << 2.0;
    // Instants before the epoch must still give a phase between 0 and 1. -2500 ms is -0.25 of a 10
    // s period, which has to wrap to 0.75 and so give 7.5; a plain remainder would give a negative
    // value.
    QTest::newRow("before 1970") << R"({"kind":"ramp","amplitude":10,"period":10})" << qint64(-2500) << 7.5;
    // A definition without a kind is a constant at its offset.
    QTest::newRow("constant") << R"({"offset":7})" << qint64(123456) << 7.0;
}

void tst_SimLogic::signalFunctions()
{
    QFETCH(QString, json);
    QFETCH(qint64, time);
    QFETCH(double, value);
    SignalFunction f;
    QString error;
    QVERIFY2(SignalFunction::fromJson(QJsonDocument::fromJson(json.toUtf8()).object(), &f, &error),
             qPrintable(error));
    // An absolute tolerance is used because some rows expect exactly 0, where the relative
    // comparison QCOMPARE makes for doubles is of little use.
    QVERIFY(qAbs(f.valueAt(time) - value) < 1e-9);
    // What toJson writes reads back to the same function.
    SignalFunction again;
    QVERIFY(SignalFunction::fromJson(f.toJson(), &again, &error));
    // The round trip is compared at another instant than the row's, so a period or step lost in
    // toJson has a chance to show even where the row's own value happens to be the offset.
    QCOMPARE(again.valueAt(time + 1234), f.valueAt(time + 1234));
}

// An unknown kind and a period that is zero or negative are refused, since no phase can be worked
// out from such a period. Leaving the kind out is allowed, as the constant row above shows.
void tst_SimLogic::signalFunctionRejectsBadDefinitions()
{
    SignalFunction f;
    QString error;
    QVERIFY(!SignalFunction::fromJson({{"kind", "noise"}}, &f, &error));
    QVERIFY(!SignalFunction::fromJson({{"kind", "sine"}, {"period", 0}}, &f, &error));
    QVERIFY(!SignalFunction::fromJson({{"kind", "ramp"}, {"period", -5}}, &f, &error));
}

// Takes one limit alarm through raise, return to normal, second raise, acknowledgement and
// removal. evaluate returns whether the list of active alarms changed, so both its true and its
// false results are part of what is checked.
void tst_SimLogic::alarmLifecycle()
{
    pAlarmItem_t high;
    high.Id = 1;
    high.enabled = 1;
    high.tagID = 2;
    // Comparison 0 raises the alarm above the limit: 90 against 80 raises it and 50 does not.
    high.comp_type = 0;
    high.limitVal = 80;
    high.alarm_level = 2;
    // The copy watches the same tag with the same limit, so were the enabled flag ignored, two
    // alarms would be active below instead of one.
    pAlarmItem_t disabled = high;
    disabled.Id = 2;
    disabled.enabled = 0;
    AlarmEngine engine;
    engine.setDefinitions({high, disabled});
    double level = 50;
    // level is captured by reference, so assigning to it changes what the next evaluate reads. The
    // tag id is ignored, which feeds both definitions the same value.
    auto value = [&level](int) {
        return level;
    };

    QVERIFY(!engine.evaluate(value, 1000));
    level = 90;
    QVERIFY(engine.evaluate(value, 2000));
    QCOMPARE(engine.activeAlarms().size(), 1); // the disabled one stays quiet
    AlarmLog a = engine.activeAlarms().first();
    QCOMPARE(a.state, int(AlarmTriggered));
    QCOMPARE(a.time1, qint64(2000));
    // time1 is when the alarm was raised, time2 when it was acknowledged and time3 when its value
    // went back to normal; -1 stands for something that has not happened yet.
    QCOMPARE(a.time2, qint64(-1));
    QCOMPARE(engine.alarmLevel(), 2);
    QVERIFY(!engine.evaluate(value, 3000)); // still high: no new event

    level = 10; // back to normal, not acknowledged: stays, idle
    QVERIFY(engine.evaluate(value, 4000));
    // This copy of the idle entry is kept until the next raise, where its log id is compared with
    // that of the new event.
    a = engine.activeAlarms().first();
    QCOMPARE(a.state, int(AlarmIdle));
    QCOMPARE(a.time3, qint64(4000));

    level = 95; // raised again: a new event replaces the idle one
    QVERIFY(engine.evaluate(value, 5000));
    QCOMPARE(engine.activeAlarms().size(), 1);
    // A log id names one event rather than one definition, so the second raise of alarm 1 must
    // carry a new one.
    QVERIFY(engine.activeAlarms().first().logId != a.logId);

    QCOMPARE(engine.acknowledge(1, "op", "seen", 6000), AlarmEngine::Acknowledged);
    // A second acknowledgement is reported as such and does not overwrite the first: the checks
    // below still find the message "seen" and the time 6000.
    QCOMPARE(engine.acknowledge(1, "op", "again", 6500), AlarmEngine::AlreadyAcknowledged);
    QCOMPARE(engine.acknowledge(7, "op", "", 6500), AlarmEngine::NoSuchAlarm);
    a = engine.activeAlarms().first();
    QCOMPARE(a.state, int(AlarmAcknowledged));
    QCOMPARE(a.acknowledger, QStringLiteral("op"));
    QCOMPARE(a.ackMessage, QStringLiteral("seen"));
    QCOMPARE(a.time2, qint64(6000));

    level = 0; // acknowledged and normal: gone
    QVERIFY(engine.evaluate(value, 7000));
    QVERIFY(engine.activeAlarms().isEmpty());
    QCOMPARE(engine.alarmLevel(), 0);

    // A value that is no number never raises an alarm.
    level = std::nan("");
    QVERIFY(!engine.evaluate(value, 8000));
}

// With acknowledgement not required, an alarm leaves the list as soon as its value is normal,
// without the idle state seen in the lifecycle test. Comparison 1 raises below the limit: 10 is
// under 16 and raises, 20 clears.
void tst_SimLogic::alarmWithoutAcknowledgementLeavesOnNormal()
{
    pAlarmItem_t low;
    low.Id = 3;
    low.enabled = 1;
    low.ackrequired = 0;
    low.comp_type = 1;
    low.limitVal = 16;
    AlarmEngine engine;
    engine.setDefinitions({low});
    QVERIFY(engine.evaluate([](int) { return 10.0; }, 1));
    QVERIFY(engine.evaluate([](int) { return 20.0; }, 2));
    QVERIFY(engine.activeAlarms().isEmpty());
}

// A storm raises alarms whose values are normal and holds them until calm. The test mixes it with
// one alarm raised by its value, which the storm must neither raise twice nor take along when it
// ends.
void tst_SimLogic::alarmStormAndCalm()
{
    QList<pAlarmItem_t> definitions;
    for (int id = 1; id <= 5; ++id) {
        pAlarmItem_t d;
        d.Id = id;
        d.enabled = id != 2; // a disabled one is never raised
        d.ackrequired = 1;
        d.tagID = id;
        d.comp_type = 0;
        d.limitVal = 80;
        definitions.append(d);
    }
    AlarmEngine engine;
    engine.setDefinitions(definitions);
    double level = 90; // tag 1 is genuinely high
    auto value = [&level](int tag) {
        return tag == 1 ? level : 0.0;
    };
    QVERIFY(engine.evaluate(value, 1000));
    QCOMPARE(engine.activeAlarms().size(), 1);

    // The open alarm and the disabled one are passed over.
    QCOMPARE(engine.raiseStorm(2, 2000), 2);
    QCOMPARE(engine.activeAlarms().size(), 3);
    QCOMPARE(engine.raiseStorm(10, 2100), 1); // only alarm 5 was left
    // The storm holds alarms 3, 4 and 5. Alarm 1 is active as well but was raised by its value, so
    // it is not counted.
    QCOMPARE(engine.stormSize(), 3);
    for (const AlarmLog &a : engine.activeAlarms()) {
        QCOMPARE(a.state, int(AlarmTriggered));
        QVERIFY(a.alarmId != 2);
    }
    // Held raised although their tags are normal; acknowledgements work as usual.
    QVERIFY(!engine.evaluate(value, 3000));
    // Alarm 4 now is acknowledged with a normal value, which would normally remove it; held by the
    // storm, it is still among the three that calm removes.
    QCOMPARE(engine.acknowledge(4, "op", "storm", 3500), AlarmEngine::Acknowledged);

    QCOMPARE(engine.calm(), 3);
    QCOMPARE(engine.stormSize(), 0);
    QCOMPARE(engine.activeAlarms().size(), 1);
    // Alarm 1 outlives the storm because its tag still reads 90, and the evaluation that follows
    // finds nothing to change.
    QCOMPARE(engine.activeAlarms().first().alarmId, 1);
    QVERIFY(!engine.evaluate(value, 4000));
    QCOMPARE(engine.calm(), 0);
}

// A flood lists more entries than there are alarms, several per alarm, each with its own
// log id; churn turns every held entry between triggered and acknowledged.
void tst_SimLogic::alarmFloodAndChurn()
{
    // Three definitions of which two are enabled, so five flood entries cannot be had without
    // repeating alarms.
    QList<pAlarmItem_t> definitions;
    for (int id = 1; id <= 3; ++id) {
        pAlarmItem_t d;
        d.Id = id;
        d.enabled = id != 2;
        d.tagID = id;
        d.limitVal = 80;
        definitions.append(d);
    }
    AlarmEngine engine;
    engine.setDefinitions(definitions);
    QCOMPARE(engine.raiseFlood(5, 1000), 5);
    QList<int> alarmIds;
    QSet<int> logIds;
    for (const AlarmLog &a : engine.activeAlarms()) {
        alarmIds << a.alarmId;
        logIds << a.logId;
        QCOMPARE(a.state, int(AlarmTriggered));
    }
    // The flood goes round the enabled definitions in turn until it has the number asked for,
    // skipping the disabled alarm 2.
    QCOMPARE(alarmIds, (QList<int>{1, 3, 1, 3, 1}));
    QCOMPARE(logIds.size(), 5);

    QCOMPARE(engine.churn(2000), 5);
    for (const AlarmLog &a : engine.activeAlarms()) {
        QCOMPARE(a.state, int(AlarmAcknowledged));
        QCOMPARE(a.time2, qint64(2000));
    }
    // churn returns how many entries it turned. The second call turns the same five back, so they
    // are triggered again rather than removed.
    QCOMPARE(engine.churn(3000), 5);
    QCOMPARE(engine.activeAlarms().first().state, int(AlarmTriggered));
    // Held although their tags are normal.
    QVERIFY(!engine.evaluate([](int) { return 0.0; }, 4000));
    QCOMPARE(engine.activeAlarms().size(), 5);

    QCOMPARE(engine.calm(), 5);
    QVERIFY(engine.activeAlarms().isEmpty());
    QCOMPARE(engine.churn(5000), 0);

    // A changed project keeps the flood over the definitions it still has, and calm
    // still ends it; the entries of a gone definition go at once.
    QCOMPARE(engine.raiseFlood(4, 6000), 4);
    // Flooding 4 entries over alarms 1 and 3 gives two of each. With only the first definition
    // kept, the two entries of alarm 3 go and the two of alarm 1 stay held.
    engine.setDefinitions({definitions.first()});
    QCOMPARE(engine.activeAlarms().size(), 2);
    QCOMPARE(engine.calm(), 2);
    QVERIFY(engine.activeAlarms().isEmpty());
}

// The meter counts by whole clock seconds and reports the last finished one. Asked at 11500 it
// covers 10000 to 10999: two frames and 1000 + 500 bytes. The frame at 11200 belongs to the second
// still running and appears when asked at 12100.
void tst_SimLogic::sendMeterCountsLastSecond()
{
    SendMeter meter;
    meter.record(SendMeter::AlarmList, 1000, 10100);
    meter.addAlarms(40, 10100);
    meter.record(SendMeter::TagAnswer, 500, 10900);
    meter.record(SendMeter::TagAnswer, 524, 11200); // the next second
    const SendMeter::Second second = meter.lastSecond(11500);
    QCOMPARE(second.frames, qint64(2));
    QCOMPARE(second.bytes, qint64(1500));
    QCOMPARE(second.byKind[SendMeter::AlarmList], qint64(1));
    QCOMPARE(second.byKind[SendMeter::TagAnswer], qint64(1));
    QCOMPARE(second.alarms, qint64(40));
    QCOMPARE(meter.lastSecond(12100).frames, qint64(1));
    QCOMPARE(meter.lastSecond(15000).frames, qint64(0)); // nothing sent lately
    // 1500 bytes are 1.46 KiB, shown with one decimal as 1.5.
    QCOMPARE(meter.describe(11500),
             QStringLiteral(
                 "sending 2 frames/s, 1.5 KiB/s (1 alarm lists/s carrying 40 alarms, 1 tag answers/s)"));
}

// Checks that the saved user file does not contain what a client sends to log in, then that the
// loaded file still admits the right users, and last that a missing or unusable file is reported
// as a failure.
void tst_SimLogic::usersStoreNoDigest()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("users.json"));
    QString error;
    QVERIFY(UserStore::demoUsers(50).save(path, &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    for (const char *password : {"admin", "operator", "viewer"}) {
        // A client logs in with the digest, not the password, so a digest found in the file could
        // be used as it stands. The demo users have their own names as passwords.
        QVERIFY(!text.contains(UserStore::clientDigest(QString::fromLatin1(password))));
    }

    UserStore store;
    QVERIFY2(store.load(path, &error), qPrintable(error));
    // authenticate returns a pointer to the user's grant, or null when the name or digest does not
    // match. Names are compared with their case, as the refused "Operator" shows.
    const UserGrant *op = store.authenticate(QStringLiteral("operator"), UserStore::clientDigest("operator"));
    QVERIFY(op);
    QCOMPARE(op->rights, qint64(0x3));
    QCOMPARE(op->roles, 1);
    QVERIFY(!store.authenticate(QStringLiteral("operator"), UserStore::clientDigest("admin")));
    QVERIFY(!store.authenticate(QStringLiteral("Operator"), UserStore::clientDigest("operator")));
    // The published SHA-1 values of the empty text and of "abc" pin the client digest to plain
    // SHA-1 in lower-case hex, without a salt.
    QCOMPARE(UserStore::clientDigest(QString()), QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    QCOMPARE(UserStore::clientDigest("abc"), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));

    // Grants: the all-pages role allows everything, the no-writes role bars writes.
    const UserGrant admin{"admin", 0, 0, 3};
    // The fields are the name, two masks of rights and the role. The admin has no right bits set,
    // so what it is allowed below comes from its role alone.
    const UserGrant viewer{"viewer", 0x1, 0, 4};
    QVERIFY(admin.allows(0x8, 0x10) && admin.mayWrite());
    QVERIFY(viewer.allows(0x1, 0) && !viewer.allows(0x2, 0) && !viewer.mayWrite());
    QVERIFY(!op->allows(0, 0x1)); // the second mask counts as well

    QVERIFY(file.remove());
    QVERIFY(!store.load(path, &error));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // This is well-formed JSON with values that cannot be used: no iterations, and a hash of one
    // byte where SHA-256 gives 32. Parsing it is therefore not enough for load to succeed.
    file.write(R"({"users":[{"name":"x","salt":"00","iterations":0,"pbkdf2_sha256":"00"}]})");
    file.close();
    QVERIFY(!store.load(path, &error));
}

// Each row damages the viewer's digest in one way. A digest is 40 lower-case hex characters, so
// the length rows sit one below and one above that.
void tst_SimLogic::usersRejectMalformedDigests_data()
{
    QTest::addColumn<QByteArray>("digest");
    const QByteArray good = UserStore::clientDigest("viewer");
    QTest::newRow("upper case") << good.toUpper();
    QTest::newRow("too short") << good.left(39);
    QTest::newRow("too long") << good + "0";
    QTest::newRow("clear password") << QByteArray("viewer");
    QTest::newRow("empty") << QByteArray();
}

void tst_SimLogic::usersRejectMalformedDigests()
{
    QFETCH(QByteArray, digest);
    const UserStore store = UserStore::demoUsers(10);
    // The correct digest is tried first; without this, the refusal that follows could come from a
    // missing user rather than from the digest.
    QVERIFY(store.authenticate(QStringLiteral("viewer"), UserStore::clientDigest("viewer")));
    QVERIFY(!store.authenticate(QStringLiteral("viewer"), digest));
}

void tst_SimLogic::fileNamesAreConfined_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // "project", "requested" or "" for refused

    QTest::newRow("project file") << "pages/a.sca"
                                  << "project";
    QTest::newRow("request-only file") << "images/late.png"
                                       << "requested";
    // both.txt exists in both folders, and the one in the project is served.
    QTest::newRow("project wins") << "both.txt"
                                  << "project";
    QTest::newRow("missing") << "pages/none.sca"
                             << "";
    QTest::newRow("folder") << "pages"
                            << "";
    QTest::newRow("parent") << "../secret.txt"
                            << "";
    // This climbs out to secret.txt, which the test does create. The refusal is thus due to the
    // path and not to a missing file.
    QTest::newRow("inner parent") << "pages/../../secret.txt"
                                  << "";
    // The path leads to an existing project file, yet is refused: names must come without dot
    // segments, even harmless ones.
    QTest::newRow("dot") << "./pages/a.sca"
                         << "";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "";
    QTest::newRow("backslash") << "pages\\a.sca"
                               << "";
    // The length is given because the text would otherwise end at the NUL: 11 characters of path,
    // the NUL and the x make 13.
    QTest::newRow("NUL") << QString::fromUtf8("pages/a.sca\0x", 13) << "";
    QTest::newRow("drive letter") << "C:/x"
                                  << "";
    QTest::newRow("link leading out") << "escape/secret.txt"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

// Builds a project folder, a folder of request-only files and a file outside both, then checks
// where a name resolves to. An empty result means the name is refused.
void tst_SimLogic::fileNamesAreConfined()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    QTemporaryDir dir;
    const QDir root(dir.path());
    for (const char *f : {"project/pages/a.sca", "project/both.txt", "requested/images/late.png",
                          "requested/both.txt", "secret.txt"}) {
        const QString path = root.filePath(QString::fromLatin1(f));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(f);
    }
    // The link inside the project points to the folder above it. Its name holds nothing
    // suspicious, so it is caught only if links are followed before the location is checked.
    QVERIFY(QFile::link(dir.path(), root.filePath(QStringLiteral("project/escape"))));
    const ProjectFiles files(root.filePath("project"), root.filePath("requested"), QString());
    const QString resolved = files.resolve(name);
    if (found.isEmpty()) {
        QVERIFY2(resolved.isEmpty(), qPrintable(resolved));
    } else {
        // The folder is compared in canonical form, as the temporary path may itself run through
        // links. The added slash keeps a sibling whose name merely begins the same from matching.
        QVERIFY(resolved.startsWith(QFileInfo(root.filePath(found)).canonicalFilePath() + QLatin1Char('/')));
    }
}

// Empty data gives no parts and an exact multiple gives no empty last part; 25 bytes in tens give
// 10, 10 and 5. A part size of 0 is treated as 1 instead of looping without progress.
void tst_SimLogic::splitNeverMakesEmptyParts()
{
    QCOMPARE(ProjectFiles::split(QByteArray(), 10).size(), 0);
    QCOMPARE(ProjectFiles::split(QByteArray(10, 'x'), 10).size(), 1);
    const QList<QByteArray> parts = ProjectFiles::split(QByteArray(25, 'x'), 10);
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.last().size(), 5);
    QCOMPARE(ProjectFiles::split(QByteArray(3, 'x'), 0).size(), 3);
}

// Saves, replaces and refuses queries in one store, then opens others on the same file to see what
// was kept. The inner block ends the first store before the file is read again.
void tst_SimLogic::savedQueriesPersist()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.json"));
    {
        SavedQueryStore store(path);
        QVERIFY(store.save(R"({"queryname":"a","contentType":0})"));
        QVERIFY(store.save(R"({"queryname":"b"})"));
        QVERIFY(store.save(R"({"queryname":"a","contentType":2})"));
        QVERIFY(!store.save(R"({"contentType":2})"));
        QVERIFY(!store.save(R"(["queryname"])"));
        // Five colons separate the queries when they are joined into one text, so a query
        // containing them would come apart as two and is refused.
        QVERIFY(!store.save(R"({"queryname":"c","x":":::::"})"));
    }
    SavedQueryStore reloaded(path);
    QCOMPARE(reloaded.texts().size(), 2);
    // Saving "a" again replaced its text but left it in front of "b".
    QVERIFY(reloaded.texts().first().contains(QLatin1String("\"contentType\":2")));
    QCOMPARE(reloaded.joined().count(SavedQueryStore::Separator), 1);
    QVERIFY(reloaded.remove(QStringLiteral("a")));
    QVERIFY(!reloaded.remove(QStringLiteral("a")));
    // A fresh store on the same path shows that the removal reached the file and not just memory.
    QCOMPARE(SavedQueryStore(path).texts().size(), 1);
}

void tst_SimLogic::trendPayloadLayout()
{
    // The worked example: tag 5 with 1.5 at 1000 ms and -2.25 at 2000 ms.
    const HistoryQuery history([](int, qint64 t) { return t == 1000 ? 1.5 : -2.25; });
    const QByteArray payload = history.trendPayload({5}, 1000, 2000);
    // 8 bytes of leading double, 8 for the tag and its sample count, then 24 per sample: log id 4,
    // tag 4, value 8 and time 8. Two samples make 8 + 8 + 48 = 64. Numbers are big-endian.
    QCOMPARE(payload.size(), 64);
    QCOMPARE(payload.left(16).toHex(), QByteArray("00000000000000000000000500000002"));
    // The slice skips the first sample's log id at bytes 16 to 19 and covers tag 5, the double 1.5
    // and the time 0x3e8, which is 1000. The next slice does the same 24 bytes further on.
    QCOMPARE(payload.mid(20, 20).toHex(), QByteArray("000000053ff800000000000000000000000003e8"));
    QCOMPARE(payload.mid(44, 20).toHex(), QByteArray("00000005c00200000000000000000000000007d0"));
    QCOMPARE(history.trendPayload({}, 0, 100).size(), 8);
    // The tag keeps its block with a count of 0, hence 8 + 8 bytes; asking for no tags leaves just
    // the leading double.
    QCOMPARE(history.trendPayload({5}, 2000, 1000).size(), 16); // reversed window: no samples

    // A value missing at 1000 ms: the one left keeps its own time, 2000 ms.
    const HistoryQuery gap([](int, qint64 t) { return t == 1000 ? std::nan("") : -2.25; });
    const QByteArray gapPayload = gap.trendPayload({5}, 1000, 2000);
    QCOMPARE(gapPayload.size(), 40);
    QCOMPARE(gapPayload.mid(20, 20).toHex(), QByteArray("00000005c00200000000000000000000000007d0"));
}

void tst_SimLogic::trendSamplesAreCapped()
{
    // One sample a second over a year would be 31,536,000. The times must be spread wider to stay
    // within the limit, but still use more than half of it so the curve is not needlessly coarse.
    const QList<qint64> times = HistoryQuery::sampleTimes(0, 365LL * 86400 * 1000);
    QVERIFY(times.size() <= HistoryQuery::MaxSamplesPerTag);
    QVERIFY(times.size() > HistoryQuery::MaxSamplesPerTag / 2);
    // Samples lie on whole seconds and do not start from the window's own edge: 500 to 3500 gives
    // 1000, 2000 and 3000.
    QCOMPARE(HistoryQuery::sampleTimes(500, 3500), (QList<qint64>{1000, 2000, 3000}));
}

void tst_SimLogic::aggregates_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("expected");
    // Samples at 0..10 s of value = seconds: 0, 1, ..., 10.
    QTest::newRow("average") << 21 << 5.0;
    QTest::newRow("sum") << 22 << 55.0;
    QTest::newRow("maximum") << 23 << 10.0;
    QTest::newRow("minimum") << 24 << 0.0;
    QTest::newRow("median") << 25 << 5.0;
    // The change is the last sample minus the first, 10 - 0.
    QTest::newRow("change") << 26 << 10.0;
    QTest::newRow("current") << 0 << 10.0;
}

void tst_SimLogic::aggregates()
{
    QFETCH(int, type);
    QFETCH(double, expected);
    const HistoryQuery history([](int, qint64 t) { return double(t / 1000); });
    // Unit 0 is seconds, so a factor of 10 ending at 10000 ms covers 0 to 10 s with both ends,
    // eleven samples. Their sum is 55 and 55 / 11 gives the average 5.
    QCOMPARE(history.aggregate(1, type, 0, 10, 10000), expected);
    // A hostile factor stays bounded and still answers.
    QVERIFY(!std::isinf(history.aggregate(1, type, 6, 2147483647, 10000)));
}

void tst_SimLogic::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");

    // The base holds the switches a start needs; the other rows add to it, so a refusal comes from
    // what was added.
    const QStringList base{"--cert", "c.pem", "--key", "k.pem", "--demo", "/tmp/d"};
    QTest::newRow("minimal") << base << true;
    QTest::newRow("scenarios") << base + QStringList{"--shuffle-parts", "--drop-after", "5", "--api-version",
                                                     "104"}
                               << true;
    QTest::newRow("no certificate") << QStringList{"--demo", "/tmp/d"} << false;
    QTest::newRow("no project") << QStringList{"--cert", "c", "--key", "k"} << false;
    QTest::newRow("remote address") << base + QStringList{"--address", "0.0.0.0"} << false;
    // Insisting with --allow-remote does not get this command line accepted either.
    QTest::newRow("remote address, insisted")
        << base + QStringList{"--address", "0.0.0.0", "--allow-remote"} << false;
    QTest::newRow("loopback address") << base + QStringList{"--address", "127.0.0.2"} << true;
    QTest::newRow("bad address") << base + QStringList{"--address", "nowhere"} << false;
    // The server listens on the port given and on the one after it, and there is no port 65536.
    QTest::newRow("port too high") << base + QStringList{"--port", "65535"} << false;
    QTest::newRow("part size 0") << base + QStringList{"--part-size", "0"} << false;
    QTest::newRow("not a number") << base + QStringList{"--alarm-push-ms", "soon"} << false;
    QTest::newRow("unknown switch") << base + QStringList{"--frobnicate"} << false;
    QTest::newRow("stray argument") << base + QStringList{"extra"} << false;
    QTest::newRow("project name") << base + QStringList{"--project-name", "Plant2"} << true;
    QTest::newRow("project name with folders") << base + QStringList{"--project-name", "../x"} << false;
    QTest::newRow("project name, dot-dot") << base + QStringList{"--project-name", ".."} << false;
}

void tst_SimLogic::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    SimOptions options;
    QString error;
    QCOMPARE(SimOptions::parse(arguments, &options, &error), ok);
    // The error text is empty exactly when parsing succeeds, so a refusal cannot go unexplained.
    QCOMPARE(error.isEmpty(), ok);
    if (ok) {
        // This holds for the --project-name row as well: that switch does not change which folder
        // is served.
        QVERIFY(options.projectDir.endsWith(QLatin1String("/tmp/d/DemoPlant")));
        QCOMPARE(options.port, 3344);
    }
}

QTEST_GUILESS_MAIN(tst_SimLogic)
#include "tst_simlogic.moc"
