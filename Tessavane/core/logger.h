#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadStorage>

class LogMessage;

// Takes Qt's message handler, formats each message and writes it (to the
// standard error stream here; to a file in FileLogger). Messages below the
// minimum level can wait in a per-thread buffer until a more important one
// of the same thread arrives.
class Logger : public QObject
{
    Q_OBJECT
public:
    explicit Logger(QObject *parent = nullptr);
    Logger(const QString &msgFormat, const QString &timestampFormat, QtMsgType minLevel, int bufferSize,
           QObject *parent = nullptr);
    ~Logger() override;

    void installMsgHandler();
    static void msgHandler5(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static void msgHandler(QtMsgType type, const QString &message, const QString &file = QString(),
                           const QString &function = QString(), int line = 0);
    static void set(const QString &name, const QString &value);

    virtual void log(QtMsgType type, const QString &message, const QString &file = QString(),
                     const QString &function = QString(), int line = 0);
    virtual void clear(bool buffer = true, bool variables = true);

    bool isBuffering() const { return bufferSize > 0; }
    int minimumLevel() const { return int(minLevel); }

protected:
    virtual void write(const LogMessage *logMessage);

    QString msgFormat;
    QString timestampFormat;
    QtMsgType minLevel;
    int bufferSize;

    static Logger *defaultLogger;
    static QThreadStorage<QHash<QString, QString> *> logVars;
    static QMutex mutex;

private:
    // Deleted with its messages when its thread ends.
    struct MessageBuffer
    {
        QList<LogMessage *> messages;
        ~MessageBuffer();
    };
    QThreadStorage<MessageBuffer *> buffers;
};
