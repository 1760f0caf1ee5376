/*
 * Routes exports requested through the ModelExporter interface to the report engine's file
 * writers.
 */
#include "reportexporter.h"

#include "core/modelexporter.h"
#include "reportengine.h"

namespace {

class ReportModelExporter : public ModelExporter
{
public:
    bool exportModel(Format format, QAbstractItemModel *model, const QString &fileName,
                     const QList<int> &hiddenColumns) override
    {
        return ReportEngine::exportModelTo(format, model, fileName, hiddenColumns);
    }
};

} // namespace

void registerReportExports()
{
    // Static because setInstance receives its address, which has to stay valid after this function
    // returns.
    static ReportModelExporter exporter;
    ModelExporter::setInstance(&exporter);
}
