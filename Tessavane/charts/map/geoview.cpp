/*
 * Shows a generated web page with a map and keeps its markers in step with the project's pages.
 * loadHtml writes the page into the project's images folder and hands it to the web view;
 * loadGeoData holds its data back until the page has loaded. Commands go to the page as script
 * through runJavaScript, and the page answers with text messages that the bridge passes to
 * processTextMessage. A timer then compares the markers received that way with the alarm states.
 * setViewHidden makes the web view late, after a notice has been painted, and drops view and page
 * file on hiding.
 */
#include "geoview.h"
#include "QorvexApi/message/jsontext.h"
#include "projectfiles/safefilewriter.h"

#include "mapbridge.h"
#include "mappagetemplate.h"
#include "mapscript.h"

#include "core/comm.h"
#include "core/coreapp.h"
#include "pages/pagestore.h"
#include "pages/scadapagedata.h"
#include "pages/texts/tagtext.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>
#include <mutex>

// The library is static: the page template and its images are linked in only when asked for.
static void initMapResources()
{
    // Q_INIT_RESOURCE may not be used inside a namespace, so this function stands outside the
    // unnamed one below. Each GeoView calls it, and call_once registers the resources a single
    // time.
    static std::once_flag once;
    std::call_once(once, [] {
        Q_INIT_RESOURCE(mappage);
        Q_INIT_RESOURCE(mapjquery);
    });
}

namespace {

// Gives 1 when the page or one linked to it is in alarm, 0 when not, and -1 when the page or its
// data is not there. checkMarkerStates leaves a marker alone on -1.
int pageAlarmFromStore(int pageId)
{
    PageStore *store = PageStore::instance();
    const ScadaPageData *page = store ? store->getPageWithID(pageId) : nullptr;
    if (!page || !page->pageData)
        return -1;
    return page->pageData->ownAlarm || page->pageData->linkedAlarm ? 1 : 0;
}

QJsonObject jsonObject(const QString &text, bool *ok)
{
    // Broken text and a top-level array both set ok to false, and the object returned is then
    // empty.
    const QJsonDocument doc = JsonText::read(text);
    *ok = doc.isObject();
    return doc.object();
}

} // namespace

GeoView::GeoView(QWidget *parent)
    : MapPageView(parent)
    , m_bridge(new MapBridge(this))
    , m_layout(new QVBoxLayout(this))
    , m_pageLookup(pageAlarmFromStore)
{
    // The template, scripts and images are read from ":/" paths later, so they have to be
    // registered by then.
    initMapResources();
    connect(m_bridge, &MapBridge::textMessageReceived, this, &GeoView::processTextMessage);
    connect(m_bridge, &MapBridge::closed, this, &GeoView::closed);
    m_layout->setContentsMargins(0, 0, 0, 0);

    const QString projectFolder = CoreApp::instance()->projectFolder();
    if (!projectFolder.isEmpty()) {
        // The folder ends in a slash because file names are simply appended to it. It stays empty
        // without a project, which loadHtml and checkMissingSymbols test for.
        m_webFolder = QDir(projectFolder).filePath(QStringLiteral("images")) + QLatin1Char('/');
        QDir().mkpath(m_webFolder);
    }
    // Markers are checked only while the map is shown (setViewHidden).
    connect(&m_markerTimer, &QTimer::timeout, this, &GeoView::checkMarkerStates);
}

GeoView::~GeoView()
{
    deleteGeneratedPage();
}

void GeoView::deleteGeneratedPage()
{
    // Clearing the path makes a second call do nothing, and it tells makeWantedView that there is
    // no page to load.
    if (!m_pagePath.isEmpty())
        QFile::remove(m_pagePath);
    m_pagePath.clear();
}

