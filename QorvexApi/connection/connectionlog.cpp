/*
 * Prints a time-stamped line to Qt's debug output.
 */
#include "QorvexApi/connection/connectionlog.h"

#include <QDebug>
#include <QTime>

namespace vorn {
namespace ruvo {

QString connectionLogTime()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

void logConnectionEvent(const QString &text)
{
    // Both arguments go in at once, so a %1 inside text stays as written.
    qDebug().noquote() << QStringLiteral("[ %1 ] %2 ").arg(connectionLogTime(), text);
}

} // namespace ruvo
} // namespace vorn
