#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QtGlobal>

// One diagnostic message as it is logged.
class LogMessage
{
public:
    LogMessage(QtMsgType type, const QString &message, const QHash<QString, QString> *logVars,
               const QString &file, const QString &function, int line);

    // The format with "{msg}", "{timestamp}", "{typeNr}", "{type}", "{file}",
    // "{function}", "{line}", "{thread}" and the thread's variables put in,
    // followed by a line end.
    QString toString(const QString &msgFormat, const QString &timestampFormat) const;
    QtMsgType getType() const { return m_type; }

private:
    QHash<QString, QString> m_logVars;
    QDateTime m_timestamp;
    QtMsgType m_type;
    Qt::HANDLE m_threadId;
    QString m_message;
    QString m_file;
    QString m_function;
    int m_line;
};
