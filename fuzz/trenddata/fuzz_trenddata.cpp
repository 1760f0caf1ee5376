// Trend transfers come from the server: any bytes must decode without reading
// past them, and no count may make the decoder allocate beyond their size.
#include "charts/plot/trenddata.h"

#include <cmath>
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
    // Every number kept lies in its range: a finite margin, values that are
    // no number or plottable.
    if (!std::isfinite(leading))
        abort();
    for (const QList<TagLog> &list : qAsConst(table)) {
        for (const TagLog &log : list) {
            if (std::isinf(log.value) || log.time < 0)
                abort();
        }
    }

    // With the requester's tags, no other tag is ever stored.
    const QSet<int> wanted{1, 5};
    QHash<int, QList<TagLog>> filtered;
    decodeTrendPayload(bytes, leading, filtered, &wanted);
    for (auto it = filtered.cbegin(); it != filtered.cend(); ++it) {
        if (!wanted.contains(it.key()))
            abort();
    }
    return 0;
}
