#ifndef VORN_RUVO_CONNECTIONLOG_H
#define VORN_RUVO_CONNECTIONLOG_H

#include <QString>

namespace vorn {
namespace ruvo {

// Connection events go to the debug output as "[ hh:mm:ss.zzz ] text".
void logConnectionEvent(const QString &text);
QString connectionLogTime();

} // namespace ruvo
} // namespace vorn

#endif
