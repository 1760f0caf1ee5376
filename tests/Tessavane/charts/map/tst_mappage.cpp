/*
 * Checks what the client does for its map page: escaping script calls, filling the page template,
 * parsing the page's messages, serving the local socket and turning markers into scripts. No
 * browser runs here. What a page would send is passed to the view as text, or to the bridge
 * through a QWebSocket, and what the client would run in the page is read from the view's
 * scriptRun signal. Tag values enter through Comm, so a marker text picks them up at the next
 * checkMarkerStates(). The slot initTestCase() sets up folders and singletons that the later tests
 * share, while each test builds its own view or bridge.
 */
#include "charts/map/geoview.h"
#include "charts/map/mapbridge.h"
#include "charts/map/mappagetemplate.h"
#include "charts/map/mapscript.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"

#include "QorvexApi/user/petiketitem.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace {

// Passes the value on as a received item. The eight raw bytes are the double's bit pattern in
// big-endian order, so 1.0 is stored as 3F F0 followed by six zero bytes.
void setTagDouble(quint32 id, double value)
{
    pEtiketItem_t item;
    item.tagId = id;
    item.typeCode = 7;
    item.status = 0;
    const quint64 bits = qToBigEndian(*reinterpret_cast<const quint64 *>(&value));
    std::memcpy(item.rawValue, &bits, 8);
    Comm::instance()->on_comm_etiket_recv(item);
}

// Three features but only two markers, since the polygon is not a point. m1 has a live text on tag
// 5 with one decimal; m2 has no info text and an icon path that leaves the web folder. Both link
// to page 7 and show alarms, so one alarm value drives both.
const char *TwoMarkers = R"({"type":"FeatureCollection","features":[
 {"type":"Feature","geometry":{"type":"Point","coordinates":[16.4,48.2]},
  "properties":{"id":"m1","title":"Pump","icon":"pump.png","link":"7","infocontent":"Level ${5,%.1f} m",
                "showalarms":true}},
 {"type":"Feature","geometry":{"type":"Point","coordinates":[1,2]},
  "properties":{"id":"m2","title":"Tank","icon":"../secret.png","link":"7","showalarms":true}},
 {"type":"Feature","geometry":{"type":"Polygon","coordinates":[]},"properties":{"fill":"red"}}]})";

} // namespace

class TstMapPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void scriptEscaping_data();
    void scriptEscaping();
    void templateFilled();
    void templateValuesCannotEscape();
    void centreParts_data();
    void centreParts();
    void messages_data();
    void messages();
    void bridgeTakesNextFreePorts();
    void bridgeDeliversFromItsPage();
    void bridgeRefusesUnknownPeers_data();
    void bridgeRefusesUnknownPeers();
    void viewFollowsPageMessages();
    void viewWritesAndRemovesItsPage();
    void markerStates();
    void warnedNames_data();
    void warnedNames();

private:
    // Takes the settings and data folders of the run, and is deleted with the test object.
    QTemporaryDir m_dir;
};

// The folders are redirected before the first CoreApp::instance() call, so that nothing the
// singletons look up or create from then on uses the user's own settings or data folder. If the
// check at the end fails, Qt Test skips all test functions.
void TstMapPage::initTestCase()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/config"));
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8() + "/data");
    ProjectSettings::useCredentialStore(new MemoryCredentialStore);
    CoreApp::instance()->setStepInterval(3600 * 1000);
    Comm::instance();
    CoreApp::instance()->initPaths(QStringLiteral("maptest"));
    QVERIFY(!CoreApp::instance()->projectFolder().isEmpty());
}

// The second column is the whole call as the page would receive it. C++ escaping comes on top: the
// "quote" row expects the script text f('it\'s').
void TstMapPage::scriptEscaping_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("script");
    QTest::newRow("plain") << "abc"
                           << "f('abc')";
    QTest::newRow("quote") << "it's"
                           << "f('it\\'s')";
    QTest::newRow("backslash") << "a\\b"
                               << "f('a\\\\b')";
    QTest::newRow("line feed") << "a\nb"
                               << "f('a\\nb')";
    QTest::newRow("script end") << "</script>"
                                << "f('\\u003c/script\\u003e')";
    // Older JavaScript engines treat U+2028 as a line end, which would cut the string literal in
    // two.
    QTest::newRow("line separator") << QString(QChar(0x2028)) << "f('\\u2028')";
}

