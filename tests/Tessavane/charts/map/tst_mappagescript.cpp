// The map page's own script, run once in a headless web engine: the page is
// generated from the template by the map view, the mapping library is a stub,
// and what the page shows and sends over the bridge is checked.
#include "charts/map/geoview.h"
#include "charts/map/mapbridge.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"

#include "QorvexApi/user/petiketitem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInterceptor>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>

namespace {

// A file of this test's folder.
QString testFile(const char *name)
{
    QFile file(QStringLiteral(TV_SOURCE_DIR "/tests/Tessavane/charts/map/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Refuses every request that leaves this computer (the page must not need one).
class OfflineInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            ++refused;
            info.block(true);
        }
    }
    std::atomic<int> refused{0};
};

void setTagDouble(quint32 id, double value)
{
    pEtiketItem_t item;
    item.tagId = id;
    item.typeCode = 7;
    item.status = 0;
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    bits = qToBigEndian(bits);
    std::memcpy(item.rawValue, &bits, 8);
    Comm::instance()->on_comm_etiket_recv(item);
}

// Runs a script in the page and waits for its result.
QVariant evaluate(QWebEnginePage &page, const QString &script)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 10000)
        QTest::qWait(10);
    return result;
}

// Waits for a condition while keeping the page busy: a page without a view
// counts as hidden, and the engine then holds back its timers and sockets.
bool waitFor(QWebEnginePage &page, const std::function<bool()> &condition, int timeoutMs = TestWait::Ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        evaluate(page, QStringLiteral("0"));
        QTest::qWait(20);
    }
    return condition();
}

} // namespace

class TstMapPageScript : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageDrawsMarkersAndTalksToTheClient();
    void offlinePageSaysSo();

private:
    QTemporaryDir m_dir;
    OfflineInterceptor m_interceptor;
};

void TstMapPageScript::initTestCase()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/config"));
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8() + "/data");
    ProjectSettings::useCredentialStore(new MemoryCredentialStore);
    CoreApp::instance()->setStepInterval(3600 * 1000);
    Comm::instance();
    CoreApp::instance()->initPaths(QStringLiteral("mapscripttest"));
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&m_interceptor);
}

void TstMapPageScript::pageDrawsMarkersAndTalksToTheClient()
{
    GeoView view;
    view.markerTimer()->stop();
    view.setPageAlarmLookup([](int) { return 0; });
    view.setMapCenterPos(QStringLiteral("48.2,16.4,9"));
    view.loadHtml();
    QVERIFY(QFile::exists(view.webFolder() + "jquery.min.js"));

    QWebEnginePage page;
    QWebEngineScript stub;
    stub.setSourceCode(testFile("mapstub.js"));
    stub.setInjectionPoint(QWebEngineScript::DocumentCreation);
    stub.setWorldId(QWebEngineScript::MainWorld);
    page.scripts().insert(stub);
    connect(&view, &GeoView::scriptRun, &page,
            [&page](const QString &script) { page.runJavaScript(script); });
    QSignalSpy messages(view.bridge(), &MapBridge::textMessageReceived);
    QSignalSpy screens(&view, &GeoView::screenRequested);
    QSignalSpy clicks(&view, &GeoView::s_markerClicked);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);

    // The data given while the page loads waits for it, then for the map.
    view.loadGeoData(testFile("markers.json"));
    page.load(QUrl::fromLocalFile(view.generatedPagePath()));
    QVERIFY(loaded.wait(TestWait::Ms));
    QVERIFY(loaded.first().first().toBool());
    view.onPageLoaded(); // as the host page reports it
    waitFor(page, [&view] { return view.markers().size() == 2; });
    QCOMPARE(view.markers().size(), 2);
    QVERIFY(messages.contains(QList<QVariant>{QStringLiteral("connectionOk$#CONNECTED")}));

    // The page reports both markers and keeps the polygon after them.
    const QJsonArray features =
        QJsonDocument::fromJson(view.getGeoData().toUtf8()).object().value("features").toArray();
    QCOMPARE(features.size(), 3);
    QCOMPARE(features.at(2).toObject().value("geometry").toObject().value("type").toString(),
             QStringLiteral("Polygon"));
    QCOMPARE(evaluate(page, "map.options.center.lat + ',' + map.options.center.lng + ',' + map.options.zoom")
                 .toString(),
             QStringLiteral("48.2,16.4,9"));
    QCOMPARE(
        evaluate(page, "markers.map(function (m) { return m.label.span_.textContent; }).sort().join('|')")
            .toString(),
        QStringLiteral("Pump|Tank"));
    QCOMPARE(evaluate(page, "legendBox.querySelectorAll('input').length").toInt(), 2);
    QCOMPARE(evaluate(page, "map.data.features.length").toInt(), 1);

    // Designer markup passes, anything else is reduced to its text.
    const QString pump = QStringLiteral("findMarker('m1')");
    QCOMPARE(
        evaluate(page, pump + ".window.content.children[1].innerHTML").toString(),
        QStringLiteral("<b>Level</b> ${5,%.1f} m<br><i>ok</i>bad<a class=\"info-link\">Trends</a><u>u</u>"
                       "<br>next"));

    // Live text: the client fills in the tag value.
    setTagDouble(5, 3.5);
    view.checkMarkerStates();
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, pump + ".window.content.children[1].textContent").toString(),
                              QStringLiteral("Level 3.5 mokbadTrendsunext"), TestWait::Ms);

    // A link in the window opens its page; the marker's click reports it.
    evaluate(page, pump + ".window.content.querySelector('a.info-link').click()");
    QVERIFY(waitFor(page, [&screens] { return screens.size() == 1; }));
    QCOMPARE(screens.first().first().toInt(), 12);
    evaluate(page, "google.maps.event.trigger(" + pump + ".marker, 'click')");
    QVERIFY(waitFor(page, [&clicks] { return clicks.size() == 1; }));
    QCOMPARE(clicks.first().at(0).toString(), QStringLiteral("m1"));
    QCOMPARE(clicks.first().at(5).toString(), QStringLiteral("7"));

    // The filter box leaves the markers whose title holds the text.
    evaluate(page, "$(filterInput).val('pu').trigger('keyup')");
    QCOMPARE(evaluate(page, "markers.filter(function (m) { return m.marker.visible; }).length").toInt(), 1);

    // Nothing of the markup ran, and the page asked for nothing outside.
    QTest::qWait(100);
    for (const QList<QVariant> &message : qAsConst(messages))
        QVERIFY(message.first().toString() != QLatin1String("debugout$#xss"));
    QCOMPARE(m_interceptor.refused.load(), 0);
}

void TstMapPageScript::offlinePageSaysSo()
{
    GeoView view;
    view.markerTimer()->stop();
    view.loadHtml();
    QWebEnginePage page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl::fromLocalFile(view.generatedPagePath()));
    QVERIFY(loaded.wait(TestWait::Ms));
    QVERIFY(waitFor(page, [&page] {
        return evaluate(page, "getComputedStyle(document.getElementById('map-unavailable')).display")
                   .toString() == QLatin1String("block");
    }));
    QCOMPARE(evaluate(page, "document.getElementById('map-unavailable').textContent").toString(),
             QStringLiteral("The map cannot be shown: the map service could not be reached."));
    QVERIFY(m_interceptor.refused.load() > 0);
}

int main(int argc, char *argv[])
{
    // The web engine shares its contexts and, as root, runs without its sandbox.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QApplication app(argc, argv);
    TstMapPageScript test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mappagescript.moc"
