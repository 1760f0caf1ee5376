/*
 * Turns the map page template into a finished page by putting script-ready values in place of the
 * known $$ names. The centre text is parsed first, then the table of replacements is built, and
 * last the template is copied piece by piece around the matches.
 */
#include "mappagetemplate.h"

#include "mapscript.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

double partOr(const QStringList &parts, int index, int needed, double fallback)
{
    // The count asked for can exceed index + 1: latitude needs two parts, so "48.1" alone gives
    // 51.5 and is not paired with a default longitude.
    if (parts.size() < needed)
        return fallback;
    bool ok = false;
    const double value = parts.at(index).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

QString number(double value)
{
    // The shortest text that reads back as the same double, with a decimal point whatever the
    // locale.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

void MapPageTemplate::centerParts(const QString &center, double &latitude, double &longitude, double &zoom)
{
    const QStringList parts = center.split(QLatin1Char(','));
    latitude = partOr(parts, 0, 2, 51.5);
    longitude = partOr(parts, 1, 2, 0);
    zoom = partOr(parts, 2, 3, 10);
}

QString MapPageTemplate::pageFileName(qint64 msecs)
{
    return QStringLiteral("map_%1.html").arg(msecs);
}

QString MapPageTemplate::fill(const QString &templateText, const MapPageValues &values)
{
    double latitude = 0;
    double longitude = 0;
    double zoom = 0;
    centerParts(values.center, latitude, longitude, zoom);
    const QHash<QString, QString> replacements = {
        {QStringLiteral("API_KEY"), MapScript::stringLiteral(values.apiKey)},
        {QStringLiteral("PORT"), QString::number(values.port)},
        {QStringLiteral("TOKEN"), MapScript::stringLiteral(values.token)},
        {QStringLiteral("WEB_DIR"), MapScript::stringLiteral(values.webDir)},
        {QStringLiteral("MAP_HTML"), MapScript::stringLiteral(values.mapHtml)},
        {QStringLiteral("CenterLan"), number(latitude)},
        {QStringLiteral("CenterLat"), number(longitude)},
        {QStringLiteral("CenterZoom"), number(zoom)},
        {QStringLiteral("TXT_GoPage"), MapScript::stringLiteral(values.goPageText)},
        {QStringLiteral("TXT_MapUnavailable"), MapScript::stringLiteral(values.unavailableText)},
    };
    // One pass over the template: a value that holds a placeholder stays as it is.
    static const QRegularExpression placeholder(QStringLiteral("\\$\\$([A-Za-z_]+)"));
    QString out;
    int last = 0;
    auto it = placeholder.globalMatch(templateText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const auto found = replacements.constFind(m.captured(1));
        // An unknown name leaves last where it was, so its text is copied with the next piece. The
        // pattern takes the longest name: "$$PORTS" is looked up as PORTS and stays as it is.
        if (found == replacements.constEnd())
            continue;
        out += templateText.midRef(last, m.capturedStart() - last);
        out += *found;
        last = m.capturedEnd();
    }
    out += templateText.midRef(last);
    return out;
}
