/*
 * Makes the record types known to Qt by name, which queued signals need to copy their arguments.
 * Call it before making queued connections that carry these types.
 */
#include "QorvexApi/user/metatypes.h"

#include "QorvexApi/user/alarmlogframe.h"
#include "QorvexApi/user/petiketitem.h"

namespace vorn {
namespace ruvo {
namespace user {

void registerMetaTypes()
{
    qRegisterMetaType<AlarmLog>("AlarmLog");
    // To Qt a list is a type of its own, so registering the element does not cover it.
    qRegisterMetaType<QList<AlarmLog>>("QList<AlarmLog>");
    qRegisterMetaType<AlarmLogFrame>("vorn::ruvo::user::AlarmLogFrame");
    qRegisterMetaType<ReportQueryData>("ReportQueryData");
    qRegisterMetaType<TagLog>("TagLog");
    qRegisterMetaType<QList<TagLog>>("QList<TagLog>");
    qRegisterMetaType<pEtiketItem_t>("pEtiketItem_t");
}

} // namespace user
} // namespace ruvo
} // namespace vorn
