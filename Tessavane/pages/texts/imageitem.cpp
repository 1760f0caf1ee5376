/*
 * Shows a picture stretched over the item's rectangle and fetches it from the server when the
 * project folder lacks it. The constructor tries the folder first; failing that, it puts up the
 * placeholder and sends a request under a random transaction number. CoreApp's signals bring the
 * outcome, and both slots compare that number before acting, since the signals are not addressed
 * to one item. A failure hands over to m_session, which may start the cycle again.
 */
#include "imageitem.h"

#include "pagetextresources.h"

#include "core/comm.h"
#include "core/coreapp.h"
#include "pages/scadascene.h"
#include "projectfiles/imageguard.h"
#include "projectfiles/projectpath.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>

namespace {
Q_LOGGING_CATEGORY(lcImage, "tessavane.pages.image")
}

ImageItem::ImageItem(ScadaScene *scene, ImageItemLoadData_t *data)
    : QObject(scene)
    , QGraphicsPixmapItem()
    , RootItem(data->rootData)
    , m_data(data)
    , m_scene(scene)
{
    // Must run before showPlaceholder, which reads its picture from these resources.
    initPageTextResources();
    setZValue(scadaItemZVal());
    applyFlips();
    setData(LayerIdDataKey, QVariant::fromValue<qulonglong>(m_data->rootData->LayerId));
    calculateRotation();
    setRotation(scadaItemRotation());

    if (loadPicture())
        return;
    showPlaceholder();
    const QString inside =
        ProjectPath::resolveInside(CoreApp::instance()->projectFolder(), m_data->ImageFile);
    if (inside.isEmpty()) {
        // A name that leads out of the project folder is neither read nor
        // asked for.
        qCWarning(lcImage).noquote() << "Image file outside the project folder refused:" << m_data->ImageFile;
        return;
    }
    requestPicture();
}

void ImageItem::requestPicture()
{
    // Both signals are connected before the request goes out, so no answer can slip by;
    // UniqueConnection keeps a repeated request from doubling the slots.
    connect(CoreApp::instance(), &CoreApp::fileReady, this, &ImageItem::onFileReady, Qt::UniqueConnection);
    connect(CoreApp::instance(), &CoreApp::fileFailed, this, &ImageItem::onFileFailed, Qt::UniqueConnection);
    m_transactionNo = CoreApp::getRandomNumber();
    m_session.asked();
    Comm::instance()->requestFile(m_transactionNo, m_data->ImageFile);
}

ImageItem::~ImageItem() = default;

// True means the file exists, not that it could be decoded: an unreadable one leaves an empty
// pixmap and is not requested.
bool ImageItem::loadPicture()
{
    const QString path = ProjectPath::resolveInside(CoreApp::instance()->projectFolder(), m_data->ImageFile);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // An unreadable or oversized picture gives an empty pixmap.
    setPixmap(ImageGuard::pixmap(path));
    m_placeholder = false;
    return true;
}

void ImageItem::showPlaceholder()
{
    setPixmap(QPixmap(QStringLiteral(":/images/placeholder_image.png")));
    m_placeholder = true;
}

void ImageItem::onFileReady(qint64 transactionNo)
{
    if (transactionNo != m_transactionNo)
        return;
    disconnect(CoreApp::instance(), &CoreApp::fileReady, this, &ImageItem::onFileReady);
    if (loadPicture())
        return;
    showPlaceholder();
    // The file was announced but is not there yet, so the item listens on under the same number.
    connect(CoreApp::instance(), &CoreApp::fileReady, this, &ImageItem::onFileReady, Qt::UniqueConnection);
}

void ImageItem::onFileFailed(qint64 transactionNo, const QString &reason)
{
    if (transactionNo != m_transactionNo)
        return;
    disconnect(CoreApp::instance(), &CoreApp::fileReady, this, &ImageItem::onFileReady);
    disconnect(CoreApp::instance(), &CoreApp::fileFailed, this, &ImageItem::onFileFailed);
    // Zero marks that no request is pending.
    m_transactionNo = 0;
    setToolTip(reason);
    // A picture the connection cut off is asked for again once logged in.
    m_session.askAgainIfSessionEnded(this, [this] {
        // The folder comes first, as the file may have arrived there in the meantime.
        if (!loadPicture())
            requestPicture();
    });
}

QRectF ImageItem::boundingRect() const
{
    return QRectF(0, 0, scadaItemW(), scadaItemH());
}

// The whole rectangle counts as hit area, so transparent parts of the picture can be clicked too.
QPainterPath ImageItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void ImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // High-quality antialiasing and non-cosmetic default pens are what
    // Qt 5.15 does anyway under these hints.
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    painter->drawPixmap(boundingRect().toRect(), pixmap());
}

QVariant ImageItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // The constructor's setZValue runs before the item is in a scene, so only later changes are
    // written back.
    if (change == ItemZValueHasChanged && scene())
        setScadaItemZVal(int(value.toReal()));
    return QGraphicsPixmapItem::itemChange(change, value);
}

void ImageItem::applyFlips()
{
    // Replaces the matrix rather than adding to it, so repeated calls do not flip back. Unrotated,
    // a flipped width of 100 spans -100 to 0.
    setTransform(QTransform::fromScale(scadaItemHFlipped() ? -1 : 1, scadaItemVFlipped() ? -1 : 1));
}

void ImageItem::flipHorizontal(bool on)
{
    setScadaItemHFlipped(on);
    applyFlips();
}

void ImageItem::flipVertical(bool on)
{
    setScadaItemVFlipped(on);
    applyFlips();
}

void ImageItem::rotateItem(double degrees)
{
    setScadaItemRotation(int(degrees));
    setRotation(degrees);
}
