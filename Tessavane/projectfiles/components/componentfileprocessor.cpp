/*
 * Turns component packages, XML documents with base64 images, into ScadaComponentData objects and
 * writes such objects back. The overload that takes bytes does the parsing; the QFile overload
 * reads the file, passes its bytes on without images and leaves those for the component to fetch
 * through its fpath. The element and attribute names saveFileData writes are the ones the reading
 * side looks up, so both must change together. The functions share no state, and what they
 * allocate passes to the caller.
 */
#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/safefilewriter.h"

#include "projectfiles/components/scadacomponentdata.h"
#include "projectfiles/xmlnestingguard.h"

#include <QDateTime>
#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QXmlStreamWriter>

ComponentFileProcessor::ComponentFileProcessor(QObject *parent)
    : QObject(parent)
{}

// The caller must delete both the records and their data arrays. A root without an ImageList gives
// an empty list, since the children of a null element are null too.
QList<ImageData *> ComponentFileProcessor::readImageList(const QDomElement &root)
{
    QList<ImageData *> images;
    const QDomElement list = root.firstChildElement(QStringLiteral("ImageList"));
    for (QDomElement element = list.firstChildElement(QStringLiteral("ImageData")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("ImageData"))) {
        auto *image = new ImageData;
        // fromBase64 skips characters outside its alphabet, so line breaks or indentation around
        // the text do no harm.
        image->data = new QByteArray(QByteArray::fromBase64(element.text().toLocal8Bit()));
        image->suffix = element.attribute(QStringLiteral("Suffix"));
        // A missing or non-numeric Index becomes 0. The list is not sorted by it.
        image->index = element.attribute(QStringLiteral("Index")).toInt();
        images.append(image);
    }
    return images;
}

ScadaComponentData *ComponentFileProcessor::loadFileData(const QByteArray &data, bool loadImages)
{
    // Packages come from the server: a hostile nesting depth must not reach the DOM.
    if (XmlNestingGuard::check(data) != XmlNestingGuard::Result::WithinLimit)
        return nullptr;
    QDomDocument document;
    QString error;
    if (!document.setContent(data, &error))
        return nullptr;
    const QDomElement root = document.documentElement();
    const auto text = [&root](const char *name) {
        return root.firstChildElement(QLatin1String(name)).text();
    };

    auto *component = new ScadaComponentData;
    component->setName(text("Name"));
    component->setCategory(text("Category"));
    // A missing or non-numeric size reads as 0 here and so replaces the (-1, -1) a new component
    // starts with.
    component->setDefaultSize(QSize(text("DefaultWidth").toInt(), text("DefaultHeight").toInt()));
    component->setUid(text("Uid"));
    // setImages also marks the images as loaded, even for an empty list. Skipping it keeps
    // images() ready to read them later.
    if (loadImages)
        component->setImages(readImageList(root));
    return component;
}

ScadaComponentData *ComponentFileProcessor::loadFileData(QFile &file)
{
    // The file must come in closed: QFile refuses to open a file that is already open.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    ScadaComponentData *component = loadFileData(file.readAll(), false);
    if (component)
        component->setFpath(file.fileName());
    file.close();
    return component;
}

bool ComponentFileProcessor::saveFileData(ScadaComponentData *component, const QString &path, bool newUid)
{
    SafeFileWriter file(path);
    if (!component || !file.open()) {
        qDebug() << "dosya acilamadi";
        return false;
    }
    // The new uid goes into the written package only; the component in memory keeps its old one.
    const QString uid =
        newUid ? QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('_') + component->name()
               : component->uid();

    QXmlStreamWriter xml(file.device());
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Component"));
    xml.writeTextElement(QStringLiteral("Name"), component->name());
    xml.writeTextElement(QStringLiteral("Category"), component->category());
    xml.writeTextElement(QStringLiteral("DefaultWidth"), QString::number(component->defaultSize().width()));
    xml.writeTextElement(QStringLiteral("DefaultHeight"), QString::number(component->defaultSize().height()));
    xml.writeTextElement(QStringLiteral("Uid"), uid);
    xml.writeStartElement(QStringLiteral("ImageList"));
    // On first use images() reads the package at the component's fpath, so saving can also mean
    // loading.
    const QList<ImageData *> images = component->images();
    for (const ImageData *image : images) {
        xml.writeStartElement(QStringLiteral("ImageData"));
        xml.writeAttribute(QStringLiteral("Index"), QString::number(image->index));
        xml.writeAttribute(QStringLiteral("Suffix"), image->suffix);
        xml.writeCDATA(image->data ? QString::fromLatin1(image->data->toBase64()) : QString());
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError())
        return false;
    if (!file.commit()) {
        qWarning().noquote() << file.errorString();
        return false;
    }
    return true;
}

bool ComponentFileProcessor::isPackageFileName(const QString &name)
{
    // "Pump.COMX" passes. ".comx" fails on its leading dot and "a..comx" on the double dot. A NUL
    // is refused because system calls would end the name there.
    return name.endsWith(QLatin1String(".comx"), Qt::CaseInsensitive) && !name.startsWith(QLatin1Char('.')) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}
