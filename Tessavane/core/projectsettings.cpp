#include "projectsettings.h"

#include "credentialstore.h"
#include "projectfolder.h"

#include "projectfiles/scafiledata.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString ProfileSeparator = QStringLiteral("||");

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

// Lists are read as string lists: an INI file stores a one-element list as a
// plain value, which comes back as a string and would be lost as a list.
QList<int> toIntList(const QVariant &value)
{
    QList<int> out;
    const QStringList list = value.toStringList();
    for (const QString &v : list)
        out.append(v.toInt());
    return out;
}

QVariantList fromIntList(const QList<int> &list)
{
    QVariantList out;
    for (int v : list)
        out.append(v);
    return out;
}

// The settings file's form of the profiles: the password field stays empty,
// passwords live in the credential store.
QStringList storedProfiles(const QList<UserProfile> &profiles)
{
    QStringList stored;
    for (const UserProfile &p : profiles)
        stored << QStringList{p.profileName, p.userName, QString(), p.serverAddress}.join(ProfileSeparator);
    return stored;
}

// The credential-store entry of each profile, in list order: profiles alike
// in name, user and server are told apart by their rank among themselves.
QStringList profileEntryNames(const QList<UserProfile> &profiles)
{
    QHash<QString, int> seen;
    QStringList entries;
    for (const UserProfile &p : profiles) {
        const QString first = CredentialStore::profileEntry(p, 0);
        entries << CredentialStore::profileEntry(p, seen[first]++);
    }
    return entries;
}

CredentialStore *s_storeForInstance = nullptr;

// A wait in seconds: a setting that is no number from 1 to an hour keeps the default.
int secondsSetting(const QSettings &s, const QString &key, int fallback)
{
    bool ok = false;
    const int seconds = s.value(key, fallback).toInt(&ok);
    if (!ok || seconds < 1 || seconds > 3600) {
        qWarning().noquote() << "Setting Remote/" + key << "is no number of seconds from 1 to 3600; using"
                             << fallback;
        return fallback;
    }
    return seconds;
}

} // namespace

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

void ProjectSettings::useCredentialStore(CredentialStore *store)
{
    s_storeForInstance = store;
}

ProjectSettings *ProjectSettings::instance()
{
    static ProjectSettings *settings =
        new ProjectSettings(s_storeForInstance ? s_storeForInstance : new KeychainCredentialStore);
    return settings;
}

ProjectSettings::ProjectSettings(CredentialStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    readSettings();
}

ProjectSettings::~ProjectSettings() = default;

bool ProjectSettings::isStorableProfileField(const QString &field)
{
    // Fields are joined by "||": a field holding it, or one that begins or
    // ends with "|", would not split back into the same four.
    return !field.contains(ProfileSeparator) && !field.startsWith(QLatin1Char('|')) &&
           !field.endsWith(QLatin1Char('|'));
}

bool ProjectSettings::isLanguageCode(const QString &code)
{
    static const QRegularExpression form(QStringLiteral("^[a-z]{2,3}(_[A-Z]{2})?$"));
    return form.match(code).hasMatch();
}

void ProjectSettings::setLocale(const QString &code)
{
    if (isLanguageCode(code))
        m_locale = code;
}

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

void ProjectSettings::readSettings()
{
    const std::unique_ptr<QSettings> client(newClientSettings());
    QSettings &s = *client;
    s.beginReadArray(QStringLiteral("MainWindow"));
    m_windowGeometry = s.value(QStringLiteral("WindowGeometry")).toByteArray();
    s.endArray();

    m_drawConnectFailOverlay = s.value(QStringLiteral("DrawCFO"), true).toBool();
    m_showPageSelector = s.value(QStringLiteral("ShowPageSelector"), true).toBool();
    m_isFullScreen = s.value(QStringLiteral("FullScreen"), false).toBool();
    m_hiddenColumns = toIntList(s.value(QStringLiteral("HiddenColumnsForAlarmMonitor")));

    bool rewriteProfiles = false;
    s.beginGroup(QStringLiteral("Remote"));
    m_serverPort = s.value(QStringLiteral("Port"), 3344).toInt();
    m_serverIp = s.value(QStringLiteral("Ip"), QStringLiteral("127.0.0.1")).toString();
    m_userName = s.value(QStringLiteral("Name")).toString();
    m_rememberUser = s.value(QStringLiteral("Remember"), true).toBool();
    m_caCertificatesFile = s.value(QStringLiteral("CaCertificates")).toString();
    m_queryTimeoutSeconds = secondsSetting(s, QStringLiteral("QueryTimeout"), DefaultQueryTimeoutSeconds);
    m_transferTimeoutSeconds =
        secondsSetting(s, QStringLiteral("TransferTimeout"), DefaultTransferTimeoutSeconds);
    const QString filePassword = s.value(QStringLiteral("Pssw")).toString();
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
                m_store->writePassword(rememberedEntry, m_userPwd);
                m_store->removePassword(shared);
            }
        }
    }
    if (s.contains(QStringLiteral("Pssw")))
        s.remove(QStringLiteral("Pssw"));

    m_profiles.clear();
    const QStringList stored = s.value(QStringLiteral("Profiles")).toStringList();
    for (const QString &v : stored) {
        const QStringList parts = v.split(ProfileSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() != 4)
            continue;
        m_profiles.append(UserProfile{parts.at(0), parts.at(1), parts.at(2), parts.at(3)});
    }
    const QStringList profileEntries = profileEntryNames(m_profiles);
    for (int i = 0; i < m_profiles.size(); ++i) {
        UserProfile &p = m_profiles[i];
        if (!p.password.isEmpty()) {
            m_store->writePassword(profileEntries.at(i), p.password);
            rewriteProfiles = true;
        } else {
            p.password = m_store->readPassword(profileEntries.at(i));
        }
    }
    if (rewriteProfiles)
        s.setValue(QStringLiteral("Profiles"), storedProfiles(m_profiles));
    s.endGroup();

    m_storedEntries = passwordEntries().keys();

    // The address a web frame loads when its page names none: a deployment choice.
    s.beginGroup(QStringLiteral("Web"));
    setDefaultWebLink(
        s.value(QStringLiteral("DefaultWebLink"), QStringLiteral("about:blank")).toString().trimmed());
    m_webHomePage = s.value(QStringLiteral("HomePage"), defaultWebLink()).toString().trimmed();
    s.endGroup();

    const std::unique_ptr<QSettings> lang(newLanguageSettings());
    lang->beginReadArray(QStringLiteral("Other"));
    const QString code = lang->value(QStringLiteral("Language"), QStringLiteral("en")).toString();
    lang->endArray();
    m_locale = isLanguageCode(code) ? code : QStringLiteral("en");
}

