// Feeds arbitrary bytes to the component package reader.
#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/components/scadacomponentdata.h"

#include <QScopedPointer>

// Loads the input as a component package and, if the reader returns one, reads its name, uid,
// default width and images, so that a bad pointer or size left by a load that seemed to succeed is
// touched as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QScopedPointer<ScadaComponentData> component(ComponentFileProcessor::loadFileData(bytes, true));
    if (component) {
        qint64 total = component->name().size() + component->uid().size() + component->defaultSize().width();
        for (const ImageData *image : component->images())
            total += image->data->size() + image->index + image->suffix.size();
        if (total < 0)
            return 1;
    }
    return 0;
}
