/*
 * Tests how ProjectSettings reads, checks, merges and writes its client, language and per-user
 * files, and how passwords go to a CredentialStore instead. Before a test runs, init points the
 * settings and data folders at a new temporary directory, which cleanup deletes afterwards. A
 * typical test prepares a file through QSettings or as raw text, builds a ProjectSettings, whose
 * constructor already reads the client and language files, and compares its getters. Others write
 * through one object and read back through a second one, so that memory cannot hide a missing
 * write. Per-user values are loaded separately by readProSpecSettings, which needs the project and
 * the user.
 */
#include "core/credentialstore.h"
#include "core/projectfolder.h"
#include "core/projectsettings.h"

#include "projectfiles/scafiledata.h"
#include "projectfiles/settinglist.h"

#include <QtTest>

// Settings files live in a temporary folder; passwords in a memory store the
// test can inspect.
class TstProjectSettings : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init and cleanup around each test function and, for data-driven tests, around
    // each row, so no row sees files left by another.
    void init();
    void cleanup();
    void defaultsOnFirstStart();
    void writeLeavesArraySizeKeys();
    void defaultWebLinkFromSettings();
    void answerTimeouts_data();
    void answerTimeouts();
    void passwordsNeverInFiles();
    void passwordInFileMovesToStore();
    void profilesParse_data();
    void profilesParse();
    void oneElementListsFromFileText();
    void perUserFileSwitchesWithLogin();
    void alarmSoundWritesOnlyOnceFileKnown();
    void pageSettings();
    void languageCodes_data();
    void languageCodes();
    void keychainStoreNeverWritesAFile();
    void credentialEntriesNeverShared();
    void passwordOwnersKeepTheirOwn_data();
    void passwordOwnersKeepTheirOwn();
    void sharedEntryCarriedToRememberedLogin();
    void wrongValuesGiveDefaults_data();
    void wrongValuesGiveDefaults();
    void twoClientsKeepEachOthersChanges();
    void listChangesOfTwoClientsMerge_data();
    void listChangesOfTwoClientsMerge();
    void listMerge_data();
    void listMerge();
    void failedWriteIsReported_data();
    void failedWriteIsReported();

private:
    // Has to match the path QSettings forms for IniFormat and user scope below the folder set in
    // init: organization as folder, application as file name. A different name here would make the
    // tests prepare a file that ProjectSettings does not read.
    QString clientFile() const { return m_dir->path() + QStringLiteral("/TOLVARIN/SentrovaClient.ini"); }
    QString languageFile() const { return m_dir->path() + QStringLiteral("/TOLVARIN/LocaleSettings.ini"); }
    QByteArray fileText(const QString &path) const
    {
        // A file that is missing or cannot be opened reads as empty text.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Made anew in init; destroying it removes the directory with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The store is owned by the settings object; this one lets the test look in.
class SharedStore : public CredentialStore
{
public:
    // Only borrows the target, which must outlive the settings object. Deleting the settings
    // deletes this wrapper, while the memory store keeps its passwords for the next
    // ProjectSettings, as a real store would between two starts.
    explicit SharedStore(MemoryCredentialStore *target)
        : m_target(target)
    {}
    QString readPassword(const QString &e) override { return m_target->readPassword(e); }
    void writePassword(const QString &e, const QString &p) override { m_target->writePassword(e, p); }
    void removePassword(const QString &e) override { m_target->removePassword(e); }

private:
    MemoryCredentialStore *m_target;
};

void TstProjectSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // setPath affects only QSettings objects created later, so it has to run before a test builds
    // its first ProjectSettings or QSettings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->path());
    // Moves the data folder that QStandardPaths derives from this variable on Linux into the
    // temporary directory too, so a test run leaves the developer's own data alone.
    qputenv("XDG_DATA_HOME", m_dir->path().toUtf8() + "/data");
}

void TstProjectSettings::cleanup()
{
    // The settings objects are locals of the test functions and are gone by now, so their last
    // writes happen before the directory is removed.
    m_dir.reset();
}

// Nothing is on disk yet, so these values are the built-in defaults. wrongValuesGiveDefaults
// expects several of them again for unreadable input, so a changed default has to be changed in
// both places.
void TstProjectSettings::defaultsOnFirstStart()
{
    ProjectSettings s(new MemoryCredentialStore);
    QVERIFY(s.drawConnectFailOverlay());
    QVERIFY(s.showPageSelector());
    QVERIFY(!s.isFullScreen());
    QVERIFY(s.windowGeometry().isEmpty());
    QVERIFY(s.rememberUser());
    QCOMPARE(s.serverIp(), QStringLiteral("127.0.0.1"));
    QCOMPARE(s.serverPort(), 3344);
    QVERIFY(s.userName().isEmpty());
    QVERIFY(s.userPwd().isEmpty());
    QVERIFY(s.profiles().isEmpty());
    QVERIFY(s.hiddenPagesForAlarmMonitor().isEmpty());
    QCOMPARE(s.locale(), QStringLiteral("en"));
    QCOMPARE(s.projectVersion(), quint64(0));
    QCOMPARE(s.latestVisitedPageId(), -1);
    QVERIFY(s.alarmSoundEnabled());
}