void TstMapPage::scriptEscaping()
{
    QFETCH(QString, value);
    QFETCH(QString, script);
    QCOMPARE(MapScript::call("f", {value}), script);
}

void TstMapPage::templateFilled()
{
    MapPageValues v;
    v.apiKey = "KEY123";
    v.port = 10007;
    v.token = "tok";
    v.webDir = "file:///p/images/";
    v.mapHtml = "map_5.html";
    v.center = "48.2,16.4";
    v.goPageText = "Go to Page";
    const QString text = MapPageTemplate::fill(
        "k=$$API_KEY p=$$PORT t=$$TOKEN w=$$WEB_DIR m=$$MAP_HTML c=$$CenterLan,$$CenterLat,$$CenterZoom "
        "g=$$TXT_GoPage x=$$OTHER",
        v);
    // Texts come out with quotes around them, port and centre as bare numbers. The centre has only
    // two parts, so the zoom falls back to 10, and a placeholder the template code does not know
    // stays as it is.
    QCOMPARE(text, QStringLiteral("k=\"KEY123\" p=10007 t=\"tok\" w=\"file:///p/images/\" m=\"map_5.html\" "
                                  "c=48.2,16.4,10 g=\"Go to Page\" x=$$OTHER"));

    // The real template: every placeholder is filled.
    QFile file(":/web/map.html");
    {
        // The page resource is there once a view has been constructed, and stays after the view is
        // gone. This has to come before open(); building the QFile earlier is harmless, as it only
        // stores the path.
        GeoView registersResources;
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = MapPageTemplate::fill(QString::fromUtf8(file.readAll()), v);
    QVERIFY(!page.contains("$$"));
    QVERIFY(page.contains("port: 10007"));
}

void TstMapPage::templateValuesCannotEscape()
{
    MapPageValues v;
    // Three ways out of a string literal in one value: a quote, a script end tag and another
    // placeholder. The expected text keeps $$PORT instead of 1, so inserted values are not
    // searched for placeholders again.
    v.apiKey = "\"; alert(1); \"</script><script>$$PORT";
    v.port = 1;
    // Splits at the commas into "1);alert(2", "3" and "4". The first is no number and becomes the
    // default 51.5, while the second is kept as 3.
    v.center = "1);alert(2,3,4";
    const QString text = MapPageTemplate::fill("{$$API_KEY}{$$CenterLan}{$$CenterLat}", v);
    QCOMPARE(text, QStringLiteral("{\"\\\"; alert(1); \\\"\\u003c/script\\u003e\\u003cscript\\u003e$$PORT\"}"
                                  "{51.5}{3}")); // each part stands alone
}

// The defaults are 51.5, 0 and 10, and apply part by part: "inf,1,nan" keeps its 1 and replaces
// the other two. A single number is not taken as a latitude; it gives all three defaults.
void TstMapPage::centreParts_data()
{
    QTest::addColumn<QString>("center");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lng");
    QTest::addColumn<double>("zoom");
    QTest::newRow("two parts") << "48.2,16.4" << 48.2 << 16.4 << 10.0;
    QTest::newRow("three parts") << "1,2,7" << 1.0 << 2.0 << 7.0;
    QTest::newRow("empty") << "" << 51.5 << 0.0 << 10.0;
    QTest::newRow("single number") << "12" << 51.5 << 0.0 << 10.0;
    QTest::newRow("not numbers") << "a,b,c" << 51.5 << 0.0 << 10.0;
    QTest::newRow("infinite") << "inf,1,nan" << 51.5 << 1.0 << 10.0;
}

void TstMapPage::centreParts()
{
    QFETCH(QString, center);
    QFETCH(double, lat);
    QFETCH(double, lng);
    QFETCH(double, zoom);
    double a = 0, b = 0, c = 0;
    MapPageTemplate::centerParts(center, a, b, c);
    QCOMPARE(a, lat);
    QCOMPARE(b, lng);
    QCOMPARE(c, zoom);
}

// "$#" separates the name from the fields, and a known name with the wrong number of fields
// becomes Unknown. The fields are still counted then, as the five-field click shows.
void TstMapPage::messages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("fields");
    QTest::newRow("connected") << "connectionOk$#CONNECTED" << int(MapMessage::ConnectionOk) << 1;
    QTest::newRow("map clicked") << "map clicked" << int(MapMessage::MapClicked) << 0;
    QTest::newRow("click, ten fields") << "markerClicked$#1$#t$#16$#48$#i.png$#7$#true$#false$#true$#info"
                                       << int(MapMessage::MarkerClicked) << 10;
    QTest::newRow("click, five fields")
        << "markerClicked$#1$#t$#16$#48$#i.png" << int(MapMessage::Unknown) << 5;
    QTest::newRow("double click") << "markerDblClicked$#1$#7" << int(MapMessage::MarkerDblClicked) << 2;
    QTest::newRow("double click, one field") << "markerDblClicked$#1" << int(MapMessage::Unknown) << 1;
    QTest::newRow("double click, three") << "markerDblClicked$#1$#7$#x" << int(MapMessage::Unknown) << 3;
    // "${" is not the separator, so the whole text is one unknown name without fields.
    QTest::newRow("geo data") << "getGeoDataFromGis${\"a\":1}" << int(MapMessage::Unknown) << 0;
    QTest::newRow("geo data ok") << "getGeoDataFromGis$#{\"a\":1}" << int(MapMessage::GeoData) << 1;
    // The separator is not recognised as part of the JSON: it splits the data into two fields, and
    // the message is refused rather than cut short.
    QTest::newRow("geo data with separator")
        << "getGeoDataFromGis$#{\"a\":\"$#\"}" << int(MapMessage::Unknown) << 2;
    QTest::newRow("debug") << "debugout$#marker NOT FOUND 5" << int(MapMessage::DebugOut) << 1;
    QTest::newRow("other") << "hello$#x" << int(MapMessage::Unknown) << 1;
    QTest::newRow("empty") << "" << int(MapMessage::Unknown) << 0;
}

