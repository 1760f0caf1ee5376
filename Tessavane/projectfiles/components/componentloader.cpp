/*
 * Fills the store of components and answers look-ups by uid. The constructor unpacks the built-in
 * components and prepares the load-error picture; setLoadPath then reads a folder's packages on
 * the calling thread, while packages handed over as bytes pass through the decode queue. Both ways
 * meet in install, which uses path and digest to tell a new package, a newer copy and an unchanged
 * one apart. Replaced components stay alive until the next setLoadPath because pages may still
 * hold their image records.
 */
#include "projectfiles/components/componentloader.h"

#include "projectfiles/components/componentdecodequeue.h"
#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/components/scadacomponentdata.h"
#include "projectfiles/foldercompressor.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>

// Must stay outside any namespace, as Q_INIT_RESOURCE requires.
static void initComponentResources()
{
    // The resources of a static library are linked in only when asked for.
    Q_INIT_RESOURCE(components);
}

// The first call needs a running QCoreApplication, because the archive is looked for in the
// program's directory.
ComponentLoader *ComponentLoader::instance()
{
    // Lives until the process ends, like the pages that share its images.
    static ComponentLoader *store = new ComponentLoader(
        QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("components.compro"));
    return store;
}

ComponentLoader::ComponentLoader(const QString &builtInArchive, QObject *parent)
    : QObject(parent)
    , m_decoder(new ComponentDecodeQueue(this))
{
    connect(m_decoder, &ComponentDecodeQueue::decoded, this, &ComponentLoader::onPackageDecoded);
    loadBuiltInComponents(builtInArchive);
    createLoadErrorImage();
}

// Deleting a component deletes its image records as well. ImageData has no destructor, so the
// bytes of the error picture go separately. The decode queue is a child object and follows in the
// QObject destructor.
ComponentLoader::~ComponentLoader()
{
    qDeleteAll(m_folderComponents);
    qDeleteAll(m_replacedComponents);
    qDeleteAll(m_builtInComponents);
    if (m_errorImage) {
        delete m_errorImage->data;
        delete m_errorImage;
    }
}

void ComponentLoader::loadBuiltInComponents(const QString &archive)
{
    qDebug() << archive;
    if (!QFile::exists(archive))
        return;
    qDebug() << "compFile ok";
    QList<QByteArray> payloads;
    // Payloads are appended record by record, so those unpacked before a broken record are still
    // loaded.
    FolderCompressor().decompressCompro(archive, payloads);
    // The images are read at once: a payload from the archive has no package file of its own from
    // which they could be fetched later.
    for (const QByteArray &payload : qAsConst(payloads)) {
        if (ScadaComponentData *component = ComponentFileProcessor::loadFileData(payload, true))
            m_builtInComponents.append(component);
    }
}

void ComponentLoader::createLoadErrorImage()
{
    // Has to run before the ":/images" path is opened, or the resource may not be registered yet.
    initComponentResources();
    QByteArray picture;
    QFile resource(QStringLiteral(":/images/loading1.png"));
    if (resource.open(QIODevice::ReadOnly))
        picture = resource.readAll();
    if (picture.isEmpty())
        picture = drawLoadErrorPicture();
    // m_errorImage then stays null, and imagesFor answers an unknown uid with an empty list.
    if (picture.isEmpty())
        return;
    m_errorImage = new ImageData;
    m_errorImage->data = new QByteArray(picture);
    m_errorImage->suffix = QStringLiteral("png");
    m_errorImage->index = 0;
}

QByteArray ComponentLoader::drawLoadErrorPicture()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 30, 30));
        painter.drawRoundedRect(QRectF(1, 1, 62, 62), 8, 8);

        // Two arrows chasing each other round a circle.
        const QPointF centre(32, 32);
        const qreal radius = 18;
        const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        QPen stroke(Qt::white, 6, Qt::SolidLine, Qt::FlatCap);
        // The arcs run from 20 to 150 and from 200 to 330 degrees, which leaves two gaps of 50
        // degrees for the arrow heads.
        for (int half = 0; half < 2; ++half) {
            const qreal startDeg = 20 + 180 * half;
            const qreal spanDeg = 130;
            // Set again in each pass, because drawing the head switches the pen off.
            painter.setPen(stroke);
            painter.setBrush(Qt::NoBrush);
            // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock: 20
            // degrees become 320 and 130 become 2080.
            painter.drawArc(circle, int(startDeg * 16), int(spanDeg * 16));

            // Arrow head at the end of the arc, pointing along it.
            const qreal end = qDegreesToRadians(startDeg + spanDeg);
            // The sine is subtracted because y grows downwards. For the first arc, ending at 150
            // degrees, the tip lies near (16.4, 23), at the upper left.
            const QPointF tip(centre.x() + radius * qCos(end), centre.y() - radius * qSin(end));
            const QPointF along(-qSin(end), -qCos(end)); // direction of travel
            const QPointF outward(qCos(end), -qSin(end));
            QPainterPath head;
            // The head reaches 9 pixels beyond the arc's end, and its base is 16 wide across a
            // stroke of 6.
            head.moveTo(tip + along * 9);
            head.lineTo(tip + outward * 8);
            head.lineTo(tip - outward * 8);
            head.closeSubpath();
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawPath(head);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    return png;
}

