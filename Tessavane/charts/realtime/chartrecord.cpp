/*
 * Picks line colours by a line's position in its record, and copies and frees records so that each
 * copy has its own rootData, which the delete relies on.
 */
#include "chartrecord.h"

#include "charts/plot/plotterwidget.h"

namespace {
const QString DefaultLineColour = QStringLiteral("#FF0000");

bool isDefaultRed(const QString &colour)
{
    return colour.compare(DefaultLineColour, Qt::CaseInsensitive) == 0;
}
} // namespace

QString chartLineColour(const RealTimeChartItemLoadData_t *record, int index)
{
    if (!record || index < 0 || index >= record->lines.size())
        return DefaultLineColour;
    const QString own = record->lines.at(index).lineColor;
    bool repeated = false;
    for (int i = 0; i < index && isDefaultRed(own); ++i)
        repeated = repeated || isDefaultRed(record->lines.at(i).lineColor);
    if (!own.isEmpty() && !repeated)
        return own;
    return QString::fromLatin1(PlotterWidget::Palette[index % 10]);
}

QString chartLineColourOfTag(const RealTimeChartItemLoadData_t *record, int tag)
{
    for (int i = 0; record && i < record->lines.size(); ++i) {
        if (record->lines.at(i).tagId == tag)
            return chartLineColour(record, i);
    }
    return DefaultLineColour;
}

void copyChartRecord(RealTimeChartItemLoadData_t *to, const RealTimeChartItemLoadData_t *from)
{
    if (!to || !from || to == from)
        return;
    // The assignment below overwrites this pointer too; unless put back, both records would share
    // one rootData and deleting both would free it twice.
    RootScadaData *root = to->rootData;
    *to = *from;
    to->rootData = root;
    if (!to->rootData)
        to->rootData = new RootScadaData;
    // A source without rootData leaves the target's own values standing.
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
