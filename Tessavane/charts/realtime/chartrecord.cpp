#include "chartrecord.h"

void copyChartRecord(RealTimeChartItemLoadData_t *to, const RealTimeChartItemLoadData_t *from)
{
    if (!to || !from || to == from)
        return;
    RootScadaData *root = to->rootData;
    *to = *from;
    to->rootData = root;
    if (!to->rootData)
        to->rootData = new RootScadaData;
    if (from->rootData)
        *to->rootData = *from->rootData;
}

void deleteChartRecord(RealTimeChartItemLoadData_t *record)
{
    if (!record)
        return;
    delete record->rootData;
    delete record;
}