// Image records of the old folder's components die here, so nothing may use them any more. The
// built-in components are untouched.
void ComponentLoader::setLoadPath(const QString &folder)
{
    QDir().mkpath(folder);
    // Comes before the folder changes: install builds the path from the file name and the current
    // folder, so a late result would be filed under the wrong one.
    m_decoder->clear(); // packages of the folder before
    qDeleteAll(m_folderComponents);
    m_folderComponents.clear();
    qDeleteAll(m_replacedComponents);
    m_replacedComponents.clear();
    // A digest left behind for a deleted component would make its package count as unchanged when
    // the same folder is set again, and the component would stay out.
    m_folderDigests.clear();
    m_folderPath = folder;
    loadComponents();
}

void ComponentLoader::loadComponents()
{
    if (m_folderPath.isEmpty() || !QFileInfo(m_folderPath).isDir())
        return;
    // Unsorted, so the load order, and with it the winner among folder packages that share a uid,
    // is the one the file system gives.
    const QStringList names =
        QDir(m_folderPath).entryList({QStringLiteral("*.comx")}, QDir::Files, QDir::Unsorted);
    emit loadingRange(0, names.size());
    for (int i = 0; i < names.size(); ++i) {
        loadNewComponent(names.at(i));
        // Progress is told for every fifth package: with 12 packages at 0, 5 and 10.
        if (i % 5 == 0)
            emit loadingComponents(i);
    }
}

bool ComponentLoader::loadNewComponent(const QString &fileName)
{
    if (!ComponentFileProcessor::isPackageFileName(fileName)) {
        qWarning().noquote() << "Not a component package name:" << fileName;
        return false;
    }
    QFile file(packagePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Component package" << file.fileName()
                             << "cannot be read:" << file.errorString();
        return false;
    }
    // file.fileName() returns the path exactly as packagePath made it, so it matches the key under
    // which install stores the digest.
    return install(ComponentDecodeQueue::decodeNow(fileName, file.readAll(),
                                                   m_folderDigests.value(file.fileName()), thread()));
}

// True only means the package was accepted for decoding; whether it parsed is told by
// packageLoaded.
bool ComponentLoader::loadNewComponent(const QString &fileName, const QByteArray &bytes)
{
    if (!ComponentFileProcessor::isPackageFileName(fileName)) {
        qWarning().noquote() << "Not a component package name:" << fileName;
        return false;
    }
    m_decoder->decode(fileName, bytes, m_folderDigests.value(packagePath(fileName)));
    return true;
}

bool ComponentLoader::isDecoding() const
{
    return m_decoder->isBusy();
}

// install runs before the signal goes out, so a slot that looks the component up already finds the
// new copy.
void ComponentLoader::onPackageDecoded(const DecodedComponentPackage &result)
{
    emit packageLoaded(result.fileName, install(result));
}

bool ComponentLoader::install(const DecodedComponentPackage &decoded)
{
    const QString path = packagePath(decoded.fileName);
    const auto sameFile = [&path](const ScadaComponentData *c) {
        return c->fpath() == path;
    };
    // When no component has this path, find_if returns the end and `loaded` equals the list's
    // size.
    const int loaded = int(std::find_if(m_folderComponents.cbegin(), m_folderComponents.cend(), sameFile) -
                           m_folderComponents.cbegin());
    const bool wasLoaded = loaded < m_folderComponents.size();
    // The decoder compared with the digest held when the package was handed over. The second test
    // uses the digest held now, as another copy of the file may have been installed meanwhile.
    if (decoded.unchanged || (wasLoaded && m_folderDigests.value(path) == decoded.digest))
        return true; // sent again as it stands
    // release() hands the component over to this store. When there is none, the function leaves
    // before touching the lists or the digest, so the last good copy stays in use.
    ScadaComponentData *component = decoded.component ? decoded.component->release() : nullptr;
    if (!component) {
        qWarning().noquote() << "Component package" << path << "is not a valid package";
        return false;
    }
    // The path is what sameFile compares for the next copy, and where images() reads from if the
    // images are not loaded yet.
    component->setFpath(path);
    m_folderDigests.insert(path, decoded.digest);
    if (wasLoaded) {
        // The newer copy takes the older one's place in the look-ups.
        m_replacedComponents.append(m_folderComponents.at(loaded));
        // Reusing the slot keeps the load order, so a newer copy does not change which component
        // is found first for a shared uid.
        m_folderComponents[loaded] = component;
    } else {
        m_folderComponents.append(component);
    }
    return true;
}

// The order matters: the look-ups take the first match, so a built-in component wins over a folder
// component with the same uid. The pointers still belong to the store.
QList<ScadaComponentData *> ComponentLoader::componentsData() const
{
    return m_builtInComponents + m_folderComponents;
}

bool ComponentLoader::checkComponent(const QString &uid) const
{
    const QList<ScadaComponentData *> all = componentsData();
    return std::any_of(all.cbegin(), all.cend(),
                       [&uid](const ScadaComponentData *c) { return c->uid() == uid; });
}

// A component that is found but has no images gives an empty list, not the error picture. The
// first call for a component may read its package from disk.
QList<ImageData *> ComponentLoader::imagesFor(const QString &uid) const
{
    const QList<ScadaComponentData *> all = componentsData();
    for (ScadaComponentData *component : all) {
        if (component->uid() == uid)
            return component->images();
    }
    if (m_errorImage)
        return {m_errorImage};
    return {};
}
