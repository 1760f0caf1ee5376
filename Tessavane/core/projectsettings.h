#pragma once

#include "userprofile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>

class CredentialStore;
class QSettings;

// Settings that outlive a run: the client settings, the language settings and
// the per-user settings inside the downloaded project. Passwords are kept in
// the credential store only.
class ProjectSettings : public QObject
{
    Q_OBJECT
public:
    static ProjectSettings *instance();
    // The store (owned) the process-wide object is made with; only before
    // the first instance() call (tests use a memory store).
    static void useCredentialStore(CredentialStore *store);
    // A separate object over the given store (owned); instance() uses the
    // operating system's store.
    explicit ProjectSettings(CredentialStore *store, QObject *parent = nullptr);
    ~ProjectSettings() override;

    // Language codes as the settings file may give them ("en", "tr", "pt_BR").
    static bool isLanguageCode(const QString &code);
    // Whether a profile's name, user name or address can be stored as it is.
    static bool isStorableProfileField(const QString &field);

    QByteArray windowGeometry() const { return m_windowGeometry; }
    void setWindowGeometry(const QByteArray &g) { m_windowGeometry = g; }
    bool drawConnectFailOverlay() const { return m_drawConnectFailOverlay; }
    void setDrawConnectFailOverlay(bool on) { m_drawConnectFailOverlay = on; }
    bool showPageSelector() const { return m_showPageSelector; }
    void setShowPageSelector(bool on) { m_showPageSelector = on; }
    bool isFullScreen() const { return m_isFullScreen; }
    void setIsFullScreen(bool on) { m_isFullScreen = on; }
    QList<int> hiddenPagesForAlarmMonitor() const { return m_hiddenColumns; }
    void setHiddenPagesForAlarmMonitor(const QList<int> &c) { m_hiddenColumns = c; }
    int serverPort() const { return m_serverPort; }
    void setServerPort(int port) { m_serverPort = port; }
    QString serverIp() const { return m_serverIp; }
    void setServerIp(const QString &ip) { m_serverIp = ip; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &name) { m_userName = name; }
    QString userPwd() const { return m_userPwd; }
    void setUserPwd(const QString &pwd) { m_userPwd = pwd; }
    bool rememberUser() const { return m_rememberUser; }
    void setRememberUser(bool on) { m_rememberUser = on; }
    QString locale() const { return m_locale; }
    // The Webview tab's home address ("Web/HomePage"; the default web link when unset).
    QString webHomePage() const { return m_webHomePage; }
    // A text that is no language code is refused and the code stays as it was.
    void setLocale(const QString &code);
    // PEM file of extra CA certificates trusted besides the system's; empty
    // for none.
    QString caCertificatesFile() const { return m_caCertificatesFile; }
    // Seconds a database query (report, trend, query text, saved queries)
    // waits for the server's answer ("Remote/QueryTimeout"), and seconds a
    // transfer (requested file, component package, project) waits for its
    // next part ("Remote/TransferTimeout"); then the request ends and its
    // waiter is told why. A transfer of any size goes on as long as parts come.
    static constexpr int DefaultQueryTimeoutSeconds = 60;
    static constexpr int DefaultTransferTimeoutSeconds = 30;
    int queryTimeoutSeconds() const { return m_queryTimeoutSeconds; }
    int transferTimeoutSeconds() const { return m_transferTimeoutSeconds; }

    QList<int> cachePages() const { return m_cachePages; }
    void setCachePages(const QList<int> &pages) { m_cachePages = pages; }
    quint64 projectVersion() const { return m_projectVersion; }
    void setProjectVersion(quint64 version);
    bool loadLatestVisitedPage() const { return m_loadLatestVisitedPage; }
    void setLoadLatestVisitedPage(bool on);
    int latestVisitedPageId() const { return m_latestVisitedPageId; }
    void setLatestVisitedPageId(int id);
    // Read by the alarm worker thread as well.
    bool alarmSoundEnabled() const { return m_alarmSoundEnabled.load(); }
    void setAlarmSoundEnabled(bool on);

    // Callers change profiles in place, then call writeSettings().
    QList<UserProfile> &profiles() { return m_profiles; }

    void readSettings();
    // Each write puts in only the keys whose value this object changed since it read
    // or last wrote them, so that two clients run by the same user keep what the other
    // changed (a profile one of them added, say). False, with a warning logged and
    // writeError() saying why, when a settings file could not be written.
    bool writeSettings();
    void readProSpecSettings(const QString &projectName, const QString &userName);
    bool writeProSpecSettings();
    QString writeError() const { return m_writeError; }
    QString proSpecSettingsPath() const { return m_proSpecPath; }

    void writePageSettings(int pageId, const QString &key, const QVariant &value);
    void readPageSettings(int pageId, const QString &key, QVariant &value);

private:
    // Credential-store entry and password of every owner that has one.
    QHash<QString, QString> passwordEntries() const;
    static QString knownKey(const QSettings &s, const QString &key);
    // Records a key's value as read (none when the file lacks the key).
    void note(const QSettings &s, const QString &key, const QVariant &value);
    // Writes the key when its value differs from the one recorded.
    void writeChanged(QSettings &s, const QString &key, const QVariant &value);
    // A list key's value to write: what this object changed since it last read or wrote
    // the key, applied to what the file holds now (another client's changes kept).
    QStringList mergedList(const QSettings &s, const QString &key, const QStringList &ours,
                           const QStringList &theirs) const;
    void mergeProfiles(const QSettings &s);

    std::unique_ptr<CredentialStore> m_store;
    bool m_drawConnectFailOverlay = true;
    quint64 m_projectVersion = 0;
    int m_serverPort = 3344;
    QString m_serverIp = QStringLiteral("127.0.0.1");
    QString m_userName;
    QString m_userPwd;
    bool m_rememberUser = true;
    QString m_locale = QStringLiteral("en");
    QString m_webHomePage = QStringLiteral("about:blank");
    QByteArray m_windowGeometry;
    bool m_isFullScreen = false;
    bool m_showPageSelector = true;
    bool m_loadLatestVisitedPage = true;
    std::atomic<bool> m_alarmSoundEnabled{true};
    int m_latestVisitedPageId = -1;
    QList<int> m_cachePages;
    QList<int> m_hiddenColumns;
    QList<UserProfile> m_profiles;
    // The credential-store entries this object keeps passwords in.
    QStringList m_storedEntries;
    QString m_proSpecPath;
    QString m_caCertificatesFile;
    int m_queryTimeoutSeconds = DefaultQueryTimeoutSeconds;
    int m_transferTimeoutSeconds = DefaultTransferTimeoutSeconds;
    // What each key of each settings file held when this object last read or wrote it
    // (the default it took when the file lacked the key).
    struct KnownValue
    {
        QVariant value;
        bool inFile = false;
    };
    QHash<QString, KnownValue> m_known;
    QString m_writeError;
};
