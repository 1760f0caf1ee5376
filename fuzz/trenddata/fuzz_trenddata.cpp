// Trend transfers come from the server: any bytes must decode without reading
// past them, and no count may make the decoder allocate beyond their size.
#include "charts/plot/trenddata.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    double leading = -1.0;
    QHash<int, QList<TagLog>> table;
    table.insert(1, {TagLog()});
    decodeTrendPayload(bytes, leading, table);

    // Each whole sample takes 24 bytes, so the table can never hold more.
    int samples = 0;
    for (const QList<TagLog> &list : qAsConst(table))
        samples += list.size();
    if (size >= 8 && samples > 1 + int(size / 24))
        abort();
    return 0;
}
