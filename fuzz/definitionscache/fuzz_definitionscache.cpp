// Feeds arbitrary bytes to the reader of the definitions' binary copy, once as
// a whole copy and once as its records sealed as if written (so the records
// themselves are read): it must refuse them or give records, never crash,
// leak or overrun, and records it gives must write and read back the same.
#include "projectfiles/tagdatabase/definitionscache.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    DefinitionsCache::Key key;
    key.size = 1;
    key.modified = 2;
    key.sample = 3;
    delete DefinitionsCache::fromBytes(bytes, key, nullptr);
    std::unique_ptr<FileDataTree> tree(
        DefinitionsCache::fromBytes(DefinitionsCache::sealed(key, bytes), key, nullptr));
    if (!tree)
        return 0;
    const QByteArray written = DefinitionsCache::toBytes(key, *tree);
    std::unique_ptr<FileDataTree> back(DefinitionsCache::fromBytes(written, key, nullptr));
    if (!back || DefinitionsCache::toBytes(key, *back) != written)
        std::abort();
    return 0;
}
