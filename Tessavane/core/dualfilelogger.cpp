/*
 * Hands each message and each clear to two FileLogger children, which filter, buffer and write on
 * their own. The base class's own level and buffer stay unused.
 */
#include "dualfilelogger.h"

#include "filelogger.h"

DualFileLogger::DualFileLogger(QSettings *firstSettings, QSettings *secondSettings, int refreshInterval,
                               QObject *parent)
    : Logger(parent)
    , m_first(new FileLogger(firstSettings, refreshInterval, this))
    , m_second(new FileLogger(secondSettings, refreshInterval, this))
{}

// No lock here: each child takes the shared, non-recursive Logger mutex itself.
void DualFileLogger::log(QtMsgType type, const QString &message, const QString &file, const QString &function,
                         int line)
{
    m_first->log(type, message, file, function, line);
    m_second->log(type, message, file, function, line);
}

void DualFileLogger::clear(bool buffer, bool variables)
{
    m_first->clear(buffer, variables);
    m_second->clear(buffer, variables);
}
