#pragma once

#include "core/credentialstore.h"
#include "core/projectsettings.h"

#include <QSettings>
#include <QTemporaryDir>

// Settings and downloaded projects of a test run live in one temporary
// folder; passwords in memory. Call before anything makes ProjectSettings.
class CoreTestEnv
{
public:
    CoreTestEnv()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_dir.path() + QStringLiteral("/config"));
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8() + "/data");
        ProjectSettings::useCredentialStore(new MemoryCredentialStore);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
