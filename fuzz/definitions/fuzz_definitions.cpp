// Feeds arbitrary bytes to the definitions file reader: it must give a tree
// (at least the "None" channel) and never crash, leak or overrun.
#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace {
void quietHandler(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto previous = qInstallMessageHandler(quietHandler);
    Q_UNUSED(previous);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    FileDataTree *tree = TgchFileProcessor::loadFileData(bytes);
    if (!tree || tree->channels.isEmpty() || tree->channels.first()->Name != QLatin1String("None"))
        std::abort();
    for (const pEtiketDef_t *tag : tree->tags)
        (void)tag->LogFilterOptions.toJsonString();
    delete tree;
    return 0;
}
