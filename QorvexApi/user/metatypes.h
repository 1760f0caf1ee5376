#pragma once

#include "QorvexApi/user/alarmlog.h"
#include "QorvexApi/user/reportquerydata.h"
#include "QorvexApi/user/taglog.h"

#include <QList>
#include <QMetaType>

namespace vorn {
namespace ruvo {
namespace user {

// Registers the records that cross queued signals under their names:
// "AlarmLog", "QList<AlarmLog>", "ReportQueryData", "QList<TagLog>" (and
// "TagLog", "pEtiketItem_t"). Safe to call more than once.
void registerMetaTypes();

} // namespace user
} // namespace ruvo
} // namespace vorn
