#pragma once

#include "pages/mappageview.h"
#include "pages/texts/weblinkview.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>

class MapBridge;
class QLabel;
class QQuickItem;
class QQuickWidget;
class QVBoxLayout;

// One marker as the map page last reported it.
struct MarkerData
{
    QString id;
    QString title;
    QString icon; // file name in the web folder
    QString link; // page id, as text
    QString infoContent;
    QString sentInfoContent; // the live text last sent to the page
    bool showAlarms = false;
};

// A map page: a generated web page with the project's stations as markers,
// their live texts and alarm icons, talking to the client over a local
// WebSocket bridge and through scripts run in the page.
class GeoView : public MapPageView
{
    Q_OBJECT
public:
    enum MarkerProperty
    {
        MarkerTitle = 1,
        MarkerPosition = 2,
        MarkerIcon = 3,
        MarkerLink = 4,
        MarkerInfoContent = 8,
    };
    static constexpr int MarkerIntervalMs = 1000;
    // Page lookup for markers: -1 no such page, 0 page without alarm, 1 in alarm.
    using PageAlarmLookup = std::function<int(int pageId)>;

    explicit GeoView(QWidget *parent = nullptr);
    ~GeoView() override;

    void setViewHidden(bool hidden) override;
    void setMapCenterPos(const QString &center) override { m_center = center; }
    void loadHtml() override;
    void loadGeoData(const QString &geoJson) override;
    QString getGeoData() const { return m_geoData; }

    // The web view: the QML host page ":/web/weblink.qml" in a quick widget.
    void createQuickView();
    void removeQuickView();
    QQuickWidget *quickView() const { return m_view; }
    // Runs a script in the shown page through the host page's proxyFunction.
    void runJavaScript(const QString &script);
    // What the map shows while its web view is being made: on screen at once, the
    // view made on the event loop's next turn after it has been drawn.
    QWidget *startingNotice() const { return m_starting; }

    QString loadFileData(const QString &path) const;
    QString saveFile(const QString &text, const QString &fileName) const;
    QString loadHtmlData() const;
    QString saveMap(const QString &text) const;
    void checkMissingSymbols(const QString &geoJson);
    QString pixmapWithWarn(const QString &path) const;
    static QString imageNameWithWarn(const QString &path);
    static QString imageNameWithoutWarn(const QString &name);
    // An icon name usable as one file of the web folder.
    static bool isPlainFileName(const QString &name);
    static QString getEvaluatedContent(const QString &text);
    static QString getTagValueString(int tagId);
    static QList<MarkerData> markersFromGeoJson(const QString &geoJson);

    void fetchGeoData();
    void setMarkerMode(int mode);
    void updateCurrentMarker(MarkerProperty property, const QVariant &value);

    void setPageAlarmLookup(const PageAlarmLookup &lookup) { m_pageLookup = lookup; }
    const QList<MarkerData> &markers() const { return m_markers; }
    QString currentMarkerId() const { return m_currentMarkerId; }
    QString webFolder() const { return m_webFolder; }
    QString generatedPagePath() const { return m_pagePath; }
    bool isPageLoading() const { return m_loading; }
    MapBridge *bridge() const { return m_bridge; }
    QTimer *markerTimer() { return &m_markerTimer; }

    Q_INVOKABLE void getGeoDataFromGis(const QString &data);
    Q_INVOKABLE void debugout(const QString &dbg);
    Q_INVOKABLE void markerClicked(const QString &id, const QString &title, const QString &langitude,
                                   const QString &latitude, const QString &icon, const QString &link);
    Q_INVOKABLE void markerDblClicked(const QString &id, const QString &pid);

signals:
    void closed();
    void s_markerClicked(const QString &id, const QString &title, const QString &langitude,
                         const QString &latitude, const QString &icon, const QString &link);
    // Every script given to the page (also while no web view exists).
    void scriptRun(const QString &script);

public slots:
    void onPageLoaded();
    void processTextMessage(const QString &message);
    void onFileReady(qint64 transactionNo);
    void checkMarkerStates();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void deleteGeneratedPage();
    void showStarting();
    void hideStarting();
    // Makes the web view asked for by the last showing, unless the map was left since.
    void makeWantedView();
    // In place of the web view, with why it is not there.
    void showUnavailable(const QString &why);

    MapBridge *m_bridge;
    QVBoxLayout *m_layout;
    WebLinkView *m_view = nullptr;
    QLabel *m_unavailable = nullptr; // shown when the web view cannot be made
    QWidget *m_starting = nullptr;   // shown until the web view is made
    bool m_viewWanted = false;       // shown, the web view not made yet
    bool m_loading = false;
    QString m_pendingGeoData;
    QString m_geoData;
    QString m_currentMarkerId;
    QString m_center;
    QString m_webFolder;
    QString m_pagePath;
    QList<qint64> m_iconRequests;
    bool m_fileReadyConnected = false;
    QList<MarkerData> m_markers;
    QTimer m_markerTimer;
    PageAlarmLookup m_pageLookup;
};