// Pins the key layout on disk: geometry and language are plain keys inside their groups, with no
// array index in the path, and the size key of each group reads as 0.
void TstProjectSettings::writeLeavesArraySizeKeys()
{
    ProjectSettings s(new MemoryCredentialStore);
    s.setWindowGeometry("geo");
    s.setHiddenPagesForAlarmMonitor({2, 5});
    s.writeSettings();
    QSettings client(clientFile(), QSettings::IniFormat);
    QCOMPARE(client.value(QStringLiteral("MainWindow/size")).toInt(), 0);
    QCOMPARE(client.value(QStringLiteral("MainWindow/WindowGeometry")).toByteArray(), QByteArray("geo"));
    QSettings lang(languageFile(), QSettings::IniFormat);
    QCOMPARE(lang.value(QStringLiteral("Other/size")).toInt(), 0);
    // The language was not set in this test; writeSettings stores the default as well.
    QCOMPARE(lang.value(QStringLiteral("Other/Language")).toString(), QStringLiteral("en"));

    // A second object has only the files to go by, so the values it returns must have been
    // written.
    ProjectSettings again(new MemoryCredentialStore);
    QCOMPARE(again.hiddenPagesForAlarmMonitor(), (QList<int>{2, 5}));
    QCOMPARE(again.windowGeometry(), QByteArray("geo"));
}

void TstProjectSettings::answerTimeouts_data()
{
    QTest::addColumn<QVariant>("written"); // invalid: not in the file
    QTest::addColumn<int>("query");
    QTest::addColumn<int>("transfer");
    // The same value goes to both keys, but each falls back to its own default: 90 gives 90 and
    // 90, while 0 gives 60 for queries and 30 for transfers.
    QTest::newRow("unset") << QVariant() << 60 << 30;
    QTest::newRow("given") << QVariant(90) << 90 << 90;
    QTest::newRow("zero") << QVariant(0) << 60 << 30;
    QTest::newRow("negative") << QVariant(-5) << 60 << 30;
    // 3601 is one second more than an hour and is refused, not cut down to the limit.
    QTest::newRow("beyond an hour") << QVariant(3601) << 60 << 30;
    QTest::newRow("no number") << QVariant(QStringLiteral("soon")) << 60 << 30;
}

// A wait that is no sensible number keeps its default, so a typo never makes
// every request end at once or wait for ever.
void TstProjectSettings::answerTimeouts()
{
    QFETCH(QVariant, written);
    QFETCH(int, query);
    QFETCH(int, transfer);
    // Leaving this scope destroys the QSettings, which flushes the value to the file before
    // ProjectSettings is built.
    if (written.isValid()) {
        QSettings client(clientFile(), QSettings::IniFormat);
        client.setValue(QStringLiteral("Remote/QueryTimeout"), written);
        client.setValue(QStringLiteral("Remote/TransferTimeout"), written);
    }
    // A warning is due only where the written value was refused, which shows as a result that
    // differs from it: "soon" converts to 0, not 60, so both warnings are expected, while 90 stays
    // 90 and expects none. The messages must be announced before the constructor reads the file,
    // and QtTest fails the test if one does not arrive.
    if (written.isValid() && query != written.toInt()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QueryTimeout")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TransferTimeout")));
    }
    ProjectSettings s(new MemoryCredentialStore);
    QCOMPARE(s.queryTimeoutSeconds(), query);
    QCOMPARE(s.transferTimeoutSeconds(), transfer);
}

// The default web link is process-wide state rather than a member of the settings: building a
// ProjectSettings sets it from the file, and a new WebFrameItemLoadData_t starts with it.
void TstProjectSettings::defaultWebLinkFromSettings()
{
    {
        ProjectSettings s(new MemoryCredentialStore);
        QCOMPARE(defaultWebLink(), QStringLiteral("about:blank"));
    }
    {
        QSettings client(clientFile(), QSettings::IniFormat);
        // The spaces around the address check that the value is trimmed on reading.
        client.setValue(QStringLiteral("Web/DefaultWebLink"), QStringLiteral(" http://plant.local/start "));
    }
    {
        // Built after the file has changed, because the link is taken over during construction.
        ProjectSettings s(new MemoryCredentialStore);
        QCOMPARE(defaultWebLink(), QStringLiteral("http://plant.local/start"));
        QCOMPARE(WebFrameItemLoadData_t().Weblink, QStringLiteral("http://plant.local/start"));
        // The Webview tab starts at the default web link unless given a home of its own.
        QCOMPARE(s.webHomePage(), QStringLiteral("http://plant.local/start"));
    }
    {
        QSettings client(clientFile(), QSettings::IniFormat);
        client.setValue(QStringLiteral("Web/HomePage"), QStringLiteral("http://plant.local/home"));
    }
    ProjectSettings s(new MemoryCredentialStore);
    // A home page of its own replaces only the start of the Webview tab; the default link for new
    // web frames stays as it was.
    QCOMPARE(s.webHomePage(), QStringLiteral("http://plant.local/home"));
    QCOMPARE(defaultWebLink(), QStringLiteral("http://plant.local/start"));
    // cleanup does not reset process-wide state, so the link is put back by hand; otherwise later
    // tests in this process would start with the plant address.
    setDefaultWebLink(QStringLiteral("about:blank"));
}

