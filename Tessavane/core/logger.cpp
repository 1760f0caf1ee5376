/*
 * Takes Qt's messages through the installed handler and passes them to the default logger, whose
 * log() filters or buffers them and calls the virtual write(). Buffers and variables are kept per
 * thread, while one static mutex guards all loggers. Since write() runs with that mutex held, an
 * override must not lock it again or call log().
 */
#include "logger.h"

#include "logmessage.h"

#include <QRecursiveMutex>

#include <cstdio>
#include <cstdlib>

Logger *Logger::defaultLogger = nullptr;
QThreadStorage<QHash<QString, QString> *> Logger::logVars;
QMutex Logger::mutex;

Logger::Logger(QObject *parent)
    : Logger(QStringLiteral("{timestamp} {type} {msg}"), QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"),
             QtDebugMsg, 0, parent)
{}

Logger::Logger(const QString &msgFormat, const QString &timestampFormat, QtMsgType minLevel, int bufferSize,
               QObject *parent)
    : QObject(parent)
    , msgFormat(msgFormat)
    , timestampFormat(timestampFormat)
    , minLevel(minLevel)
    , bufferSize(bufferSize)
{}

Logger::MessageBuffer::~MessageBuffer()
{
    qDeleteAll(messages);
}

Logger::~Logger()
{
    // Reaches the calling thread's buffer only; QThreadStorage gives no access to those of other
    // threads.
    buffers.setLocalData(nullptr);
    // Qt must not keep a handler that leads to a destroyed logger.
    if (defaultLogger == this) {
        qInstallMessageHandler(nullptr);
        defaultLogger = nullptr;
    }
}

void Logger::installMsgHandler()
{
    defaultLogger = this;
    qInstallMessageHandler(msgHandler5);
}

void Logger::msgHandler5(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The context's file and function may be null, as in release builds; fromLatin1() turns that
    // into a null string.
    msgHandler(type, message, QString::fromLatin1(context.file), QString::fromLatin1(context.function),
               context.line);
}

void Logger::msgHandler(QtMsgType type, const QString &message, const QString &file, const QString &function,
                        int line)
{
    // The recursive mutex holds back other threads but lets this one in again, so tryLock() fails
    // only on re-entry, where log() would block on the mutex this thread already holds.
    static QRecursiveMutex recursiveMutex;
    static QMutex nonRecursiveMutex;

    recursiveMutex.lock();
    // A message raised while this thread is already inside the logger (for
    // instance a warning while writing the file) bypasses it.
    if (defaultLogger && nonRecursiveMutex.tryLock()) {
        defaultLogger->log(type, message, file, function, line);
        nonRecursiveMutex.unlock();
    } else {
        fputs(qPrintable(message), stderr);
        fflush(stderr);
    }
    if (type == QtFatalMsg)
        abort();
    recursiveMutex.unlock();
}

void Logger::set(const QString &name, const QString &value)
{
    QMutexLocker locker(&mutex);
    if (!logVars.hasLocalData())
        logVars.setLocalData(new QHash<QString, QString>);
    logVars.localData()->insert(name, value);
}

void Logger::clear(bool buffer, bool variables)
{
    QMutexLocker locker(&mutex);
    if (buffer && buffers.hasLocalData()) {
        QList<LogMessage *> &list = buffers.localData()->messages;
        qDeleteAll(list);
        list.clear();
    }
    if (variables && logVars.hasLocalData())
        logVars.localData()->clear();
}

void Logger::log(QtMsgType type, const QString &message, const QString &file, const QString &function,
                 int line)
{
    QMutexLocker locker(&mutex);
    const QHash<QString, QString> *vars = logVars.hasLocalData() ? logVars.localData() : nullptr;
    if (bufferSize > 0) {
        if (!buffers.hasLocalData())
            buffers.setLocalData(new MessageBuffer);
        QList<LogMessage *> *buffer = &buffers.localData()->messages;
        buffer->append(new LogMessage(type, message, vars, file, function, line));
        // Drops the oldest after appending, so the newest message always stays. With a size of 2
        // and a critical minimum, three debug messages and a critical one write just the third
        // debug message and the critical one.
        if (buffer->size() > bufferSize)
            delete buffer->takeFirst();
        // Levels compare as numbers, and QtInfoMsg (4) is above QtFatalMsg (3), so info messages
        // pass every minimum.
        if (int(type) >= int(minLevel)) {
            while (!buffer->isEmpty()) {
                LogMessage *m = buffer->takeFirst();
                write(m);
                delete m;
            }
        }
    } else if (int(type) >= int(minLevel) && !message.contains(QLatin1String("libpng"))) {
        const LogMessage m(type, message, vars, file, function, line);
        write(&m);
    }
}

void Logger::write(const LogMessage *logMessage)
{
    fputs(qPrintable(logMessage->toString(msgFormat, timestampFormat)), stderr);
    fflush(stderr);
}
