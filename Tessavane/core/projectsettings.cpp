/*
 * Holds the client's settings in memory and keeps them in step with three INI files: the client's,
 * the language's and one per user and project. Passwords go to a credential store instead. Reading
 * notes the values that may be written back in m_known; writing compares with those notes, so a
 * value changed here is stored, an unchanged one leaves the file as another client may have set
 * it, and lists are merged. writeSettings() saves all three files, while setters such as
 * setProjectVersion() save the project's file, whose path readProSpecSettings() must have set.
 * Page settings bypass the notes and go straight to the client's file.
 */
#include "projectsettings.h"

#include "credentialstore.h"
#include "projectfolder.h"

#include "projectfiles/scafiledata.h"
#include "projectfiles/settinglist.h"
#include "projectfiles/settingvalue.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString ProfileSeparator = QStringLiteral("||");

// The caller owns the returned object. The callers here hold it in a unique_ptr, so pending writes
// are flushed at the latest when that goes out of scope.
QSettings *newClientSettings()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                         QStringLiteral("SentrovaClient"));
}

QSettings *newLanguageSettings()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                         QStringLiteral("LocaleSettings"));
}

// note() and writeChanged() both get number lists in this form, so the comparison between them is
// like with like.
QVariantList fromIntList(const QList<int> &list)
{
    QVariantList out;
    for (int v : list)
        out.append(v);
    return out;
}

// The way back from textsOf(): merging works on string lists. A text that is no number would
// become 0, but the lists merged here start out as numbers.
QList<int> toIntList(const QStringList &texts)
{
    QList<int> out;
    for (const QString &text : texts)
        out.append(text.toInt());
    return out;
}

QStringList textsOf(const QList<int> &list)
{
    QStringList out;
    for (int v : list)
        out.append(QString::number(v));
    return out;
}

// Profiles as the settings file keeps them; an entry that is not four fields is skipped.
QList<UserProfile> parsedProfiles(const QStringList &stored)
{
    QList<UserProfile> profiles;
    for (const QString &v : stored) {
        // Empty parts are kept because the password field is normally empty: "A||anna||||host"
        // gives the four parts "A", "anna", "" and "host". Without them that line would have three
        // parts and be skipped.
        const QStringList parts = v.split(ProfileSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() != 4)
            continue;
        profiles.append(UserProfile{parts.at(0), parts.at(1), parts.at(2), parts.at(3)});
    }
    return profiles;
}

// The settings file's form of the profiles: the password field stays empty,
// passwords live in the credential store.
QString storedProfile(const UserProfile &p)
{
    return QStringList{p.profileName, p.userName, QString(), p.serverAddress}.join(ProfileSeparator);
}

QStringList storedProfiles(const QList<UserProfile> &profiles)
{
    QStringList stored;
    for (const UserProfile &p : profiles)
        stored << storedProfile(p);
    return stored;
}

// The credential-store entry of each profile, in list order: profiles alike
// in name, user and server are told apart by their rank among themselves.
QStringList profileEntryNames(const QList<UserProfile> &profiles)
{
    QHash<QString, int> seen;
    QStringList entries;
    for (const UserProfile &p : profiles) {
        // The rank 0 entry doubles as the key for counting. For two like profiles, seen[first]++
        // gives 0 for the first and 1 for the second, so the result depends on list order and must
        // be worked out anew when the list changes.
        const QString first = CredentialStore::profileEntry(p, 0);
        entries << CredentialStore::profileEntry(p, seen[first]++);
    }
    return entries;
}

CredentialStore *s_storeForInstance = nullptr;

// A wait in seconds: a setting that is no number from 1 to an hour keeps the default.
int secondsSetting(const QSettings &s, const QString &key, int fallback)
{
    return SettingValue::integer(s, key, fallback, 1, 3600);
}

// Page ids and column numbers kept in lists.
constexpr int MaxListedNumber = 1 << 24;