void TstMapPage::messages()
{
    QFETCH(QString, message);
    QFETCH(int, kind);
    QFETCH(int, fields);
    const MapMessage m = MapBridge::parseMessage(message);
    QCOMPARE(int(m.kind), kind);
    QCOMPARE(m.fields.size(), fields);
}

void TstMapPage::bridgeTakesNextFreePorts()
{
    // A port held by another program is skipped; a second bridge gets its own.
    QTcpServer other;
    // Takes the first port that can be had from FirstPort upwards, so a bridge searching the same
    // way runs into it and has to move on.
    int port = MapBridge::FirstPort;
    while (!other.listen(QHostAddress::LocalHost, quint16(port)))
        ++port;
    MapBridge first;
    MapBridge second;
    QVERIFY(first.isListening());
    QVERIFY(first.port() >= MapBridge::FirstPort);
    QVERIFY(first.port() != port);
    QVERIFY(second.port() != first.port());
    QVERIFY(first.token() != second.token());
    QCOMPARE(first.token().size(), 32);
}

void TstMapPage::bridgeDeliversFromItsPage()
{
    MapBridge bridge;
    QSignalSpy received(&bridge, &MapBridge::textMessageReceived);
    QWebSocket client;
    QSignalSpy connected(&client, &QWebSocket::connected);
    // The token travels in the query of the address; the bridge accepts the connection by it.
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/?token=%2").arg(bridge.port()).arg(bridge.token())));
    QVERIFY(connected.wait(TestWait::Ms));
    client.sendTextMessage(QStringLiteral("connectionOk$#CONNECTED"));
    QVERIFY(received.wait(TestWait::Ms));
    QCOMPARE(received.first().first().toString(), QStringLiteral("connectionOk$#CONNECTED"));
    QCOMPARE(bridge.connectionCount(), 1);
    QSignalSpy gone(&client, &QWebSocket::disconnected);
    client.close();
    // The server side learns of the close through the event loop, so the count is polled instead
    // of compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(bridge.connectionCount(), 0, TestWait::Ms);
}

