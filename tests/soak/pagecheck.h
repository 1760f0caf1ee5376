#pragma once

#include "QorvexApi/user/petiketitem.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QGraphicsItem;
class QGraphicsScene;

// What the shown page says, against what the server says: the texts of its
// text items and table cells expanded with the server's current values, its
// process objects' labels and pictures, its gauges' values, and its live
// charts' newest points inside their time windows.
namespace PageCheck {

// Something the shown page shows from tags.
struct Probe
{
    enum Kind
    {
        Text,  // a text item whose text reads tags
        Cell,  // a cell of a table item whose text does (not a formula: that is the calculator's)
        Label, // a process object's label, from its label tag (an object without macro)
        Image, // a process object's picture, chosen by its image tag (an object without macro)
        Gauge  // a gauge's value
    };
    Kind kind = Text;
    QPointer<QObject> item;            // the item, as long as it lives
    QGraphicsItem *graphics = nullptr; // the same item, valid while `item` is
    QString templateText;              // a text's or cell's; a label's format
    QList<int> tagIds;                 // those with a slot (0..63999)
    int row = -1;                      // the cell's place in a table item
    int column = -1;
    int images = 0; // the object's pictures
};

// The visible items of the scene that show tags: texts and cells that draw no
// random numbers, labels, pictures and gauges.
QList<Probe> probes(QGraphicsScene *scene);
// What the probe's item shows now: a text, a label, a picture's index or a gauge's number.
QString shownText(const Probe &probe);
QString kindName(Probe::Kind kind);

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

// What the probe's item must show with the server's values, when each tag it
// reads has held its value at least steadyMs (else false: the page may still
// be catching up, or the server gives no number to show).
bool expectedText(const Probe &probe, const QHash<int, ServerTag> &tags, qint64 steadyMs, QString *text);

// Live charts of the scene that follow their newest values, plotted and
// with a graph whose newest point lies outside the time window shown (by
// more than slackSeconds): one line each.
QStringList chartsOffTheirWindow(QGraphicsScene *scene, double slackSeconds);

} // namespace PageCheck