// Whether the settings file took what was written; says why when not.
bool synced(QSettings &s, QString *error)
{
    // status() tells of the write only after sync(); left to the destructor, a failed write would
    // go unnoticed. error is written to without a check, so it must not be null.
    s.sync();
    if (s.status() == QSettings::NoError)
        return true;
    *error = ProjectSettings::tr("The settings file %1 could not be written.")
                 .arg(QDir::toNativeSeparators(s.fileName()));
    qWarning().noquote() << *error;
    return false;
}

} // namespace

// The entries the store should hold for the present login and profiles. An empty password gives no
// entry, which is how clearing one makes writeSettings() remove it from the store.
QHash<QString, QString> ProjectSettings::passwordEntries() const
{
    QHash<QString, QString> entries;
    if (!m_userName.isEmpty() && !m_userPwd.isEmpty())
        entries.insert(CredentialStore::rememberedLoginEntry(m_serverIp, m_userName), m_userPwd);
    const QStringList profileEntries = profileEntryNames(m_profiles);
    for (int i = 0; i < m_profiles.size(); ++i) {
        if (!m_profiles.at(i).password.isEmpty())
            entries.insert(profileEntries.at(i), m_profiles.at(i).password);
    }
    return entries;
}

// Has to be called before the first instance(), which picks its store once; a later call does not
// change the store of the existing object.
void ProjectSettings::useCredentialStore(CredentialStore *store)
{
    s_storeForInstance = store;
}

// The first call builds the object and thereby reads the settings files. It is not deleted here,
// so it can still be used while other static objects are being destroyed.
ProjectSettings *ProjectSettings::instance()
{
    static ProjectSettings *settings =
        new ProjectSettings(s_storeForInstance ? s_storeForInstance : new KeychainCredentialStore);
    return settings;
}

// The store may be used while the settings are read, so it must be set before the body runs and
// must not be null.
ProjectSettings::ProjectSettings(CredentialStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    readSettings();
}

ProjectSettings::~ProjectSettings() = default;

// For example, "a|" joined to "b" gives "a|||b", which splits at the first "||" into "a" and "|b".
bool ProjectSettings::isStorableProfileField(const QString &field)
{
    // Fields are joined by "||": a field holding it, or one that begins or
    // ends with "|", would not split back into the same four.
    return !field.contains(ProfileSeparator) && !field.startsWith(QLatin1Char('|')) &&
           !field.endsWith(QLatin1Char('|'));
}

// Two or three small letters, then optionally an underscore and two capitals: "en" and "pt_BR"
// pass, "EN" and "en-US" do not.
bool ProjectSettings::isLanguageCode(const QString &code)
{
    static const QRegularExpression form(QStringLiteral("^[a-z]{2,3}(_[A-Z]{2})?$"));
    return form.match(code).hasMatch();
}

// A code of another form is ignored and the former locale stays. Nothing is written here; the
// language file gets the new code at the next writeSettings().
void ProjectSettings::setLocale(const QString &code)
{
    if (isLanguageCode(code))
        m_locale = code;
}

// Saved at once, because ProjectReadAhead::start() reads this key from the file and takes 0 for a
// project never loaded completely. Before readProSpecSettings() has set a path, the value changes
// in memory alone.
void ProjectSettings::setProjectVersion(quint64 version)
{
    m_projectVersion = version;
    writeProSpecSettings();
}

void ProjectSettings::setLoadLatestVisitedPage(bool on)
{
    m_loadLatestVisitedPage = on;
    writeProSpecSettings();
}

void ProjectSettings::setLatestVisitedPageId(int id)
{
    m_latestVisitedPageId = id;
    writeProSpecSettings();
}

void ProjectSettings::setAlarmSoundEnabled(bool on)
{
    m_alarmSoundEnabled.store(on);
    writeProSpecSettings();
}

