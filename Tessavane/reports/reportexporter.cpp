#include "reportexporter.h"

#include "core/modelexporter.h"
#include "reportengine.h"

namespace {

static_assert(int(ModelExporter::Csv) == int(ReportEngine::ExportCsv) &&
                  int(ModelExporter::Html) == int(ReportEngine::ExportHtml) &&
                  int(ModelExporter::Xml) == int(ReportEngine::ExportXml) &&
                  int(ModelExporter::Xlsx) == int(ReportEngine::ExportXlsx),
              "the two format lists name the same values");

class ReportModelExporter : public ModelExporter
{
public:
    bool exportModel(Format format, QAbstractItemModel *model, const QString &fileName,
                     const QList<int> &hiddenColumns) override
    {
        return ReportEngine::exportModelTo(static_cast<ReportEngine::ExportFormat>(format), model, fileName,
                                           hiddenColumns);
    }
};

} // namespace

void registerReportExports()
{
    static ReportModelExporter exporter;
    ModelExporter::setInstance(&exporter);
}