void TstProjectSettings::passwordsNeverInFiles()
{
    // Declared outside the inner scope so that it survives the first settings object and can serve
    // the second.
    MemoryCredentialStore store;
    {
        ProjectSettings s(new SharedStore(&store));
        s.setServerIp(QStringLiteral("plant:4000"));
        s.setUserName(QStringLiteral("oper"));
        s.setUserPwd(QStringLiteral("s3cret-remembered"));
        // The fields are profile name, user, password and server. Both passwords share the stem
        // "s3cret", so one search per file finds either of them.
        s.profiles().append({QStringLiteral("P"), QStringLiteral("eng"), QStringLiteral("s3cret-profile"),
                             QStringLiteral("other")});
        // Makes the per-user file known before the write, so that it can be searched as well. The
        // project comes first here and the user second, the reverse of userSettingsPath.
        s.readProSpecSettings(QStringLiteral("proj"), QStringLiteral("oper"));
        s.writeSettings();
    }
    QVERIFY(!fileText(clientFile()).contains("s3cret"));
    QVERIFY(!fileText(ProjectFolder::userSettingsPath("oper", "proj")).contains("s3cret"));
    QCOMPARE(store.readPassword(CredentialStore::rememberedLoginEntry("plant:4000", "oper")),
             QStringLiteral("s3cret-remembered"));

    // The files hold no password, so what this object returns can only have come from the store.
    ProjectSettings back(new SharedStore(&store));
    QCOMPARE(back.userPwd(), QStringLiteral("s3cret-remembered"));
    QCOMPARE(back.profiles().size(), 1);
    QCOMPARE(back.profiles().at(0).password, QStringLiteral("s3cret-profile"));
}

// A client file that still holds passwords in plain text is converted by the constructor alone:
// both passwords move to the store and vanish from the file without a call to writeSettings.
void TstProjectSettings::passwordInFileMovesToStore()
{
    {
        QSettings client(clientFile(), QSettings::IniFormat);
        client.setValue(QStringLiteral("Remote/Ip"), QStringLiteral("srv"));
        client.setValue(QStringLiteral("Remote/Name"), QStringLiteral("u"));
        client.setValue(QStringLiteral("Remote/Pssw"), QStringLiteral("oldpw"));
        // Split at "||" this gives name n, user pu, password ppw and server psrv.
        client.setValue(QStringLiteral("Remote/Profiles"), QStringList{QStringLiteral("n||pu||ppw||psrv")});
    }
    MemoryCredentialStore store;
    ProjectSettings s(new SharedStore(&store));
    QCOMPARE(s.userPwd(), QStringLiteral("oldpw"));
    QCOMPARE(store.readPassword(CredentialStore::rememberedLoginEntry("srv", "u")), QStringLiteral("oldpw"));
    // The password field is left empty here and the entry is still found, so the password takes no
    // part in naming it. The number tells apart profiles that are otherwise alike.
    QCOMPARE(store.readPassword(CredentialStore::profileEntry({"n", "pu", "", "psrv"}, 0)),
             QStringLiteral("ppw"));
    // Read from the disk while the settings object is still alive, so the cleared file must have
    // been written out during construction and not on destruction.
    const QByteArray text = fileText(clientFile());
    QVERIFY(!text.contains("Pssw"));
    QVERIFY(!text.contains("oldpw"));
    QVERIFY(!text.contains("ppw"));
}

void TstProjectSettings::profilesParse_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("count");
    QTest::newRow("three parts dropped") << QStringList{QStringLiteral("a||b||c")} << 0;
    // Six bars are three separators, which makes four empty parts. The rule is the number of
    // parts, not whether they are filled.
    QTest::newRow("four empty parts kept") << QStringList{QStringLiteral("||||||")} << 1;
    // The parts are a, b, an empty one, c and d: five, so the whole entry is dropped and nothing
    // is shifted to make it fit.
    QTest::newRow("five parts dropped") << QStringList{QStringLiteral("a||b||||c||d")} << 0;
    QTest::newRow("order kept") << QStringList{QStringLiteral("a||u||||s"), QStringLiteral("b||u||||s")} << 2;
}

void TstProjectSettings::profilesParse()
{
    QFETCH(QStringList, stored);
    QFETCH(int, count);
    {
        QSettings client(clientFile(), QSettings::IniFormat);
        client.setValue(QStringLiteral("Remote/Profiles"), stored);
    }
    ProjectSettings s(new MemoryCredentialStore);
    QCOMPARE(s.profiles().size(), count);
    // Only the "order kept" row has two profiles; finding b second shows that the stored order is
    // kept.
    if (count == 2)
        QCOMPARE(s.profiles().at(1).profileName, QStringLiteral("b"));
}

