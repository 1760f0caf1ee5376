#include "projectfiles/components/scadacomponentdata.h"
#include "projectfiles/safefilewriter.h"

#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/imageguard.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

void deleteImages(const QList<ImageData *> &images)
{
    for (ImageData *image : images) {
        delete image->data;
        delete image;
    }
}

} // namespace

ScadaComponentData::ScadaComponentData(QObject *parent)
    : QObject(parent)
    , m_defaultSize(-1, -1)
{}

ScadaComponentData::~ScadaComponentData()
{
    deleteImages(m_images);
    deleteImages(m_retiredImages);
}

QPixmap ScadaComponentData::thumbNail() const
{
    return m_thumbNail ? *m_thumbNail : QPixmap();
}

void ScadaComponentData::setThumbNail(const QPixmap &thumb)
{
    m_thumbNail = std::make_unique<QPixmap>(thumb);
}

QList<ImageData *> ScadaComponentData::images()
{
    if (!m_imagesLoaded)
        loadImagesData(m_fpath);
    m_imagesLoaded = true;
    return m_images;
}

void ScadaComponentData::setImages(const QList<ImageData *> &images)
{
    for (ImageData *image : qAsConst(m_images)) {
        if (!images.contains(image) && !m_retiredImages.contains(image))
            m_retiredImages.append(image);
    }
    for (ImageData *image : images)
        m_retiredImages.removeAll(image);
    m_images = images;
    m_imagesLoaded = true;
}

bool ScadaComponentData::loadImagesData(const QString &path)
{
    m_retiredImages.append(m_images);
    m_images.clear();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contents = file.readAll();
    file.close();
    QDomDocument document;
    QString error;
    if (!document.setContent(contents, &error))
        return false;
    m_images = ComponentFileProcessor::readImageList(document.documentElement());
    return true;
}

QString ScadaComponentData::thumbnailPathFor(const QString &packagePath)
{
    const QFileInfo package(packagePath);
    QString name = package.fileName();
    name.remove(QLatin1String(".comx"));
    return package.path() + QLatin1Char('/') + name + QLatin1String(".thm");
}

QPixmap ScadaComponentData::getThumbForFile(QFile &file)
{
    const QString cachePath = thumbnailPathFor(file.fileName());
    QFile cache(cachePath);
    if (cache.open(QIODevice::ReadOnly)) {
        // An empty cache stands for a package without a picture; one that does not
        // decode (cut short) is made again below.
        const QByteArray bytes = cache.readAll();
        const QPixmap cached = bytes.isEmpty() ? QPixmap() : ImageGuard::pixmap(bytes);
        if (bytes.isEmpty() || !cached.isNull())
            return cached;
    }

    QPixmap thumb;
    loadImagesData(file.fileName());
    if (!m_images.isEmpty() && m_images.first()->data) {
        const QPixmap full = ImageGuard::pixmap(*m_images.first()->data);
        if (!full.isNull())
            thumb = full.scaled(32, 32, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    deleteImages(m_images);
    m_images.clear();
    file.close();

    // A package without a picture still gets its (empty) cache file, so it is
    // not opened again for nothing.
    // A thumbnail that cannot be encoded or written is left out: the package is
    // opened again next time, which costs time but shows the right picture.
    SafeFileWriter out(cachePath);
    if (!out.open() || (!thumb.isNull() && !thumb.save(out.device(), "PNG")) || !out.commit())
        qDebug().noquote() << "Thumbnail not kept:" << out.errorString();
    return thumb;
}
