/*
 * Forwards log() and clear() to two FileLogger children, deleted with this object through Qt's
 * parent ownership. Both settings objects stay the caller's and must outlive it while refreshes
 * run.
 */
#pragma once

#include "logger.h"

class FileLogger;
class QSettings;

// Logs every message into two files with their own settings.
class DualFileLogger : public Logger
{
    Q_OBJECT
public:
    DualFileLogger(QSettings *firstSettings, QSettings *secondSettings, int refreshInterval = 10000,
                   QObject *parent = nullptr);

    void log(QtMsgType type, const QString &message, const QString &file = QString(),
             const QString &function = QString(), int line = 0) override;
    void clear(bool buffer = true, bool variables = true) override;

private:
    FileLogger *m_first;
    FileLogger *m_second;
};
