#pragma once

#include "app/startup.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// Client settings of a test run in one temporary folder, passwords in a
// memory store the test can look into. Make it before anything makes
// ProjectSettings.
class MainWindowTestEnv
{
public:
    MainWindowTestEnv()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_dir.path() + QStringLiteral("/config"));
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8() + "/data");
        m_store = new MemoryCredentialStore;
        ProjectSettings::useCredentialStore(m_store);
        registerClientParts();
    }
    CredentialStore *store() const { return m_store; }
    QString clientSettingsPath() const
    {
        return m_dir.path() + QStringLiteral("/config/TOLVARIN/SentrovaClient.ini");
    }
    QByteArray clientSettingsText() const
    {
        QFile file(clientSettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    MemoryCredentialStore *m_store; // owned by ProjectSettings
};

// Runs the handler on the next modal dialog or popup menu that opens (their
// exec() blocks the test, so the handler is queued before it). Given a
// context, the watch ends with it, so a handler on a test's locals never
// outlives a test that failed before the dialog came.
template <class Dialog>
void whenModal(std::function<void(Dialog *)> handler, QObject *context = nullptr)
{
    auto *poll = new QTimer(context);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, handler] {
        QWidget *top = QApplication::activePopupWidget();
        if (!top)
            top = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<Dialog *>(top);
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        handler(dialog);
    });
    poll->start();
}
