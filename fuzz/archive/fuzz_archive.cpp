// Feeds arbitrary bytes to the archive readers. Besides crashes it checks
// that nothing is ever written outside the destination folder, including
// through a link to the outside placed in the destination beforehand.
#include "projectfiles/foldercompressor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

struct Sandbox
{
    QTemporaryDir root;
    QString destination = root.path() + "/dst";
    QString outside = root.path() + "/outside";
    QString archive = root.path() + "/in.arc";
};

Sandbox &sandbox()
{
    static Sandbox box;
    return box;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Sandbox &box = sandbox();
    QDir(box.destination).removeRecursively();
    QDir().mkpath(box.destination);
    QDir().mkpath(box.outside);
    QFile::link(box.outside, box.destination + "/link");

    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    FolderCompressor compressor;
    compressor.setLimits(1 << 20, 4 << 20); // keep each run small
    compressor.decompressBinary(bytes, box.destination);

    const QStringList top =
        QDir(box.root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (!QDir(box.outside).isEmpty() || top.size() != 2)
        std::abort(); // something escaped the destination

    QFile file(box.archive);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        file.close();
        QList<QByteArray> payloads;
        compressor.decompressCompro(box.archive, payloads);
        QFile::remove(box.archive);
    }
    return 0;
}