// Reading may also write: passwords found in the file move to the credential store, and the file
// is then changed to be rid of them.
void ProjectSettings::readSettings()
{
    const std::unique_ptr<QSettings> client(newClientSettings());
    QSettings &s = *client;
    // No array index is set, so the key is MainWindow/WindowGeometry itself. writeSettings() opens
    // the array the same way and so reaches the same key.
    s.beginReadArray(QStringLiteral("MainWindow"));
    m_windowGeometry = SettingValue::bytes(s, QStringLiteral("WindowGeometry"));
    note(s, QStringLiteral("WindowGeometry"), m_windowGeometry);
    s.endArray();

    m_drawConnectFailOverlay = SettingValue::flag(s, QStringLiteral("DrawCFO"), true);
    m_showPageSelector = SettingValue::flag(s, QStringLiteral("ShowPageSelector"), true);
    m_isFullScreen = SettingValue::flag(s, QStringLiteral("FullScreen"), false);
    m_hiddenColumns =
        SettingValue::integers(s, QStringLiteral("HiddenColumnsForAlarmMonitor"), 0, MaxListedNumber);
    note(s, QStringLiteral("DrawCFO"), m_drawConnectFailOverlay);
    note(s, QStringLiteral("ShowPageSelector"), m_showPageSelector);
    note(s, QStringLiteral("FullScreen"), m_isFullScreen);
    note(s, QStringLiteral("HiddenColumnsForAlarmMonitor"), fromIntList(m_hiddenColumns));

    bool rewriteProfiles = false;
    s.beginGroup(QStringLiteral("Remote"));
    m_serverPort = SettingValue::integer(s, QStringLiteral("Port"), 3344, 1, 65535);
    m_serverIp = SettingValue::text(s, QStringLiteral("Ip"), QStringLiteral("127.0.0.1"));
    m_userName = SettingValue::text(s, QStringLiteral("Name"));
    m_rememberUser = SettingValue::flag(s, QStringLiteral("Remember"), true);
    m_caCertificatesFile = SettingValue::text(s, QStringLiteral("CaCertificates"));
    m_queryTimeoutSeconds = secondsSetting(s, QStringLiteral("QueryTimeout"), DefaultQueryTimeoutSeconds);
    m_transferTimeoutSeconds =
        secondsSetting(s, QStringLiteral("TransferTimeout"), DefaultTransferTimeoutSeconds);
    // The password is looked for in the file, then under the remembered login, then under the
    // entry older clients shared. Address and user name make up the entry names, so they are read
    // first.
    const QString filePassword = SettingValue::text(s, QStringLiteral("Pssw"));
    const QString rememberedEntry = CredentialStore::rememberedLoginEntry(m_serverIp, m_userName);
    if (!filePassword.isEmpty()) {
        // A password left in the file by an older client moves to the store.
        m_userPwd = filePassword;
        m_store->writePassword(rememberedEntry, filePassword);
    } else if (!m_userName.isEmpty()) {
        m_userPwd = m_store->readPassword(rememberedEntry);
        if (m_userPwd.isEmpty()) {
            // An older client kept one entry per server and user for every
            // owner; it moves to the remembered login, once.
            const QString shared = CredentialStore::sharedEntry(m_serverIp, m_userName);
            m_userPwd = m_store->readPassword(shared);
            if (!m_userPwd.isEmpty()) {
                // The new entry is written before the old one is removed, so that a stop in
                // between leaves two entries rather than none.
                m_store->writePassword(rememberedEntry, m_userPwd);
                m_store->removePassword(shared);
            }
        }
    }
    if (s.contains(QStringLiteral("Pssw")))
        s.remove(QStringLiteral("Pssw"));

    m_profiles = parsedProfiles(SettingValue::texts(s, QStringLiteral("Profiles")));
    const QStringList profileEntries = profileEntryNames(m_profiles);
    for (int i = 0; i < m_profiles.size(); ++i) {
        UserProfile &p = m_profiles[i];
        // A parsed profile has a password only when its line in the file still carries one. That
        // moves to the store, and the list is then written back with the field empty.
        if (!p.password.isEmpty()) {
            m_store->writePassword(profileEntries.at(i), p.password);
            rewriteProfiles = true;
        } else {
            p.password = m_store->readPassword(profileEntries.at(i));
        }
    }
    if (rewriteProfiles)
        s.setValue(QStringLiteral("Profiles"), storedProfiles(m_profiles));
    note(s, QStringLiteral("Port"), m_serverPort);
    note(s, QStringLiteral("Ip"), m_serverIp);
    note(s, QStringLiteral("Name"), m_userName);
    note(s, QStringLiteral("Remember"), m_rememberUser);
    // Noted without passwords, in the form writeSettings() compares with. A changed password alone
    // therefore does not count as a change of the list; it reaches the store through
    // passwordEntries().
    note(s, QStringLiteral("Profiles"), storedProfiles(m_profiles));
    s.endGroup();

    // Taken once login and profiles are complete: writeSettings() removes from the store those of
    // these entries that are no longer wanted.
    m_storedEntries = passwordEntries().keys();

    // The address a web frame loads when its page names none: a deployment choice.
    s.beginGroup(QStringLiteral("Web"));
    setDefaultWebLink(
        SettingValue::text(s, QStringLiteral("DefaultWebLink"), QStringLiteral("about:blank")).trimmed());
    // The default link is the fallback here, so it has to be set first. Neither link is noted, and
    // writeSettings() does not write them back.
    m_webHomePage = SettingValue::text(s, QStringLiteral("HomePage"), defaultWebLink()).trimmed();
    s.endGroup();

    const std::unique_ptr<QSettings> lang(newLanguageSettings());
    lang->beginReadArray(QStringLiteral("Other"));
    const QString code = SettingValue::text(*lang, QStringLiteral("Language"), QStringLiteral("en"));
    // When the file holds a malformed code, "en" is noted in its place, so the file's text stays
    // until the locale is set to something else.
    m_locale = isLanguageCode(code) ? code : QStringLiteral("en");
    note(*lang, QStringLiteral("Language"), m_locale);
    lang->endArray();
}

