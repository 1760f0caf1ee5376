/*
 * Appends the messages that Logger::log() lets through to a file, or to stderr while no file is
 * open. One timer rereads the settings and reopens the file when its name changes; another flushes
 * each second and rotates a file that has reached its maximum size. Timers, destructor and log()
 * share Logger's mutex, so the file is not replaced during a write. Both timers need an event loop
 * in this object's thread.
 */
#include "filelogger.h"

#include "logmessage.h"

#include "projectfiles/settingvalue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimerEvent>

#include <cstdio>
#include <limits>

FileLogger::FileLogger(QSettings *settings, int refreshInterval, QObject *parent)
    : Logger(parent)
    , m_settings(settings)
{
    if (refreshInterval > 0)
        m_refreshTimer.start(refreshInterval, this);
    m_flushTimer.start(1000, this);
    refreshSettings();
}

QSettings *FileLogger::openLoggingSettings(QObject *parent)
{
    auto *settings = new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tolvarin"),
                                   QStringLiteral("sentrovaclient"), parent);
    // Opened before the defaults are written and left open, since every later access uses bare key
    // names.
    settings->beginGroup(QStringLiteral("logging"));
    writeMissingDefaults(settings);
    return settings;
}

void FileLogger::writeMissingDefaults(QSettings *settings)
{
    if (settings->contains(QStringLiteral("fileName")))
        return;
    settings->setValue(QStringLiteral("fileName"), QStringLiteral("log_sentrovaclient.txt"));
    settings->setValue(QStringLiteral("maxSize"), 100000);
    settings->sync();
}

FileLogger::~FileLogger()
{
    QMutexLocker locker(&mutex);
    close();
    m_refreshTimer.stop();
    m_flushTimer.stop();
}

void FileLogger::refreshSettings()
{
    QMutexLocker locker(&mutex);
    const QString oldFileName = m_fileName;
    m_settings->sync();
    m_fileName = SettingValue::text(*m_settings, QStringLiteral("fileName"));
    // A relative name is resolved against the folder of the settings file, not the working
    // directory.
    if (!m_fileName.isEmpty() && QDir::isRelativePath(m_fileName)) {
        const QFileInfo settingsFile(m_settings->fileName());
        m_fileName = QFileInfo(settingsFile.absoluteDir(), m_fileName).absoluteFilePath();
    }
    const QSettings &s = *m_settings;
    m_maxSize = SettingValue::integer64(s, QStringLiteral("maxSize"), 0, 0, qint64(1) << 40);
    m_maxBackups = SettingValue::integer(s, QStringLiteral("maxBackups"), 0, 0, MaxBackups);
    msgFormat =
        SettingValue::text(s, QStringLiteral("msgFormat"), QStringLiteral("{timestamp} {type} {msg}"));
    timestampFormat =
        SettingValue::text(s, QStringLiteral("timestampFormat"), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    // Qt's message types run from QtDebugMsg (0) to QtInfoMsg (4).
    minLevel = static_cast<QtMsgType>(SettingValue::integer(s, QStringLiteral("minLevel"), 0, 0, QtInfoMsg));
    // Messages wait per thread until one of the minimum level comes; a bound keeps
    // a typo from holding the whole session's messages in memory.
    bufferSize = SettingValue::integer(s, QStringLiteral("bufferSize"), 0, std::numeric_limits<int>::min(),
                                       MaxBufferedMessages);

    // Only a changed name reopens the file, so after a failed open or write messages go to stderr
    // until the name changes.
    if (m_fileName != oldFileName) {
        // Not a Qt message: the mutex is held and not recursive, so one routed back into log()
        // would block this thread.
        fprintf(stderr, "Logging to %s\n", qPrintable(m_fileName));
        close();
        open();
    }
}

void FileLogger::open()
{
    if (m_fileName.isEmpty()) {
        fprintf(stderr, "Name of logFile is empty\n");
        return;
    }
    m_file = new QFile(m_fileName);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        fprintf(stderr, "Cannot open log file %s: %s\n", qPrintable(m_fileName),
                qPrintable(m_file->errorString()));
        delete m_file;
        m_file = nullptr;
    }
}

void FileLogger::close()
{
    if (m_file) {
        m_file->close();
        delete m_file;
        m_file = nullptr;
    }
}

void FileLogger::write(const LogMessage *logMessage)
{
    if (m_file) {
        m_file->write(logMessage->toString(msgFormat, timestampFormat).toLocal8Bit());
        // By number, critical (2), fatal (3) and info (4) are flushed at once; debug (0) and
        // warning (1) wait for the timer.
        if (int(logMessage->getType()) >= int(QtCriticalMsg))
            m_file->flush();
        if (m_file->error() != QFileDevice::NoError) {
            const QString error = m_file->errorString();
            close();
            fprintf(stderr, "Cannot write to log file %s: %s\n", qPrintable(m_fileName), qPrintable(error));
        }
    }
    // Also reached when the write above failed and closed the file, so that message still appears
    // on stderr.
    if (!m_file)
        Logger::write(logMessage);
}

void FileLogger::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_refreshTimer.timerId()) {
        refreshSettings();
    } else if (event->timerId() == m_flushTimer.timerId()) {
        QMutexLocker locker(&mutex);
        if (!m_file)
            return;
        m_file->flush();
        // A maximum of 0 turns rotation off. The size is checked once a second, so a file can grow
        // past it in between.
        if (m_maxSize > 0 && m_file->size() >= m_maxSize) {
            close();
            rotate();
            open();
        }
    } else {
        Logger::timerEvent(event);
    }
}

void FileLogger::rotate()
{
    const auto backup = [this](int n) {
        return QStringLiteral("%1.%2").arg(m_fileName).arg(n);
    };
    // With backups .1 to .3 and a maximum of 3, .3 is removed, .2 becomes .3, .1 becomes .2 and
    // the log becomes .1. A maximum of 0 removes none.
    int count = 0;
    while (QFile::exists(backup(count + 1)))
        ++count;
    while (m_maxBackups > 0 && count >= m_maxBackups) {
        QFile::remove(backup(count));
        --count;
    }
    // Highest number first, because QFile::rename() does not overwrite an existing file.
    for (int i = count; i >= 1; --i)
        QFile::rename(backup(i), backup(i + 1));
    QFile::rename(m_fileName, backup(1));
}
