#pragma once

#include <QString>

// What the client writes into the map page template.
struct MapPageValues
{
    QString apiKey;
    int port = 0;
    QString token;   // proves to the bridge that a connection comes from this page
    QString webDir;  // the page's folder as a file URL, ending with "/"
    QString mapHtml; // the page's own file name
    QString center;  // latitude, longitude and zoom joined by ","
    QString goPageText;
    QString unavailableText; // shown in the page when the map cannot be drawn
};

// Fills the placeholders ("$$API_KEY", "$$PORT", ...) of the map page
// template in one pass: texts become escaped script string literals and the
// centre becomes checked numbers, so no value can change the page's script.
class MapPageTemplate
{
public:
    static QString fill(const QString &templateText, const MapPageValues &values);
    // Latitude, longitude and zoom of a centre text; 51.5, 0 and 10 where a
    // part is missing or is no finite number.
    static void centerParts(const QString &center, double &latitude, double &longitude, double &zoom);
    // The page's file name for a time in milliseconds since 1970.
    static QString pageFileName(qint64 msecs);
};
