/*
 * Keeps an INI record of the project a login last loaded, and uses it to read that project's
 * definitions before the server has named one. start() looks the login up, checks the cached copy
 * and the stored version, and launches a reader; take() hands that reader over when folder,
 * version and definitions path agree, and drops it otherwise. A non-null m_reader marks a read in
 * hand, and the other members describe that read.
 */
#include "projectreadahead.h"
#include "projectfiles/settingvalue.h"

#include "definitionsfileread.h"
#include "projectfolder.h"

#include "pages/settingsfile/projectsettingsfile.h"
#include "projectfiles/tagdatabase/definitionscache.h"
#include "projectfiles/tagdatabase/projectinformation.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {

// Beside the projects' root rather than in it, so that no user's folder can
// stand for it.
QString recordPath()
{
    // rootPath() has no trailing separator, so the suffix extends the folder's own name and the
    // file becomes its sibling.
    return ProjectFolder::rootPath() + QLatin1String(".last-projects");
}

// One key per user and server; each part encoded, so no two logins share one.
QString loginKey(const QString &userName, const QString &server)
{
    // An '@' inside a part becomes %40, so the one literal '@' is the divider: user a@b on host:1
    // gives a%40b@host%3A1.
    return QString::fromLatin1(QUrl::toPercentEncoding(userName) + '@' + QUrl::toPercentEncoding(server));
}

} // namespace

ProjectReadAhead::ProjectReadAhead(QObject *parent)
    : QObject(parent)
{}

ProjectReadAhead::~ProjectReadAhead()
{
    drop();
}

void ProjectReadAhead::remember(const QString &userName, const QString &server, const QString &projectName)
{
    const QString key = loginKey(userName, server);
    QSettings record(recordPath(), QSettings::IniFormat);
    if (SettingValue::text(record, key) != projectName)
        record.setValue(key, projectName);
}

void ProjectReadAhead::forget(const QString &userName, const QString &server)
{
    if (!QFileInfo::exists(recordPath()))
        return;
    {
        // The inner scope ends this object before the file is removed, since its destructor
        // flushes pending changes and could write the file back.
        QSettings record(recordPath(), QSettings::IniFormat);
        record.remove(loginKey(userName, server));
        if (!record.allKeys().isEmpty())
            return;
    }
    QFile::remove(recordPath());
}

QString ProjectReadAhead::remembered(const QString &userName, const QString &server)
{
    const QSettings record(recordPath(), QSettings::IniFormat);
    return SettingValue::text(record, loginKey(userName, server));
}

void ProjectReadAhead::start(const QString &userName, const QString &server)
{
    const QString login = loginKey(userName, server);
    // A repeated call for the login being read leaves the running read alone; after take() the
    // reader is null, so a new call starts over.
    if (m_reader && login == m_login)
        return;
    drop();
    const QString projectName = remembered(userName, server);
    if (projectName.isEmpty())
        return;
    const QString folder = ProjectFolder::projectPath(userName, projectName);
    const QString cachePath = DefinitionsCache::pathFor(folder);
    ProjectInformation info;
    if (!QFileInfo::exists(cachePath) || !ProjectSettingsFile::readInformation(folder, &info))
        return;
    const QSettings userSettings(ProjectFolder::userSettingsPath(userName, projectName),
                                 QSettings::IniFormat);
    const quint64 version = SettingValue::unsigned64(userSettings, QStringLiteral("ProjectVersion"), 0);
    if (version == 0)
        return; // never loaded completely
    m_login = login;
    m_projectFolder = folder;
    m_definitionsPath = info.EtiketFile;
    m_version = version;
    m_reader = new DefinitionsReader(this);
    qDebug().noquote() << "Reading ahead the definitions of" << projectName;
    m_reader->startFromCopy(m_definitionsPath, cachePath);
}

DefinitionsReader *ProjectReadAhead::take(const QString &projectFolder, quint64 version,
                                          const QString &definitionsPath)
{
    if (!m_reader)
        return nullptr;
    if (projectFolder != m_projectFolder || version != m_version || definitionsPath != m_definitionsPath) {
        qDebug().noquote() << "Definitions read ahead not of the project loaded; dropped";
        drop();
        return nullptr;
    }
    DefinitionsReader *reader = m_reader;
    // Cleared so that a later drop() or the destructor leaves the reader alone. It is still a
    // QObject child of this object until the taker gives it another parent, as
    // ProjectLoad::readDefinitions() does.
    m_reader = nullptr;
    m_login.clear();
    return reader;
}

void ProjectReadAhead::drop()
{
    if (!m_reader)
        return;
    m_reader->stop();
    delete m_reader;
    m_reader = nullptr;
    m_login.clear();
}