// QSettings returns a list of one entry as a plain string, not as a list. Code that accepted only
// lists would lose a single profile, hidden column or cached page at the next start.
void TstProjectSettings::oneElementListsFromFileText()
{
    // As the file holds them after a write: a one-element list is a plain value.
    QVERIFY(QDir().mkpath(QFileInfo(clientFile()).absolutePath()));
    QFile file(clientFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The quotes keep the comma inside the profile name; without them the INI reader would split
    // the value into two list entries, neither with four parts.
    file.write(
        "[General]\nHiddenColumnsForAlarmMonitor=4\n[Remote]\nProfiles=\"Plant, north||eng||||srv\"\n");
    // Closing flushes the text, so the constructor below finds the complete file.
    file.close();
    ProjectSettings s(new MemoryCredentialStore);
    QCOMPARE(s.profiles().size(), 1);
    QCOMPARE(s.profiles().at(0).profileName, QStringLiteral("Plant, north"));
    QCOMPARE(s.profiles().at(0).serverAddress, QStringLiteral("srv"));
    QCOMPARE(s.hiddenPagesForAlarmMonitor(), QList<int>{4});

    const QString perUserPath =
        ProjectFolder::userSettingsPath(QStringLiteral("eng"), QStringLiteral("proj"));
    // QFile does not create missing folders, and nothing has made the project's folder so far.
    QVERIFY(QDir().mkpath(QFileInfo(perUserPath).absolutePath()));
    QFile perUser(perUserPath);
    QVERIFY(perUser.open(QIODevice::WriteOnly));
    perUser.write("[General]\nCachePages=9\n");
    perUser.close();
    // The per-user file is read at this call, so it can still be prepared after the settings
    // object was built.
    s.readProSpecSettings(QStringLiteral("proj"), QStringLiteral("eng"));
    QCOMPARE(s.cachePages(), QList<int>{9});
}

// One object serves several logins in turn. Values of the previous user must be stored before the
// switch and must not show through for the next one.
void TstProjectSettings::perUserFileSwitchesWithLogin()
{
    ProjectSettings s(new MemoryCredentialStore);
    s.readProSpecSettings(QStringLiteral("proj"), QStringLiteral("alice"));
    s.setProjectVersion(7);
    s.setLatestVisitedPageId(3);
    // bob has no file yet, so he gets the defaults 0 and -1 instead of alice's 7 and 3.
    s.readProSpecSettings(QStringLiteral("proj"), QStringLiteral("bob"));
    QCOMPARE(s.projectVersion(), quint64(0));
    QCOMPARE(s.latestVisitedPageId(), -1);
    s.setProjectVersion(9);
    // Coming back restores 7 and 3 rather than bob's 9. No writeSettings call was made, so the
    // setters and the switch see to the storing themselves.
    s.readProSpecSettings(QStringLiteral("proj"), QStringLiteral("alice"));
    QCOMPARE(s.projectVersion(), quint64(7));
    QCOMPARE(s.latestVisitedPageId(), 3);
    QVERIFY(QFile::exists(ProjectFolder::userSettingsPath("alice", "proj")));
    QVERIFY(QFile::exists(ProjectFolder::userSettingsPath("bob", "proj")));
    QVERIFY(
        ProjectFolder::userSettingsPath("alice", "proj").endsWith(QStringLiteral("/proj/user__alice.ini")));
}

void TstProjectSettings::alarmSoundWritesOnlyOnceFileKnown()
{
    ProjectSettings s(new MemoryCredentialStore);
    // Before readProSpecSettings there is no user or project to name a file, so the setter changes
    // memory only.
    s.setAlarmSoundEnabled(false);
    QVERIFY(!QFile::exists(ProjectFolder::userSettingsPath("u", "p")));
    s.readProSpecSettings(QStringLiteral("p"), QStringLiteral("u"));
    QVERIFY(s.alarmSoundEnabled()); // the file's default replaces memory
    // With the file known, the same setter writes at once; the value is read back below without a
    // call to writeSettings.
    s.setAlarmSoundEnabled(false);
    QSettings file(ProjectFolder::userSettingsPath("u", "p"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("AlarmSoundEnabled")).toBool(), false);
}

void TstProjectSettings::pageSettings()
{
    ProjectSettings s(new MemoryCredentialStore);
    s.writePageSettings(4, QStringLiteral("ZoomLevel"), 1.5);
    QVariant v;
    s.readPageSettings(4, QStringLiteral("ZoomLevel"), v);
    QCOMPARE(v.toDouble(), 1.5);
    // v still holds 1.5 from page 4. A page without a stored value must make it invalid, or the
    // caller would take the zoom of the other page for this one.
    s.readPageSettings(5, QStringLiteral("ZoomLevel"), v);
    QVERIFY(!v.isValid());
}

void TstProjectSettings::languageCodes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tr") << "tr"
                        << "tr";
    QTest::newRow("region") << "pt_BR"
                            << "pt_BR";
    // A stored code is checked for its form before use, so separators and dots are refused and the
    // default en is used.
    QTest::newRow("path") << "../../etc/x"
                          << "en";
    QTest::newRow("upper") << "TR"
                           << "en";
    QTest::newRow("empty") << ""
                           << "en";
}

