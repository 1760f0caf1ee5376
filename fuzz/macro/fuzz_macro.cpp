// Macro texts from page files are outside input: any text must run to an end
// without reading or writing outside the value arrays, registers or text.
#include "pages/items/scamacro.h"

#include <QString>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<int>(size));
    MacroValues values;
    for (int i = 0; i < MacroValues::SlotCount; ++i)
        values.i[i] = i - 3.5;
    values.i[17] = std::nan("");
    ScaMacro macro(text, &values);
    macro.setTagReader([](int tagId) { return tagId * 0.5; });
    macro.execute_macro();
    macro.execute_macro(); // registers carry over
    return 0;
}
