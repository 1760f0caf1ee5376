#pragma once

#include "logger.h"

#include <QBasicTimer>

class QFile;
class QSettings;

// Logs to a file named by the logging settings, flushes it every second and
// rotates it by size into numbered backups (".1" the newest).
class FileLogger : public Logger
{
    Q_OBJECT
public:
    // settings: positioned in the group "logging"; not owned, kept alive by
    // the caller while refreshes can happen (refreshInterval > 0).
    FileLogger(QSettings *settings, int refreshInterval = 10000, QObject *parent = nullptr);

    // Bounds of the numbers read from the logging settings.
    static constexpr int MaxBackups = 100000;
    static constexpr int MaxBufferedMessages = 1000000;
    ~FileLogger() override;

    // The logging settings of a "-debug" run, positioned in the group
    // "logging", with the defaults written first where needed.
    static QSettings *openLoggingSettings(QObject *parent = nullptr);
    // A group (settings positioned in it) without "fileName" gets the default
    // file name and maximum size; one that has it is left as it is.
    static void writeMissingDefaults(QSettings *settings);

    void refreshSettings();
    QString fileName() const { return m_fileName; }

protected:
    void write(const LogMessage *logMessage) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void open();
    void close();
    void rotate();

    QString m_fileName;
    qint64 m_maxSize = 0;
    int m_maxBackups = 0;
    QSettings *m_settings;
    QFile *m_file = nullptr;
    QBasicTimer m_refreshTimer;
    QBasicTimer m_flushTimer;
};
