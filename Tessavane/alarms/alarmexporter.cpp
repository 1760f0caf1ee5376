/*
 * Keeps one process-wide export function and forwards each write to it.
 */
#include "alarmexporter.h"

namespace {
AlarmExporter::Writer &registeredWriter()
{
    static AlarmExporter::Writer writer;
    return writer;
}
} // namespace

void AlarmExporter::setWriter(Writer writer)
{
    registeredWriter() = std::move(writer);
}

bool AlarmExporter::hasWriter()
{
    return bool(registeredWriter());
}

bool AlarmExporter::write(int format, QAbstractItemModel *model, const QString &fileName,
                          const QList<int> &hiddenColumns)
{
    const Writer &writer = registeredWriter();
    // An unset writer or a null model gives false here; calling an empty std::function would
    // throw.
    return writer && model && writer(format, model, fileName, hiddenColumns);
}