void GeoView::setViewHidden(bool hidden)
{
    if (hidden) {
        m_markerTimer.stop();
        // Also cancels a call of makeWantedView that is already queued: it finds the flag down and
        // returns.
        m_viewWanted = false;
        hideStarting();
        if (m_view) {
            m_view->hide();
            removeQuickView();
        }
        // Also when the view never came (left at once, or it could not be made).
        deleteGeneratedPage();
        return;
    }
    if (m_view) {
        // Lowered so that sibling widgets lying over the map stay in front of it.
        m_view->lower();
        m_view->show();
    } else {
        // Making the view starts the browser engine, which holds the GUI thread for
        // a long while the first time: the operator sees the map being started
        // first, and the view comes on the next turn.
        m_viewWanted = true;
        showStarting();
    }
    // Starting a running timer only restarts its interval, so showing the map twice does not
    // double the checks.
    m_markerTimer.start(MarkerIntervalMs);
}

void GeoView::showStarting()
{
    // The notices and the web view share one layout, so what was shown before has to be hidden
    // first.
    if (m_unavailable)
        m_unavailable->hide();
    if (!m_starting) {
        m_starting = WebLinkView::startingNotice(tr("Starting the map..."), this);
        m_layout->addWidget(m_starting);
        // Its text surely paints, whatever the style does with a plain widget.
        if (auto *text = m_starting->findChild<QLabel *>())
            text->installEventFilter(this);
    }
    m_starting->show();
}

void GeoView::hideStarting()
{
    if (m_starting)
        m_starting->hide();
}

// The filter sees the paint event before the label does, so the call is queued and runs after the
// paint. Several paints may queue several calls; the first one lowers m_viewWanted and the others
// return at once.
bool GeoView::eventFilter(QObject *watched, QEvent *event)
{
    // Drawn, and so on screen: the view is made once this paint has been shown.
    if (event->type() == QEvent::Paint && m_viewWanted && m_starting && watched->parent() == m_starting)
        QMetaObject::invokeMethod(this, &GeoView::makeWantedView, Qt::QueuedConnection);
    // The event is passed on, since the label still has to paint its text.
    return MapPageView::eventFilter(watched, event);
}

void GeoView::makeWantedView()
{
    if (!m_viewWanted || m_view)
        return;
    m_viewWanted = false;
    hideStarting();
    createQuickView();
    // createQuickView has removed an unusable view and put up the reason itself.
    if (!m_view)
        return;
    m_view->lower();
    m_view->show();
    // The page written while the view was being made.
    if (!m_pagePath.isEmpty())
        m_view->setUrl(QUrl::fromLocalFile(m_pagePath));
}

// Leaves m_view set only if the web view is usable. Otherwise the view is removed and a notice
// takes its place, so callers must test m_view afterwards.
void GeoView::createQuickView()
{
    m_view = new WebLinkView(this);
    m_layout->addWidget(m_view);
    if (m_view->isUsable()) {
        connect(m_view, &WebLinkView::pageLoaded, this, &GeoView::onPageLoaded);
        // Told from inside the view's show or resize: replaced once that has returned.
        connect(
            m_view, &WebLinkView::failed, this,
            [this](const QString &why) {
                // The order matters: removeQuickView hides the notice that showUnavailable then
                // brings up.
                removeQuickView();
                showUnavailable(why);
            },
            Qt::QueuedConnection);
        return;
    }
    // No web view: say so on the tab, and why when that is known, instead of leaving it blank.
    const QString refusal = m_view->refusal();
    // The reason is read before this line because m_view is null after it.
    removeQuickView();
    showUnavailable(refusal);
}

void GeoView::removeQuickView()
{
    // deleteLater leaves the view alive until the event loop runs again, while the null pointer
    // makes runJavaScript and loadHtml pass it over from now on.
    if (m_view)
        m_view->deleteLater();
    m_view = nullptr;
    if (m_unavailable)
        m_unavailable->hide();
}

void GeoView::showUnavailable(const QString &why)
{
    const QString text = why.isEmpty() ? tr("The map cannot be shown: the web view is not available.")
                                       : tr("The map cannot be shown: %1").arg(why);
    if (!m_unavailable) {
        m_unavailable = WebLinkView::unavailableNotice(text, this);
        m_layout->addWidget(m_unavailable);
    }
    // A notice made earlier may still carry another reason, so the text is set each time.
    m_unavailable->setText(text);
    m_unavailable->show();
}