QString ProjectSettings::knownKey(const QSettings &s, const QString &key)
{
    return s.fileName() + QLatin1Char('|') + s.group() + QLatin1Char('/') + key;
}

// Also keeps whether the file held the key at this moment, which tells a stored value from a
// default that writeChanged() still has to put there.
void ProjectSettings::note(const QSettings &s, const QString &key, const QVariant &value)
{
    m_known.insert(knownKey(s, key), KnownValue{value, s.contains(key)});
}

// Say Port was noted as 3344 and another client has since stored 4000. If it is still 3344 here,
// the file keeps 4000; if it was set to 5000 here, 5000 replaces it.
void ProjectSettings::writeChanged(QSettings &s, const QString &key, const QVariant &value)
{
    const QString known = knownKey(s, key);
    const auto it = m_known.constFind(known);
    // Unchanged here: the file keeps what it holds, ours or another client's; a key
    // missing from the file gets this object's default.
    if (it != m_known.cend() && it->value == value && (it->inFile || s.contains(key)))
        return;
    s.setValue(key, value);
    m_known.insert(known, KnownValue{value, true});
}

QStringList ProjectSettings::mergedList(const QSettings &s, const QString &key, const QStringList &ours,
                                        const QStringList &theirs) const
{
    // The base is the list as last read or written here; set against it, ours shows what changed
    // here and theirs what changed in the file. A noted number list such as 4, 7 turns into "4",
    // "7", the form textsOf() gives the other two.
    const auto it = m_known.constFind(knownKey(s, key));
    // A key never read is the file's as it stands: this object adds and removes nothing.
    const QStringList base = it != m_known.cend() ? it->value.toStringList() : theirs;
    return SettingList::merged(base, ours, theirs);
}