void ProjectSettings::writeSettings()
{
    {
        const std::unique_ptr<QSettings> client(newClientSettings());
        QSettings &s = *client;
        s.beginWriteArray(QStringLiteral("MainWindow"));
        s.setValue(QStringLiteral("WindowGeometry"), m_windowGeometry);
        s.endArray();

        s.setValue(QStringLiteral("DrawCFO"), m_drawConnectFailOverlay);
        s.setValue(QStringLiteral("ShowPageSelector"), m_showPageSelector);
        s.setValue(QStringLiteral("FullScreen"), m_isFullScreen);

        s.beginGroup(QStringLiteral("Remote"));
        s.setValue(QStringLiteral("Port"), m_serverPort);
        s.setValue(QStringLiteral("Ip"), m_serverIp);
        s.setValue(QStringLiteral("Name"), m_userName);
        s.setValue(QStringLiteral("Remember"), m_rememberUser);
        s.remove(QStringLiteral("Pssw"));
        s.setValue(QStringLiteral("Profiles"), storedProfiles(m_profiles));
        s.endGroup();

        // Entries of removed, renamed or re-addressed profiles and of an
        // earlier remembered login go; the others are written.
        const QHash<QString, QString> wanted = passwordEntries();
        for (const QString &entry : qAsConst(m_storedEntries)) {
            if (!wanted.contains(entry))
                m_store->removePassword(entry);
        }
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            m_store->writePassword(it.key(), it.value());
        m_storedEntries = wanted.keys();

        s.setValue(QStringLiteral("HiddenColumnsForAlarmMonitor"), fromIntList(m_hiddenColumns));
    }

    const std::unique_ptr<QSettings> lang(newLanguageSettings());
    lang->beginWriteArray(QStringLiteral("Other"));
    lang->setValue(QStringLiteral("Language"), m_locale);
    lang->endArray();
    lang->sync();

    writeProSpecSettings();
}

void ProjectSettings::readProSpecSettings(const QString &projectName, const QString &userName)
{
    m_proSpecPath = ProjectFolder::userSettingsPath(userName, projectName);
    QSettings s(m_proSpecPath, QSettings::IniFormat);
    m_projectVersion = s.value(QStringLiteral("ProjectVersion"), 0).toULongLong();
    m_loadLatestVisitedPage = s.value(QStringLiteral("LoadLatestVisitedPage"), true).toBool();
    m_latestVisitedPageId = s.value(QStringLiteral("LatestVisitedPageId"), -1).toInt();
    m_alarmSoundEnabled.store(s.value(QStringLiteral("AlarmSoundEnabled"), true).toBool());
    m_cachePages = toIntList(s.value(QStringLiteral("CachePages")));
}

void ProjectSettings::writeProSpecSettings()
{
    if (m_proSpecPath.isEmpty())
        return;
    QSettings s(m_proSpecPath, QSettings::IniFormat);
    s.setValue(QStringLiteral("ProjectVersion"), m_projectVersion);
    s.setValue(QStringLiteral("LoadLatestVisitedPage"), m_loadLatestVisitedPage);
    s.setValue(QStringLiteral("LatestVisitedPageId"), m_latestVisitedPageId);
    s.setValue(QStringLiteral("AlarmSoundEnabled"), m_alarmSoundEnabled.load());
    s.setValue(QStringLiteral("CachePages"), fromIntList(m_cachePages));
}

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
    value = s.value(key);
    s.endGroup();
    s.endGroup();
}
