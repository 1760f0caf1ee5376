#pragma once

#include <QString>

class ActiveAlarmsWidget;

// An alarm list's view against its live table: the filter passes exactly the
// rows whose judged text matches its expression, the sorted list shows each
// of those rows once, and in the order of its sort column. The sliced filter
// and the sorted list follow the table change by change; this judges their
// outcome afresh.
namespace AlarmViewCheck {

// The first way the list's view differs from its table, or an empty text.
// Empty, too, while a filter pass is under way (`*pending` says so).
QString difference(ActiveAlarmsWidget *alarms, bool *pending);

} // namespace AlarmViewCheck
