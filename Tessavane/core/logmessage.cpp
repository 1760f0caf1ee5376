/*
 * Captures a log message's time, thread and variables when it is built, and turns them into text
 * only when toString() is called. The two moments can lie far apart, since a message may wait in a
 * buffer, so toString() reads nothing but the stored members and the formats it is given.
 */
#include "logmessage.h"

#include <QThread>

LogMessage::LogMessage(QtMsgType type, const QString &message, const QHash<QString, QString> *logVars,
                       const QString &file, const QString &function, int line)
    : m_timestamp(QDateTime::currentDateTime())
    , m_type(type)
    , m_threadId(QThread::currentThreadId())
    , m_message(message)
    , m_file(file)
    , m_function(function)
    , m_line(line)
{
    // A copy, so later changes to the thread's variables don't alter this message; null leaves
    // none.
    if (logVars)
        m_logVars = *logVars;
}

QString LogMessage::toString(const QString &msgFormat, const QString &timestampFormat) const
{
    QString text = msgFormat + QLatin1Char('\n');
    text.replace(QLatin1String("{msg}"), m_message);
    if (text.contains(QLatin1String("{timestamp}")))
        text.replace(QLatin1String("{timestamp}"), m_timestamp.toString(timestampFormat));
    text.replace(QLatin1String("{typeNr}"), QString::number(int(m_type)));
    QString typeName;
    switch (m_type) {
    case QtDebugMsg:
        typeName = QStringLiteral("DEBUG");
        break;
    case QtWarningMsg:
        typeName = QStringLiteral("WARNING");
        break;
    case QtCriticalMsg:
        typeName = QStringLiteral("CRITICAL");
        break;
    case QtFatalMsg:
        typeName = QStringLiteral("FATAL");
        break;
    // Types without a case show as their number: QtInfoMsg gives 4.
    default:
        typeName = QString::number(int(m_type));
        break;
    }
    text.replace(QLatin1String("{type}"), typeName);
    text.replace(QLatin1String("{file}"), m_file);
    text.replace(QLatin1String("{function}"), m_function);
    text.replace(QLatin1String("{line}"), QString::number(m_line));
    text.replace(QLatin1String("{thread}"), QString::number(reinterpret_cast<quintptr>(m_threadId)));
    // Variables go in last and only while a brace is left; a placeholder no variable names stays
    // as it is.
    if (text.contains(QLatin1Char('{')) && !m_logVars.isEmpty()) {
        for (auto it = m_logVars.cbegin(); it != m_logVars.cend(); ++it)
            text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    }
    return text;
}
