#pragma once

#include <QString>
#include <QWidget>

// What the page store needs of a map page's view. The view itself (GeoView) lives
// in the chart library above the pages, which registers a creator of it
// (registerMapPageView() in pageitemfactory.h).
class MapPageView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void setViewHidden(bool hidden) = 0;
    virtual void setMapCenterPos(const QString &center) = 0;
    virtual void loadHtml() = 0;
    virtual void loadGeoData(const QString &geoJson) = 0;

signals:
    // Screen number (page id + 3) the operator asked to open.
    void screenRequested(int screen);
};
