/*
 * Shows a web link as a scene item and puts off making the view until the item is painted. The
 * first paint queues createView(), which asks a factory, WebEngineStart or the real browser for a
 * widget and hands it to the proxy. Size and position come from the item's stored page data, so
 * the bounding rectangle is right even while there is no view.
 */
#include "webframeitem.h"

#include "webenginestart.h"
#include "weblinkpolicy.h"
#include "weblinkview.h"

#include "pages/layermanager.h"
#include "pages/scadascene.h"

#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

WebFrameItem::ViewFactory &viewFactory()
{
    static WebFrameItem::ViewFactory factory;
    return factory;
}

} // namespace

void WebFrameItem::setViewFactory(ViewFactory factory)
{
    viewFactory() = std::move(factory);
}

WebFrameItem::WebFrameItem(ScadaScene *scene, WebFrameItemLoadData_t *data)
    : QGraphicsProxyWidget()
    , RootItem(data->rootData)
    , m_data(data)
    , m_scene(scene)
{
    setScadaItemType(ScadaItemType(9));
    setData(LayerIdDataKey, QVariant::fromValue<qulonglong>(m_data->rootData->LayerId));
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setPos(scadaItemX(), scadaItemY());
    setZValue(scadaItemZVal());
    if (m_scene && m_scene->getLayerManager())
        m_scene->getLayerManager()->addItemToLayer(this, m_data->rootData->LayerId);
}

WebFrameItem::~WebFrameItem() = default;

WebFrameItem *WebFrameItem::createObject(ScadaScene *scene, WebFrameItemLoadData_t *data)
{
    auto *item = new WebFrameItem(scene, data);
    if (scene)
        scene->addItem(item);
    return item;
}

QUrl WebFrameItem::url() const
{
    // Read from the data on each call and passed through the link policy, so the stored link is
    // never loaded unchecked.
    return WebLinkPolicy::safeUrl(m_data->Weblink);
}

void WebFrameItem::createView()
{
    // The first view stays: a later call makes no second one and does not load the link again.
    if (m_view)
        return;
    QWebEngineView *browser = nullptr;
    // With a factory set the engine checks are skipped, since its widget need not be a browser.
    const QString refusal = viewFactory() ? QString() : WebEngineStart::refusal();
    if (viewFactory()) {
        m_view = viewFactory()();
    } else if (!refusal.isEmpty()) {
        // The frame says why instead of starting an engine that would end the program.
        qWarning().noquote() << "Web frame:" << refusal;
        m_view = WebLinkView::unavailableNotice(refusal);
    } else {
        browser = new QWebEngineView;
        browser->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
        m_view = browser;
    }
    m_view->setGeometry(0, 0, scadaItemW(), scadaItemH());
    // The proxy takes the widget's geometry, (0, 0) included: the item stays
    // where the page puts it.
    const QPointF at = pos();
    setWidget(m_view); // the proxy owns the view from here on
    setPos(at);
    // Only a real browser loads the link; a notice or a factory's widget is left as it was made.
    if (browser)
        browser->load(url());
    m_view->show();
}

bool WebFrameItem::needsBrowser() const
{
    const QUrl link = url();
    // A link the policy refuses comes back as "about:blank", so a "file:" link starts no browser
    // either and its frame is painted white.
    return !link.isEmpty() && link != QUrl(QStringLiteral("about:blank"));
}

QRectF WebFrameItem::boundingRect() const
{
    return QRectF(0, 0, scadaItemW(), scadaItemH());
}

QPainterPath WebFrameItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void WebFrameItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (!m_view && !needsBrowser()) {
        painter->fillRect(boundingRect(), Qt::white);
        return;
    }
    if (!m_view && !m_viewRequested) {
        // Made outside the paint pass: setting the widget changes geometry.
        m_viewRequested = true;
        QMetaObject::invokeMethod(this, &WebFrameItem::createView, Qt::QueuedConnection);
    }
    QGraphicsProxyWidget::paint(painter, option, widget);
}

void WebFrameItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsProxyWidget::mousePressEvent(event);
}
