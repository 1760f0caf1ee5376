// Feeds arbitrary bytes to the page file reader: it must return a page or null,
// never crash, and the page must write back out.

#include "projectfiles/scafileprocessor.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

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
    ScaFileProcessor::saveFileData(page, dir.filePath(QStringLiteral("page.sca")));
    page->deleteAllItemRecords();
    delete page;
    return 0;
}