void TstMapPage::bridgeRefusesUnknownPeers_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("no token") << "";
    QTest::newRow("wrong token") << "?token=0123456789abcdef0123456789abcdef";
    QTest::newRow("empty token") << "?token=";
}

void TstMapPage::bridgeRefusesUnknownPeers()
{
    QFETCH(QString, query);
    MapBridge bridge;
    QSignalSpy received(&bridge, &MapBridge::textMessageReceived);
    QWebSocket client;
    QSignalSpy disconnected(&client, &QWebSocket::disconnected);
    // Sends as soon as the handshake is through, so that a peer which gets that far before being
    // dropped still has its message ignored.
    QObject::connect(&client, &QWebSocket::connected,
                     [&client] { client.sendTextMessage(QStringLiteral("markerDblClicked$#1$#7")); });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/%2").arg(bridge.port()).arg(query)));
    QVERIFY(disconnected.wait(TestWait::Ms));
    // Lets events still queued after the disconnect run, so a late delivery would show in the
    // counts below.
    QCoreApplication::processEvents();
    QCOMPARE(received.count(), 0);
    QCOMPARE(bridge.connectionCount(), 0);
}

void TstMapPage::viewFollowsPageMessages()
{
    GeoView view;
    QSignalSpy screens(&view, &GeoView::screenRequested);
    QSignalSpy clicks(&view, &GeoView::s_markerClicked);
    view.processTextMessage("markerClicked$#m1$#Pump$#16.4$#48.2$#pump.png$#7$#true$#false$#true$#info");
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.first().size(), 6);
    QCOMPARE(clicks.first().at(5).toString(), QStringLiteral("7"));
    QCOMPARE(view.currentMarkerId(), QStringLiteral("m1"));
    // One field too few and one too many: neither may open a screen.
    view.processTextMessage("markerDblClicked$#m2");
    view.processTextMessage("markerDblClicked$#m2$#7$#x");
    QCOMPARE(screens.count(), 0);
    view.processTextMessage("markerDblClicked$#m2$#7");
    view.processTextMessage("markerDblClicked$#m3$#0");
    QCOMPARE(screens.count(), 2);
    // The screen number is the page id plus 3: page 7 gives 10 and page 0 gives 3. For 2147483647
    // below, that sum would not fit into an int.
    QCOMPARE(screens.at(0).first().toInt(), 10);
    QCOMPARE(screens.at(1).first().toInt(), 3);
    QCOMPARE(view.currentMarkerId(), QStringLiteral("m3"));
    // Page ids whose screen number no page can have open nothing.
    view.processTextMessage("markerDblClicked$#m4$#2147483647");
    view.processTextMessage("markerDblClicked$#m4$#-2147483648");
    QCOMPARE(screens.count(), 2);

    view.processTextMessage(QStringLiteral("getGeoDataFromGis$#") + TwoMarkers);
    QCOMPARE(view.markers().size(), 2);
    QCOMPARE(view.markers().first().title, QStringLiteral("Pump"));
    QVERIFY(view.markers().first().showAlarms);
    // Valid JSON that is not an object empties the marker list instead of leaving the previous
    // markers in place.
    view.processTextMessage(QStringLiteral("getGeoDataFromGis$#[1,2]"));
    QVERIFY(view.markers().isEmpty());
}

