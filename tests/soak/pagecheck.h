#pragma once

#include "QorvexApi/user/petiketitem.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QGraphicsObject;
class QGraphicsScene;

// What the shown page says, against what the server says: the texts of its
// text items expanded with the server's current values, and its live charts'
// newest points inside their time windows.
namespace PageCheck {

// A text item of the shown page whose text reads tags, or a cell of a
// table item whose text does (not a formula: that is the calculator's).
struct TextProbe
{
    QPointer<QGraphicsObject> item; // the text item, or the table item
    QString templateText;
    QList<int> tagIds; // those with a slot (0..63999)
    int row = -1;      // the cell's place in a table item
    int column = -1;
};

// The visible text items and table cells of the scene whose texts read tags
// and draw no random numbers.
QList<TextProbe> textProbes(QGraphicsScene *scene);
// What the probe's item or cell shows now.
QString shownText(const TextProbe &probe);

// A tag as the server answers it now, and how long its value has held.
struct ServerTag
{
    pEtiketItem_t state;
    qint64 steadyMs = 0;
};

// Reads the simulator's "tag values for USER: id:status:type:value:steadyMs ..."
// answer; false for any other line. A tag the server leaves out of its
// answers ("id:none") has no value yet, for ever.
bool parseTagValues(const QString &line, QString *user, QHash<int, ServerTag> *tags);

// The text the probe's item must show with the server's values, when each tag
// it reads has held its value at least steadyMs (else false: the page may
// still be catching up).
bool expectedText(const TextProbe &probe, const QHash<int, ServerTag> &tags, qint64 steadyMs, QString *text);

// Live charts of the scene that follow their newest values, plotted and
// with a graph whose newest point lies outside the time window shown (by
// more than slackSeconds): one line each.
QStringList chartsOffTheirWindow(QGraphicsScene *scene, double slackSeconds);

} // namespace PageCheck
