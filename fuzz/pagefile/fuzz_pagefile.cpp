// Feeds arbitrary bytes to the page file reader: it must return a page or null,
// never crash, and the page must write back out. Every number the items use
// must come out of the reader within its range (the dictionary beside this
// file offers the numbers that used to break them).

#include "projectfiles/pagefileformat.h"
#include "projectfiles/pageitemkinds.h"
#include "projectfiles/scafileprocessor.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void require(bool ok)
{
    if (!ok)
        abort();
}

void checkGeometry(const RootScadaData *root)
{
    namespace B = PageFileFormat::Bounds;
    if (!root)
        return;
    require(std::abs(root->X) <= B::Position && std::abs(root->Y) <= B::Position);
    require(root->W >= 0 && root->W <= B::Extent && root->H >= 0 && root->H <= B::Extent);
    require(std::abs(root->Rot) <= B::Angle);
}

template <class Rec>
void checkAll(const QList<Rec *> &items)
{
    for (const Rec *item : items)
        checkGeometry(item->rootData);
}

void checkRanges(const ScaFileData &page)
{
    namespace B = PageFileFormat::Bounds;
    forEachPageItemKind([&page](auto kind) {
        checkAll(page.*kind.list);
        return true;
    });
    for (const GaugeItemLoadData_t *g : page.gaugeItems) {
        require(g->Precision >= 0 && g->Precision <= B::Precision);
        require(g->PrecisionNumeric >= 0 && g->PrecisionNumeric <= B::Precision);
        require(g->Steps >= 1 && g->Steps <= B::Steps);
        require(std::isfinite(g->MaxValue) && std::isfinite(g->MinValue) && std::isfinite(g->Threshold));
    }
    for (const TableItemLoadData_t *t : page.tableItems) {
        require(t->TableWidth >= 0 && t->TableWidth <= B::Extent);
        require(t->TableHeight >= 0 && t->TableHeight <= B::Extent);
    }
    for (const RealTimeChartItemLoadData_t *c : page.chartItems)
        require(c->ShowLastSeconds >= 0 && c->ShowLastSeconds <= B::Seconds);
    const QSize size = page.sceneData.pageGeometry;
    require(size.width() >= -1 && size.width() <= B::Extent && size.height() >= -1 &&
            size.height() <= B::Extent);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Text items are measured with the platform's fonts.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    ScaFileData *page = ScaFileProcessor::loadFileData(bytes);
    if (!page)
        return 0;
    checkRanges(*page);
    ScaFileProcessor::saveFileData(page, dir.filePath(QStringLiteral("page.sca")));
    page->deleteAllItemRecords();
    delete page;
    return 0;
}