void TstMapPage::viewWritesAndRemovesItsPage()
{
    QString pagePath;
    {
        GeoView view;
        QSignalSpy scripts(&view, &GeoView::scriptRun);
        view.setMapCenterPos("48.2,16.4");
        view.loadHtml();
        pagePath = view.generatedPagePath();
        QVERIFY(QFileInfo(pagePath).fileName().startsWith("map_"));
        // Declared after the view, so it is closed before the view's destructor removes the file;
        // some systems do not delete a file that is open.
        QFile page(pagePath);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        QVERIFY(text.contains(QStringLiteral("port: %1,").arg(view.bridge()->port())));
        QVERIFY(text.contains(view.bridge()->token()));
        QVERIFY(text.contains("centerLat: 48.2,"));
        QVERIFY(QFile::exists(view.webFolder() + "label.js"));
        QVERIFY(QFile::exists(view.webFolder() + "map-marker.png"));

        // GeoJSON given while the page loads waits for it.
        view.loadGeoData(TwoMarkers);
        QCOMPARE(scripts.count(), 0);
        view.onPageLoaded();
        QCOMPARE(scripts.count(), 1);
        QVERIFY(scripts.first().first().toString().startsWith("loadMapData({"));
        // Text that is no JSON runs no script, even though the page is now loaded.
        view.loadGeoData("not json");
        QCOMPARE(scripts.count(), 1);
    }
    // The generated page lives only as long as its view, which is why the path is copied to the
    // outer scope.
    QVERIFY(!QFile::exists(pagePath));
}

void TstMapPage::markerStates()
{
    GeoView view;
    // With the timer stopped, only the explicit checkMarkerStates() calls below produce scripts,
    // so they can be counted.
    view.markerTimer()->stop();
    int alarm = 0;
    // Reads the alarm variable by reference: assigning to it later changes what the next check
    // sees for page 7.
    view.setPageAlarmLookup([&alarm](int pageId) { return pageId == 7 ? alarm : -1; });
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    QVERIFY(icon.save(view.webFolder() + "pump.png"));
    // A copy that is already there would make the later exists() check pass without one being
    // created.
    QFile::remove(view.webFolder() + "pump_warned.png");
    view.getGeoDataFromGis(TwoMarkers);
    QSignalSpy scripts(&view, &GeoView::scriptRun);

    setTagDouble(5, 2.21);
    view.checkMarkerStates();
    QCOMPARE(scripts.count(), 1); // live text only; no alarm, icon unchanged
    QCOMPARE(scripts.at(0).first().toString(),
             QStringLiteral("updateMarkerInfoDynamicContent('m1','Level 2.2 m')"));
    view.checkMarkerStates();
    QCOMPARE(scripts.count(), 1); // unchanged value: no script

    alarm = 1;
    view.checkMarkerStates();
    // Just one more script: m1's text has not changed, and m2 gets none although its page has the
    // same alarm.
    QCOMPARE(scripts.count(), 2);
    QCOMPARE(scripts.at(1).first().toString(), QStringLiteral("updateMarkerIcon('m1','pump_warned.png')"));
    QVERIFY(QFile::exists(view.webFolder() + "pump_warned.png"));
    // The marker with a path for its icon is never given a warned copy.
    QVERIFY(!QFile::exists(QDir(view.webFolder()).filePath("../secret_warned.png")));

    // The page now reports m1 with its warned icon, as it would after the icon script. Once the
    // alarm is gone, the plain name has to be derived from the warned one.
    view.processTextMessage(QStringLiteral("getGeoDataFromGis$#") +
                            QString(TwoMarkers).replace("pump.png", "pump_warned.png"));
    alarm = 0;
    scripts.clear();
    view.checkMarkerStates();
    QCOMPARE(scripts.last().first().toString(), QStringLiteral("updateMarkerIcon('m1','pump.png')"));
}

void TstMapPage::warnedNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("warned");
    QTest::newRow("plain") << "/w/pump.png"
                           << "/w/pump_warned.png";
    QTest::newRow("already warned") << "/w/pump_warned.png"
                                    << "/w/pump_warned.png";
    // The name is cut at its first dot, so the middle part is lost: a.b.png becomes a_warned.png.
    QTest::newRow("two dots") << "/w/a.b.png"
                              << "/w/a_warned.png";
}

void TstMapPage::warnedNames()
{
    QFETCH(QString, path);
    QFETCH(QString, warned);
    QCOMPARE(GeoView::imageNameWithWarn(path), warned);
    // The way back starts from the warned name, so a_warned.png gives a.png and not the a.b.png it
    // was made from.
    QCOMPARE(GeoView::imageNameWithoutWarn(QFileInfo(warned).fileName()),
             QFileInfo(warned).fileName().remove("_warned"));
}

QTEST_MAIN(TstMapPage)
#include "tst_mappage.moc"