void ProjectSettings::mergeProfiles(const QSettings &s)
{
    // The file's lines are parsed and stored again before the merge, so that a password left in
    // one of them does not make the same profile look different.
    const QStringList merged =
        mergedList(s, QStringLiteral("Profiles"), storedProfiles(m_profiles),
                   storedProfiles(parsedProfiles(SettingValue::texts(s, QStringLiteral("Profiles")))));
    // Profiles this object has keep their passwords; those another client added
    // bring theirs from the credential store.
    QList<UserProfile> own = m_profiles;
    QList<UserProfile> profiles = parsedProfiles(merged);
    // Worked out from the merged list, since a profile's rank among its likes may have changed.
    const QStringList entries = profileEntryNames(profiles);
    QStringList ownStored = storedProfiles(own);
    for (int i = 0; i < profiles.size(); ++i) {
        const int match = ownStored.indexOf(storedProfile(profiles.at(i)));
        if (match < 0) {
            profiles[i].password = m_store->readPassword(entries.at(i));
            continue;
        }
        // A match is used up, so two profiles with the same stored line each get their own
        // password, in list order. Both lists shrink together to keep their indexes aligned.
        profiles[i].password = own.takeAt(match).password;
        ownStored.removeAt(match);
    }
    m_profiles = profiles;
}

// A file that cannot be written does not keep the others from being tried; the result is true when
// all of them were written. m_writeError ends up with the last failure.
bool ProjectSettings::writeSettings()
{
    m_writeError.clear();
    bool written = true;
    {
        const std::unique_ptr<QSettings> client(newClientSettings());
        QSettings &s = *client;
        // Held from before the file's lists are read until after the sync, so that a client taking
        // the same lock cannot write between merge and save.
        const SettingList::WriteLock lock(s);
        s.beginWriteArray(QStringLiteral("MainWindow"));
        writeChanged(s, QStringLiteral("WindowGeometry"), m_windowGeometry);
        s.endArray();

        writeChanged(s, QStringLiteral("DrawCFO"), m_drawConnectFailOverlay);
        writeChanged(s, QStringLiteral("ShowPageSelector"), m_showPageSelector);
        writeChanged(s, QStringLiteral("FullScreen"), m_isFullScreen);

        s.beginGroup(QStringLiteral("Remote"));
        writeChanged(s, QStringLiteral("Port"), m_serverPort);
        writeChanged(s, QStringLiteral("Ip"), m_serverIp);
        writeChanged(s, QStringLiteral("Name"), m_userName);
        writeChanged(s, QStringLiteral("Remember"), m_rememberUser);
        s.remove(QStringLiteral("Pssw"));
        // Has to run while the Remote group is open and before the lines below, because it
        // replaces m_profiles: both the stored list and the password entries are made from the
        // merged result.
        mergeProfiles(s);
        writeChanged(s, QStringLiteral("Profiles"), storedProfiles(m_profiles));
        s.endGroup();

        // Entries of removed, renamed or re-addressed profiles and of an
        // earlier remembered login go; the others are written.
        const QHash<QString, QString> wanted = passwordEntries();
        // Goes through the entries this object knew of, so that one another client added in the
        // meantime is not removed.
        for (const QString &entry : qAsConst(m_storedEntries)) {
            if (!wanted.contains(entry))
                m_store->removePassword(entry);
        }
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            m_store->writePassword(it.key(), it.value());
        m_storedEntries = wanted.keys();

        // Merged after the group has ended, since this key lies at the top level, where
        // readSettings() noted it. The member takes the merged list, so columns hidden by another
        // client are known here too.
        m_hiddenColumns = toIntList(
            mergedList(s, QStringLiteral("HiddenColumnsForAlarmMonitor"), textsOf(m_hiddenColumns),
                       textsOf(SettingValue::integers(s, QStringLiteral("HiddenColumnsForAlarmMonitor"), 0,
                                                      MaxListedNumber))));
        writeChanged(s, QStringLiteral("HiddenColumnsForAlarmMonitor"), fromIntList(m_hiddenColumns));
        // Synced while the lock is still held; at the end of the block the lock goes first, then
        // the settings object.
        written = synced(s, &m_writeError);
    }

    const std::unique_ptr<QSettings> lang(newLanguageSettings());
    lang->beginWriteArray(QStringLiteral("Other"));
    writeChanged(*lang, QStringLiteral("Language"), m_locale);
    lang->endArray();
    // synced() stands on the left so that it runs even when the client's file failed; the other
    // way round, && would skip it. The return below is ordered likewise.
    written = synced(*lang, &m_writeError) && written;

    return writeProSpecSettings() && written;
}

