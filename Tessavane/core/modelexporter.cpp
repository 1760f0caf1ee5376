/*
 * Keeps one process-wide pointer to the export implementation, null until set, and forwards
 * exports to it.
 */
#include "modelexporter.h"

#include <QDebug>

namespace {
ModelExporter *s_exporter = nullptr;
}

ModelExporter *ModelExporter::instance()
{
    return s_exporter;
}

void ModelExporter::setInstance(ModelExporter *exporter)
{
    // The exporter replaced is not deleted; its owner still has to.
    s_exporter = exporter;
}

bool ModelExporter::exportModelTo(Format format, QAbstractItemModel *model, const QString &fileName,
                                  const QList<int> &hiddenColumns)
{
    if (!s_exporter) {
        qWarning("Export skipped: no export implementation in this build");
        return false;
    }
    return s_exporter->exportModel(format, model, fileName, hiddenColumns);
}
