#ifndef COMPONENTFILEPROCESSOR_H
#define COMPONENTFILEPROCESSOR_H

#include "projectfiles/components/imagedata.h"

#include <QList>
#include <QObject>

class QByteArray;
class QDomElement;
class QFile;
class QString;
class ScadaComponentData;

// Reader and writer of component packages (".comx"): one XML document per
// component with its images as base64 text.
class ComponentFileProcessor : public QObject
{
    Q_OBJECT
public:
    explicit ComponentFileProcessor(QObject *parent = nullptr);

    // A new component (owned by the caller) or null when the bytes are not a
    // well-formed XML document or nest elements too deep for the DOM. Without loadImages the images are read
    // from the component's fpath when first asked for.
    static ScadaComponentData *loadFileData(const QByteArray &data, bool loadImages);
    // Reads the file without its images and stores its name as fpath; null
    // when the file cannot be opened or does not parse.
    static ScadaComponentData *loadFileData(QFile &file);
    // Writes the package; with newUid the written Uid is "<ms since 1970>_<name>".
    // The previous file stays intact when writing fails.
    static bool saveFileData(ScadaComponentData *component, const QString &path, bool newUid);

    // The ImageData records of the first ImageList below root, in document order.
    static QList<ImageData *> readImageList(const QDomElement &root);

    // Package names that come from the server: a plain file name ending in
    // ".comx", without separators, ".." or a leading dot.
    static bool isPackageFileName(const QString &name);
};

#endif // COMPONENTFILEPROCESSOR_H