void GeoView::runJavaScript(const QString &script)
{
    // Sent before the test for a view, so listeners get the script even when there is no page to
    // run it.
    emit scriptRun(script);
    if (!m_view)
        return;
    qDebug() << "QML function returned:" << m_view->runJavaScript(script).toString();
}

QString GeoView::loadFileData(const QString &path) const
{
    // Takes ":/" resource paths as well as files on disk. A file that cannot be opened gives a
    // null string.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Returns the path even when the write failed. The failure is only logged, so the path is no proof
// that the file is there.
QString GeoView::saveFile(const QString &text, const QString &fileName) const
{
    const QString path = m_webFolder + fileName;
    QString error;
    if (!SafeFileWriter::writeFile(path, text.toUtf8(), &error))
        qWarning().noquote() << "Map page:" << error;
    return path;
}

QString GeoView::loadHtmlData() const
{
    return loadFileData(QStringLiteral(":/web/map.html"));
}

QString GeoView::saveMap(const QString &text) const
{
    return saveFile(text, QStringLiteral("map.html"));
}

void GeoView::loadHtml()
{
    if (m_webFolder.isEmpty()) {
        qWarning() << "Map page: no project folder";
        return;
    }
    // From here until onPageLoaded, loadGeoData only stores its data, since the page has no script
    // ready to take it.
    m_loading = true;
    // Only missing images are copied, so a project's own marker image under the same name is kept.
    for (const char *name : {"map-marker.png", "map-marker-remove.png"}) {
        const QString target = m_webFolder + QLatin1String(name);
        QString error;
        if (!QFileInfo::exists(target) &&
            !SafeFileWriter::copyFile(QStringLiteral(":/images/") + QLatin1String(name), target, &error))
            qWarning().noquote() << "Map page:" << error;
    }
    // Has to come before m_pagePath gets its new value, or the old file could no longer be found
    // and deleted.
    deleteGeneratedPage();
    MapPageValues values;
    values.apiKey = CoreApp::instance()->proInfo().MAP_APIKEY;
    // Port and token come from this view's own bridge, so the page has to be filled anew for each
    // GeoView.
    values.port = m_bridge->port();
    values.token = m_bridge->token();
    values.webDir = QUrl::fromLocalFile(m_webFolder).toString();
    // The page gets the folder with a closing slash, whatever the conversion to a URL returned.
    if (!values.webDir.endsWith(QLatin1Char('/')))
        values.webDir += QLatin1Char('/');
    // The name is made from the current time in milliseconds. The page is told its own name, and
    // m_pagePath keeps it for deletion.
    values.mapHtml = MapPageTemplate::pageFileName(QDateTime::currentMSecsSinceEpoch());
    values.center = m_center;
    values.goPageText = tr("Go to Page");
    values.unavailableText = tr("The map cannot be shown: the map service could not be reached.");
    m_pagePath = saveFile(MapPageTemplate::fill(loadHtmlData(), values), values.mapHtml);
    for (const QString &script : {QStringLiteral("jquery.min.js"), QStringLiteral("label.js")}) {
        if (!QFileInfo::exists(m_webFolder + script))
            saveFile(loadFileData(QStringLiteral(":/web/") + script), script);
    }
    const QUrl url = QUrl::fromLocalFile(m_pagePath);
    // Without a view the path waits in m_pagePath, and makeWantedView loads it once the view is
    // there.
    if (m_view)
        m_view->setUrl(url);
    qDebug() << "Map page:" << url; // the key is inside the page, never in the log
}

void GeoView::loadGeoData(const QString &geoJson)
{
    // Done before the test for loading, so that missing icons are requested while the page is
    // still on its way.
    checkMissingSymbols(geoJson);
    if (m_loading) {
        // Only the newest data is kept; an earlier set still waiting is replaced.
        m_pendingGeoData = geoJson;
        return;
    }
    bool ok = false;
    // The text is parsed and written out again, so only a well-formed JSON object becomes part of
    // the script. Anything else is dropped, and m_geoData keeps its former value.
    const QJsonObject object = jsonObject(geoJson, &ok);
    if (!ok)
        return;
    const QString script = QStringLiteral("loadMapData(%1)")
                               .arg(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    qDebug() << "Map page: loading map data";
    runJavaScript(script);
    // m_markers is not filled here. It changes when the page sends its geo data back to
    // getGeoDataFromGis.
    m_geoData = geoJson;
}

void GeoView::onPageLoaded()
{
    // Must be cleared before the call below, or loadGeoData would store the data again instead of
    // sending it.
    m_loading = false;
    if (!m_pendingGeoData.isEmpty()) {
        // loadGeoData takes a reference, so a copy is needed for the member to be emptied first.
        const QString pending = m_pendingGeoData;
        m_pendingGeoData.clear();
        loadGeoData(pending);
    }
}

// Icon names come from the geo data and are appended to the images folder. Names with a separator
// and the two dot names are refused, so the path stays directly inside that folder: "pump.png"
// passes, "../pump.png" does not.
bool GeoView::isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

void GeoView::checkMissingSymbols(const QString &geoJson)
{
    bool ok = false;
    const QJsonObject object = jsonObject(geoJson, &ok);
    if (!ok || m_webFolder.isEmpty())
        return;
    // A missing key reads as an empty array, object or string, so features without an icon fall
    // out at the test below.
    for (const QJsonValue &feature : object.value(QStringLiteral("features")).toArray()) {
        const QString icon = feature.toObject()
                                 .value(QStringLiteral("properties"))
                                 .toObject()
                                 .value(QStringLiteral("icon"))
                                 .toString();
        if (icon.isEmpty() || !isPlainFileName(icon) || QFileInfo::exists(m_webFolder + icon))
            continue;
        // One connection serves all open requests, and it is made before the first of them is
        // sent.
        if (!m_fileReadyConnected) {
            // An icon that will not come ends its request as one that came.
            connect(CoreApp::instance(), &CoreApp::fileReady, this, &GeoView::onFileReady);
            connect(CoreApp::instance(), &CoreApp::fileFailed, this, &GeoView::onFileReady);
            m_fileReadyConnected = true;
        }
        const qint64 transaction = CoreApp::getRandomNumber();
        // Noted before the request goes out, so onFileReady knows the number however soon the
        // answer comes.
        m_iconRequests.append(transaction);
        Comm::instance()->requestFile(transaction, QStringLiteral("images/") + icon);
    }
}

void GeoView::onFileReady(qint64 transactionNo)
{
    // The signals report transfers of the whole application; numbers not asked for here are
    // ignored.
    if (!m_iconRequests.contains(transactionNo))
        return;
    m_iconRequests.removeAll(transactionNo);
    // The last answer ends the connection. With the flag down, the next missing icon connects
    // again.
    if (m_iconRequests.isEmpty() && m_fileReadyConnected) {
        disconnect(CoreApp::instance(), &CoreApp::fileReady, this, &GeoView::onFileReady);
        disconnect(CoreApp::instance(), &CoreApp::fileFailed, this, &GeoView::onFileReady);
        m_fileReadyConnected = false;
    }
}

QList<MarkerData> GeoView::markersFromGeoJson(const QString &geoJson)
{
    QList<MarkerData> markers;
    bool ok = false;
    const QJsonObject object = jsonObject(geoJson, &ok);
    if (!ok)
        return markers;
    for (const QJsonValue &value : object.value(QStringLiteral("features")).toArray()) {
        const QJsonObject feature = value.toObject();
        // Only points become markers; lines and areas in the same data are passed over.
        if (feature.value(QStringLiteral("geometry")).toObject().value(QStringLiteral("type")).toString() !=
            QLatin1String("Point"))
            continue;
        // toString converts nothing: an id or link stored as a JSON number reads as an empty
        // string, and a missing showalarms as false.
        const QJsonObject p = feature.value(QStringLiteral("properties")).toObject();
        MarkerData m;
        m.id = p.value(QStringLiteral("id")).toString();
        m.title = p.value(QStringLiteral("title")).toString();
        m.icon = p.value(QStringLiteral("icon")).toString();
        m.link = p.value(QStringLiteral("link")).toString();
        m.infoContent = p.value(QStringLiteral("infocontent")).toString();
        m.showAlarms = p.value(QStringLiteral("showalarms")).toBool();
        markers.append(m);
    }
    return markers;
}

void GeoView::getGeoDataFromGis(const QString &data)
{
    // The list is replaced as a whole, so what was sent before is forgotten and the next check
    // sends evaluated info texts again. Data that is not a JSON object leaves the list empty.
    m_geoData = data;
    m_markers = markersFromGeoJson(data);
}

void GeoView::debugout(const QString &dbg)
{
    qDebug().noquote() << dbg;
}

void GeoView::markerClicked(const QString &id, const QString &title, const QString &langitude,
                            const QString &latitude, const QString &icon, const QString &link)
{
    // Set before the signal, so a slot that calls updateCurrentMarker already changes this marker.
    m_currentMarkerId = id;
    emit s_markerClicked(id, title, langitude, latitude, icon, link);
    qDebug() << "Marker clicked:" << id << title << langitude << latitude;
}

void GeoView::markerDblClicked(const QString &id, const QString &pid)
{
    m_currentMarkerId = id;
    // A screen number is page id + 3: a page id beyond that range opens nothing.
    const qint64 page = pid.toLongLong();
    // Tested as a 64-bit number before the cast, so adding 3 cannot overflow an int. Page "12"
    // asks for screen 15.
    if (page < 0 || page > std::numeric_limits<int>::max() - 3)
        return;
    emit screenRequested(int(page) + 3);
}

void GeoView::processTextMessage(const QString &message)
{
    const MapMessage m = MapBridge::parseMessage(message);
    switch (m.kind) {
    case MapMessage::MarkerClicked:
        // parseMessage has to deliver six fields for this kind and two for a double click; they
        // are not counted here.
        markerClicked(m.fields[0], m.fields[1], m.fields[2], m.fields[3], m.fields[4], m.fields[5]);
        break;
    case MapMessage::MarkerDblClicked:
        markerDblClicked(m.fields[0], m.fields[1]);
        break;
    case MapMessage::GeoData:
        getGeoDataFromGis(m.fields[0]);
        break;
    case MapMessage::DebugOut:
        debugout(message);
        break;
    default:
        break;
    }
    // Geo data can make a message very long, so the log gets its first 200 characters.
    qDebug().noquote() << "Message received:" << message.left(200);
}

void GeoView::checkMarkerStates()
{
    // A reference, because sentInfoContent is written back into the list.
    for (MarkerData &marker : m_markers) {
        // An unknown page skips the marker entirely, its info text included.
        const int alarm = m_pageLookup ? m_pageLookup(marker.link.toInt()) : -1;
        if (alarm < 0)
            continue;
        // Only texts with a "${" placeholder are evaluated, and the page is called only when the
        // result differs from the one sent last.
        if (marker.infoContent.contains(QLatin1String("${"))) {
            const QString text = getEvaluatedContent(marker.infoContent);
            if (text != marker.sentInfoContent) {
                runJavaScript(
                    MapScript::call(QStringLiteral("updateMarkerInfoDynamicContent"), {marker.id, text}));
                marker.sentInfoContent = text;
            }
        }
        if (!marker.showAlarms || !isPlainFileName(marker.icon))
            continue;
        // In alarm, "pump.png" becomes "pump_warned.png", drawn if it does not exist yet. An empty
        // name means it could not be made, and nothing is sent.
        const QString icon =
            alarm ? pixmapWithWarn(m_webFolder + marker.icon) : imageNameWithoutWarn(marker.icon);
        if (!icon.isEmpty() && icon != marker.icon)
            runJavaScript(MapScript::call(QStringLiteral("updateMarkerIcon"), {marker.id, icon}));
    }
}

QString GeoView::imageNameWithWarn(const QString &path)
{
    // Keeps the mark from being added twice.
    if (path.contains(QLatin1String("_warned")))
        return path;
    const QFileInfo info(path);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? path.left(slash) : QStringLiteral(".");
    // "/p/images/pump.png" gives "/p/images/pump_warned.png", and a bare "pump.png" gives
    // "./pump_warned.png".
    return folder + QLatin1Char('/') + info.baseName() + QStringLiteral("_warned.") + info.suffix();
}

QString GeoView::imageNameWithoutWarn(const QString &name)
{
    QString out = name;
    return out.remove(QStringLiteral("_warned"));
}

QString GeoView::pixmapWithWarn(const QString &path) const
{
    const QString warned = imageNameWithWarn(path);
    // The marked icon is drawn once; later alarms find the file and need only its name.
    if (QFileInfo::exists(warned))
        return QFileInfo(warned).fileName();
    QImage image(path);
    if (image.isNull())
        return QString(); // the icon has not arrived: keep the one shown
    // QPainter cannot paint on an image with a colour table, and this format also keeps
    // transparency.
    image = image.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.drawImage(0, 0, QImage(QStringLiteral(":/images/warnicon.png")));
    // Painting has to be finished before the image is encoded.
    painter.end();
    // Kept for the next time only when whole: a cut file would stand for the icon for good.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    QString error;
    if (!buffer.open(QIODevice::WriteOnly) ||
        !image.save(&buffer, QFileInfo(warned).suffix().toLatin1().constData()) ||
        !SafeFileWriter::writeFile(warned, encoded, &error)) {
        // The format follows the file's suffix, so a type that Qt can read but not write also ends
        // here.
        qWarning().noquote() << "Map page: the warning icon" << warned << "was not kept" << error;
        return QString();
    }
    return QFileInfo(warned).fileName();
}

QString GeoView::getEvaluatedContent(const QString &text)
{
    return TagText::getResultString(text);
}

QString GeoView::getTagValueString(int tagId)
{
    return TagText::getTagValueString(tagId);
}

void GeoView::fetchGeoData()
{
    // Nothing comes back from this call: m_geoData and m_markers change when a GeoData message
    // arrives.
    runJavaScript(QStringLiteral("dataToString();"));
}

void GeoView::setMarkerMode(int mode)
{
    runJavaScript(QStringLiteral("setAddMode(%1);").arg(mode));
}

// Changes the marker last clicked or double-clicked, in the page only; the entry in m_markers
// stays as it was.
void GeoView::updateCurrentMarker(MarkerProperty property, const QVariant &value)
{
    const QString text = value.toString();
    switch (property) {
    case MarkerTitle:
        runJavaScript(MapScript::call(QStringLiteral("updateMarkerTitle"), {m_currentMarkerId, text}));
        break;
    case MarkerPosition: {
        // "51.5,7.25" gives latitude 51.5 and longitude 7.25. value() returns an empty string for
        // a missing part, which fails as a number, so "51.5" alone sends nothing.
        const QStringList parts = text.split(QLatin1Char(','));
        bool okLat = false;
        bool okLng = false;
        const double lat = parts.value(0).toDouble(&okLat);
        const double lng = parts.value(1).toDouble(&okLng);
        // Only numbers go into the script unquoted.
        if (parts.size() >= 2 && okLat && okLng)
            runJavaScript(QStringLiteral("updateMarkerPos('%1',%2,%3)")
                              .arg(MapScript::escape(m_currentMarkerId),
                                   QString::number(lat, 'g', QLocale::FloatingPointShortest),
                                   QString::number(lng, 'g', QLocale::FloatingPointShortest)));
        break;
    }
    case MarkerIcon: {
        QString icon = text;
        // "images/pump.png" is sent as "pump.png", the bare form that checkMarkerStates sends too.
        icon.remove(QStringLiteral("images/")).remove(QStringLiteral("images\\"));
        runJavaScript(MapScript::call(QStringLiteral("updateMarkerIcon"), {m_currentMarkerId, icon}));
        break;
    }
    case MarkerLink:
        runJavaScript(MapScript::call(QStringLiteral("updateMarkerLink"), {m_currentMarkerId, text}));
        break;
    case MarkerInfoContent:
        runJavaScript(MapScript::call(QStringLiteral("updateMarkerInfoContent"), {m_currentMarkerId, text}));
        break;
    }
}