void TstProjectSettings::languageCodes()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    {
        QSettings lang(languageFile(), QSettings::IniFormat);
        lang.setValue(QStringLiteral("Other/Language"), stored);
    }
    ProjectSettings s(new MemoryCredentialStore);
    QCOMPARE(s.locale(), expected);
    // The setter applies a check too: a refused code leaves the current language in place, so the
    // row "tr" still gives tr rather than falling back to en.
    s.setLocale(QStringLiteral("a/b"));
    QCOMPARE(s.locale(), expected);
}

void TstProjectSettings::keychainStoreNeverWritesAFile()
{
    // With or without a system store (CI has none), the password comes back
    // for this run and no file anywhere under the test's folders holds it.
    qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8() + "/xdg-config");
    // The time stamp makes the text unique to this run, so a match in a file can only come from
    // this write.
    const QString secret = QStringLiteral("kc-%1").arg(QDateTime::currentMSecsSinceEpoch());
    // The process id in the service name keeps parallel runs, and entries of an installed client,
    // apart in a real system store.
    KeychainCredentialStore store(QStringLiteral("TessavaneTest-%1").arg(QCoreApplication::applicationPid()));
    store.writePassword(QStringLiteral("login/u@srv"), secret);
    QCOMPARE(store.readPassword(QStringLiteral("login/u@srv")), secret);
    // Hidden files are included because a fallback store could well use a dot file.
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(!f.readAll().contains(secret.toUtf8()), qPrintable(f.fileName()));
    }
    // A system store outlives the temporary directory, so the entry is removed here; reading it
    // afterwards gives an empty string.
    store.removePassword(QStringLiteral("login/u@srv"));
    QVERIFY(store.readPassword(QStringLiteral("login/u@srv")).isEmpty());
}

// Plain joining would let fields run into each other: user a on server b@c and user a@b on server
// c would both become a@b@c, and names n/1 with user u and n with user 1/u would both become
// n/1/u. Two owners would then overwrite each other's password.
void TstProjectSettings::credentialEntriesNeverShared()
{
    // Field contents never make two entries meet.
    const QStringList entries{
        CredentialStore::rememberedLoginEntry("b@c", "a"),
        CredentialStore::rememberedLoginEntry("c", "a@b"),
        CredentialStore::profileEntry({"n/1", "u", "", "s"}, 0),
        CredentialStore::profileEntry({"n", "1/u", "", "s"}, 0),
        CredentialStore::profileEntry({"n", "u", "", "s"}, 1),
        CredentialStore::profileEntry({"login", "u", "", "s"}, 0),
    };
    // A set drops duplicates, so its size equals that of the list only if the entries all differ.
    QCOMPARE(QSet<QString>(entries.begin(), entries.end()).size(), entries.size());
}

// The remembered login and the saved profiles on one server as one user:
// whatever each was saved with comes back to it alone at the next start.
void TstProjectSettings::passwordOwnersKeepTheirOwn_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QStringList>("profilePasswords");

    QTest::newRow("profile saved without a password") << "remembered-pw" << QStringList{""};
    QTest::newRow("profile's old password, newer remembered one") << "newer-pw" << QStringList{"older-pw"};
    QTest::newRow("remembered without a password") << "" << QStringList{"profile-pw"};
    QTest::newRow("two profiles, two passwords") << "remembered-pw" << QStringList{"first-pw", "second-pw"};
    // The empty password in the middle checks that the second profile neither takes a neighbour's
    // password nor shifts the third one's.
    QTest::newRow("profiles alike but for the password") << "" << QStringList{"a-pw", "", "c-pw"};
}

void TstProjectSettings::passwordOwnersKeepTheirOwn()
{
    QFETCH(QString, remembered);
    QFETCH(QStringList, profilePasswords);
    const QString server = QStringLiteral("plant:3344");
    const QString user = QStringLiteral("operator");
    MemoryCredentialStore store;
    {
        ProjectSettings s(new SharedStore(&store));
        s.setServerIp(server);
        s.setUserName(user);
        s.setUserPwd(remembered);
        // The profiles share name, user and server, so only their position among equals can tell
        // their passwords apart.
        for (const QString &pw : qAsConst(profilePasswords))
            s.profiles().append({QStringLiteral("Line"), user, pw, server});
        s.writeSettings();
        s.writeSettings(); // a second write changes nothing
    }
    ProjectSettings back(new SharedStore(&store));
    QCOMPARE(back.userPwd(), remembered);
    QCOMPARE(back.profiles().size(), profilePasswords.size());
    for (int i = 0; i < profilePasswords.size(); ++i)
        QCOMPARE(back.profiles().at(i).password, profilePasswords.at(i));

    // Removing the first profile leaves the others theirs.
    back.profiles().removeFirst();
    // The remaining profiles move up one place, so their store entries have to follow. With a-pw,
    // an empty one and c-pw, the next start must give an empty one and c-pw; a leftover a-pw in
    // the first entry would show up here.
    back.writeSettings();
    ProjectSettings third(new SharedStore(&store));
    QCOMPARE(third.userPwd(), remembered);
    for (int i = 1; i < profilePasswords.size(); ++i)
        QCOMPARE(third.profiles().at(i - 1).password, profilePasswords.at(i));
}