// Chooses the file that the project setters write from now on. Without such a file the defaults
// apply, with version 0. Notes include the file name, so those of one project do not affect
// another's.
void ProjectSettings::readProSpecSettings(const QString &projectName, const QString &userName)
{
    m_proSpecPath = ProjectFolder::userSettingsPath(userName, projectName);
    QSettings s(m_proSpecPath, QSettings::IniFormat);
    m_projectVersion = SettingValue::unsigned64(s, QStringLiteral("ProjectVersion"), 0);
    m_loadLatestVisitedPage = SettingValue::flag(s, QStringLiteral("LoadLatestVisitedPage"), true);
    m_latestVisitedPageId =
        SettingValue::integer(s, QStringLiteral("LatestVisitedPageId"), -1, -1, MaxListedNumber);
    m_alarmSoundEnabled.store(SettingValue::flag(s, QStringLiteral("AlarmSoundEnabled"), true));
    m_cachePages = SettingValue::integers(s, QStringLiteral("CachePages"), 0, MaxListedNumber);
    note(s, QStringLiteral("ProjectVersion"), m_projectVersion);
    note(s, QStringLiteral("LoadLatestVisitedPage"), m_loadLatestVisitedPage);
    note(s, QStringLiteral("LatestVisitedPageId"), m_latestVisitedPageId);
    note(s, QStringLiteral("AlarmSoundEnabled"), m_alarmSoundEnabled.load());
    note(s, QStringLiteral("CachePages"), fromIntList(m_cachePages));
}

bool ProjectSettings::writeProSpecSettings()
{
    // With no project chosen there is nothing to save. That counts as success, so that
    // writeSettings() does not fail before a project is loaded.
    if (m_proSpecPath.isEmpty())
        return true;
    QSettings s(m_proSpecPath, QSettings::IniFormat);
    const SettingList::WriteLock lock(s);
    writeChanged(s, QStringLiteral("ProjectVersion"), m_projectVersion);
    writeChanged(s, QStringLiteral("LoadLatestVisitedPage"), m_loadLatestVisitedPage);
    writeChanged(s, QStringLiteral("LatestVisitedPageId"), m_latestVisitedPageId);
    writeChanged(s, QStringLiteral("AlarmSoundEnabled"), m_alarmSoundEnabled.load());
    // The member takes the merged list, so pages another client added are not dropped by the next
    // write from here.
    m_cachePages = toIntList(
        mergedList(s, QStringLiteral("CachePages"), textsOf(m_cachePages),
                   textsOf(SettingValue::integers(s, QStringLiteral("CachePages"), 0, MaxListedNumber))));
    writeChanged(s, QStringLiteral("CachePages"), fromIntList(m_cachePages));
    // m_writeError is set on failure and otherwise left as it was; writeSettings() is what clears
    // it.
    return synced(s, &m_writeError);
}

// Written without note or lock, so the last writer wins. For page 12 and key "Zoom" the full key
// is PageSettings/PageID_12/Zoom, and the file is saved when the settings object goes.
void ProjectSettings::writePageSettings(int pageId, const QString &key, const QVariant &value)
{
    const std::unique_ptr<QSettings> client(newClientSettings());
    QSettings &s = *client;
    s.beginGroup(QStringLiteral("PageSettings"));
    s.beginGroup(QStringLiteral("PageID_%1").arg(pageId));
    s.setValue(key, value);
    s.endGroup();
    s.endGroup();
}

void ProjectSettings::readPageSettings(int pageId, const QString &key, QVariant &value)
{
    const std::unique_ptr<QSettings> client(newClientSettings());
    QSettings &s = *client;
    s.beginGroup(QStringLiteral("PageSettings"));
    s.beginGroup(QStringLiteral("PageID_%1").arg(pageId));
    // Whatever value held is replaced, so a default put there by the caller beforehand does not
    // survive the call.
    value = SettingValue::variant(s, key);
    s.endGroup();
    s.endGroup();
}
