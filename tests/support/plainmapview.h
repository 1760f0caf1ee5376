#pragma once

#include "pages/mappageview.h"

// A map page's view without the browser engine: map pages are opened, shown
// and left as the client does it, with nothing drawn.
class PlainMapView : public MapPageView
{
public:
    using MapPageView::MapPageView;
    void setViewHidden(bool) override {}
    void setMapCenterPos(const QString &) override {}
    void loadHtml() override {}
    void loadGeoData(const QString &) override {}
};