// Covers a store in which one entry per server and user served both the login and the profiles.
// The first start moves its password to the entry of the remembered login and removes the shared
// one.
void TstProjectSettings::sharedEntryCarriedToRememberedLogin()
{
    {
        QSettings client(clientFile(), QSettings::IniFormat);
        client.setValue(QStringLiteral("Remote/Ip"), QStringLiteral("srv"));
        client.setValue(QStringLiteral("Remote/Name"), QStringLiteral("u"));
        client.setValue(QStringLiteral("Remote/Profiles"), QStringList{QStringLiteral("P||u||||srv")});
    }
    MemoryCredentialStore store;
    store.writePassword(CredentialStore::sharedEntry("srv", "u"), QStringLiteral("shared-pw"));
    {
        ProjectSettings s(new SharedStore(&store));
        QCOMPARE(s.userPwd(), QStringLiteral("shared-pw"));
        // Whose it was cannot be told: the profile does not take it.
        QVERIFY(s.profiles().at(0).password.isEmpty());
    }
    QVERIFY(store.readPassword(CredentialStore::sharedEntry("srv", "u")).isEmpty());
    QCOMPARE(store.readPassword(CredentialStore::rememberedLoginEntry("srv", "u")),
             QStringLiteral("shared-pw"));
    // The shared entry is gone by now, so this start depends on the new entry alone.
    ProjectSettings again(new SharedStore(&store));
    QCOMPARE(again.userPwd(), QStringLiteral("shared-pw"));
}

void TstProjectSettings::wrongValuesGiveDefaults_data()
{
    QTest::addColumn<QByteArray>("clientText");
    QTest::addColumn<QByteArray>("perUserText");
    QTest::addColumn<int>("warnings");
    // Cut to 16 bits, 70000 would become 4464, a valid but wrong port; the default 3344 is
    // expected instead.
    QTest::newRow("port beyond 16 bits") << QByteArray("[Remote]\nPort=70000\n") << QByteArray() << 1;
    QTest::newRow("port no number") << QByteArray("[Remote]\nPort=north\n") << QByteArray() << 1;
    // A key that is present but empty counts as a wrong value and brings a warning, unlike a key
    // that is absent.
    QTest::newRow("port empty") << QByteArray("[Remote]\nPort=\n") << QByteArray() << 1;
    QTest::newRow("flags no flags") << QByteArray("[General]\nFullScreen=yes\nDrawCFO=\n") << QByteArray()
                                    << 2;
    // List entries are checked one by one, so -3 and x cause a warning each.
    QTest::newRow("hidden columns negative")
        << QByteArray("[General]\nHiddenColumnsForAlarmMonitor=-3, x\n") << QByteArray() << 2;
    // This is the INI notation of QSettings for a QPoint, so the value arrives as neither a string
    // nor a list.
    QTest::newRow("profiles a point") << QByteArray("[Remote]\nProfiles=@Point(1 2)\n") << QByteArray() << 1;
    QTest::newRow("per-user values") << QByteArray()
                                     << QByteArray("[General]\nProjectVersion=-2\nLatestVisitedPageId=abc\n"
                                                   "CachePages=1, 2x\nAlarmSoundEnabled=maybe\n")
                                     << 4;
}

// A value of the wrong type or range is read as the default, with a warning: never
// as whatever Qt's conversion makes of it (a port that wraps, "yes" as full screen).
void TstProjectSettings::wrongValuesGiveDefaults()
{
    QFETCH(QByteArray, clientText);
    QFETCH(QByteArray, perUserText);
    QFETCH(int, warnings);
    const QString perUserPath =
        ProjectFolder::userSettingsPath(QStringLiteral("eng"), QStringLiteral("proj"));
    // An empty text still creates its file, which then simply has no keys. Each QFile closes at
    // the end of its pass, before the settings are read.
    for (const auto &[path, text] :
         {std::make_pair(clientFile(), clientText), std::make_pair(perUserPath, perUserText)}) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // One call covers one message, so the loop asks for as many warnings as the row expects; the
    // test fails if fewer arrive.
    for (int i = 0; i < warnings; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Setting ")));
    ProjectSettings s(new MemoryCredentialStore);
    s.readProSpecSettings(QStringLiteral("proj"), QStringLiteral("eng"));
    QCOMPARE(s.serverPort(), 3344);
    QVERIFY(!s.isFullScreen());
    QVERIFY(s.drawConnectFailOverlay());
    QVERIFY(s.hiddenPagesForAlarmMonitor().isEmpty());
    QVERIFY(s.profiles().isEmpty());
    QCOMPARE(s.projectVersion(), quint64(0));
    QCOMPARE(s.latestVisitedPageId(), -1);
    // A bad entry costs only itself, not the list: "1, 2x" keeps the 1.
    QCOMPARE(s.cachePages(), perUserText.isEmpty() ? QList<int>{} : QList<int>{1});
    QVERIFY(s.alarmSoundEnabled());
}

// Two clients of the same user on the same files: each one's write keeps what the
// other changed meanwhile.
void TstProjectSettings::twoClientsKeepEachOthersChanges()
{
    ProjectSettings first(new MemoryCredentialStore);
    ProjectSettings second(new MemoryCredentialStore);
    first.readProSpecSettings(QStringLiteral("proj"), QStringLiteral("eng"));
    // Both have read the files before either writes, so from here on the second holds an empty
    // profile list and project version 0 that are about to be outdated.
    second.readProSpecSettings(QStringLiteral("proj"), QStringLiteral("eng"));

    first.profiles().append(
        UserProfile{QStringLiteral("North"), QStringLiteral("eng"), QString(), QStringLiteral("srv")});
    QVERIFY(first.writeSettings());
    // Comes after the write and is not followed by another, so the setter has to store the version
    // itself.
    first.setProjectVersion(8); // the first downloaded a new version

    second.setWindowGeometry("second window");
    second.setServerPort(4810);
    second.setLatestVisitedPageId(5);
    // Must write only what this client changed. Writing its whole memory would remove North and
    // set the version from 8 back to 0.
    QVERIFY(second.writeSettings()); // the second closes later

    ProjectSettings next(new MemoryCredentialStore);
    next.readProSpecSettings(QStringLiteral("proj"), QStringLiteral("eng"));
    QCOMPARE(next.profiles().size(), 1);
    QCOMPARE(next.profiles().at(0).profileName, QStringLiteral("North"));
    QCOMPARE(next.windowGeometry(), QByteArray("second window"));
    QCOMPARE(next.serverPort(), 4810);
    QCOMPARE(next.projectVersion(), quint64(8));
    QCOMPARE(next.latestVisitedPageId(), 5);
}

// A list-valued setting both clients change, named by its key; entries are profile
// names or numbers.
namespace {
// Labels for choosing a branch in the helpers and for naming rows, not necessarily keys in a file:
// the hidden columns are stored as HiddenColumnsForAlarmMonitor.
const QString ProfilesKey = QStringLiteral("Profiles");
const QString HiddenColumnsKey = QStringLiteral("HiddenColumns");
const QString CachePagesKey = QStringLiteral("CachePages");

// Replaces the whole list in memory, as a user's edit would, and writes nothing. For profile names
// the numbers come out as 0 and are not used.
void setList(ProjectSettings &s, const QString &key, const QStringList &entries)
{
    QList<int> numbers;
    for (const QString &entry : entries)
        numbers << entry.toInt();
    if (key == ProfilesKey) {
        s.profiles().clear();
        for (const QString &name : entries)
            s.profiles().append(UserProfile{name, QStringLiteral("eng"), QStringLiteral("pw-") + name,
                                            QStringLiteral("srv")});
    } else if (key == HiddenColumnsKey) {
        s.setHiddenPagesForAlarmMonitor(numbers);
    } else {
        s.setCachePages(numbers);
    }
}

QStringList listOf(ProjectSettings &s, const QString &key)
{
    QStringList entries;
    if (key == ProfilesKey) {
        for (const UserProfile &p : s.profiles())
            entries << p.profileName;
        return entries;
    }
    for (int n : key == HiddenColumnsKey ? s.hiddenPagesForAlarmMonitor() : s.cachePages())
        entries << QString::number(n);
    return entries;
}

bool writeList(ProjectSettings &s, const QString &key)
{
    // The cached pages belong to the per-user file, which has a write call of its own; the other
    // two lists are in the client file.
    return key == CachePagesKey ? s.writeProSpecSettings() : s.writeSettings();
}
} // namespace

void TstProjectSettings::listChangesOfTwoClientsMerge_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    for (const QString &key : {ProfilesKey, HiddenColumnsKey, CachePagesKey}) {
        const QString a = key == ProfilesKey ? QStringLiteral("North") : QStringLiteral("3");
        const QString b = key == ProfilesKey ? QStringLiteral("South") : QStringLiteral("5");
        const QString c = key == ProfilesKey ? QStringLiteral("East") : QStringLiteral("8");
        // The key becomes part of the row name, so the same five cases stay distinguishable for
        // each list.
        const QByteArray k = key.toUtf8();
        // The later writer's additions go behind what the file already holds, hence a before b.
        QTest::newRow(k + ": both add")
            << key << none << QStringList{a} << QStringList{b} << QStringList{a, b};
        QTest::newRow(k + ": one adds, one removes")
            << key << QStringList{a} << QStringList{a, b} << none << QStringList{b};
        // Traced with numbers: the list starts as 3, the first client makes it 8, the second 3 and
        // 5. The second only added 5, so the file's 8 stays, 5 follows, and the removed 3 does not
        // come back.
        QTest::newRow(k + ": one replaces, one adds")
            << key << QStringList{a} << QStringList{c} << QStringList{a, b} << QStringList{c, b};
        QTest::newRow(k + ": both add the same")
            << key << none << QStringList{a} << QStringList{a} << QStringList{a};
        QTest::newRow(k + ": both remove the same")
            << key << QStringList{a, b} << QStringList{b} << QStringList{b} << QStringList{b};
    }
}

// Two clients of the same user change one list at the same time: each change survives
// the other's write, for every list-valued setting.
void TstProjectSettings::listChangesOfTwoClientsMerge()
{
    QFETCH(QString, key);
    QFETCH(QStringList, initial);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, expected);
    const auto readProject = [](ProjectSettings &s) {
        s.readProSpecSettings(QStringLiteral("proj"), QStringLiteral("eng"));
    };
    {
        // Stores the starting list through the normal write path, then goes away, so both clients
        // begin from the same file.
        ProjectSettings before(new MemoryCredentialStore);
        readProject(before);
        setList(before, key, initial);
        QVERIFY(writeList(before, key));
    }
    ProjectSettings one(new MemoryCredentialStore);
    ProjectSettings two(new MemoryCredentialStore);
    // Both must load before the first write: the list read here is the base against which each
    // client's own changes are worked out.
    readProject(one);
    readProject(two);
    QCOMPARE(listOf(two, key), initial);

    setList(one, key, first);
    QVERIFY(writeList(one, key));
    setList(two, key, second);
    QVERIFY(writeList(two, key));
    // The later writer sees the merged list at once.
    QCOMPARE(listOf(two, key), expected);

    ProjectSettings next(new MemoryCredentialStore);
    readProject(next);
    QCOMPARE(listOf(next, key), expected);
    // The lock is held only for the time of a write; a file left behind could hold up the next
    // writer.
    QVERIFY(!QFile::exists(SettingList::WriteLock::lockPath(clientFile())));
}

void TstProjectSettings::listMerge_data()
{
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("ours");
    QTest::addColumn<QStringList>("theirs");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    // Base and file are equal, so no other client changed anything and our list is taken whole,
    // with its new order.
    QTest::newRow("file unchanged: ours as is, order too")
        << QStringList{"a", "b", "c"} << QStringList{"c", "x", "a"} << QStringList{"a", "b", "c"}
        << QStringList{"c", "x", "a"};
    QTest::newRow("ours unchanged: the file's")
        << QStringList{"a"} << QStringList{"a"} << QStringList{"b"} << QStringList{"b"};
    // a is missing on both sides and is taken out once; c is our only addition and goes to the
    // end.
    QTest::newRow("removed by both, added by us")
        << QStringList{"a", "b"} << QStringList{"b", "c"} << QStringList{"b"} << QStringList{"b", "c"};
    // Entries are counted, not just looked up: ours has one a more than the base, so one a is
    // added behind the file's a and z.
    QTest::newRow("a duplicate we added")
        << QStringList{"a"} << QStringList{"a", "a"} << QStringList{"a", "z"} << QStringList{"a", "z", "a"};
    // The base has two and ours one, so exactly one a is taken from the file's two.
    QTest::newRow("one of two duplicates removed")
        << QStringList{"a", "a"} << QStringList{"a"} << QStringList{"a", "a", "z"} << QStringList{"a", "z"};
    QTest::newRow("all emptied, the other's addition kept")
        << QStringList{"a", "b"} << none << QStringList{"a", "b", "z"} << QStringList{"z"};
}

// The arguments are the list as last read, our list now and the file's list now. The expected
// result is the file's list without what we removed since the base and with what we added.
void TstProjectSettings::listMerge()
{
    QFETCH(QStringList, base);
    QFETCH(QStringList, ours);
    QFETCH(QStringList, theirs);
    QFETCH(QStringList, expected);
    QCOMPARE(SettingList::merged(base, ours, theirs), expected);
}

void TstProjectSettings::failedWriteIsReported_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::newRow("client settings") << QStringLiteral("TOLVARIN/SentrovaClient.ini");
    QTest::newRow("language settings") << QStringLiteral("TOLVARIN/LocaleSettings.ini");
    // A marker rather than a path, since this file's place comes from ProjectFolder and not from
    // the settings folder.
    QTest::newRow("per-user settings") << QStringLiteral("per-user");
}

// A settings file that cannot be written (here a folder stands in its place, which
// fails for any user) is reported, not taken as written.
void TstProjectSettings::failedWriteIsReported()
{
    QFETCH(QString, blocked);
    ProjectSettings s(new MemoryCredentialStore);
    s.readProSpecSettings(QStringLiteral("proj"), QStringLiteral("eng"));
    const QString path = blocked == QLatin1String("per-user")
                             ? ProjectFolder::userSettingsPath(QStringLiteral("eng"), QStringLiteral("proj"))
                             : m_dir->filePath(blocked);
    // Creating the subfolder turns the settings path itself into a folder that is not empty, so it
    // can be neither opened for writing nor replaced by a file. It also requires that loading the
    // settings has not already created a file there.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    s.profiles().append(
        UserProfile{QStringLiteral("North"), QStringLiteral("eng"), QString(), QStringLiteral("srv")});
    // The new profile gives the client file something to write, and the new locale does the same
    // for the language file.
    s.setLocale(QStringLiteral("tr"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be written")));
    QVERIFY(!s.writeSettings());
    // The message has to name the file concerned, with the separators of the platform, so the path
    // is converted before comparing.
    QVERIFY(s.writeError().contains(QDir::toNativeSeparators(path)));
}

// Runs the tests under a QCoreApplication, so no display is needed. The include after it brings in
// the moc output for the Q_OBJECT class declared in this source file; without it the program would
// not link.
QTEST_GUILESS_MAIN(TstProjectSettings)
#include "tst_projectsettings.moc"
