/*
 * Works out what a page's items should show from the server's tag values, and reads back what they
 * do show. probes() lists the visible texts, table cells, process objects and gauges that depend
 * on tags, and parseTagValues() turns a server's answer line into tag states. For one probe,
 * expectedText() gives the text those states call for and shownText() the text on the page, both
 * written the same way so that they compare as strings. chartsOffTheirWindow() stands apart and
 * looks at live charts only.
 */
#include "pagecheck.h"

#include "QorvexApi/user/tagvaluecodec.h"
#include "charts/items/qmeter.h"
#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "charts/table/tableitem.h"
#include "core/comm.h"
#include "core/tagvaluetable.h"
#include "pages/items/scadaobject.h"
#include "pages/texts/tagtext.h"
#include "pages/texts/textitem.h"

#include <QGraphicsScene>
#include <QRegularExpression>
#include <QTableWidget>

#include <cmath>
#include <cstring>
#include <limits>

#include "qcustomplot.h"

namespace PageCheck {

namespace {

// A probe of the text when it reads tags and nothing that changes by itself.
bool probeOf(Probe::Kind kind, QGraphicsObject *item, const QString &text, int row, int column, Probe *probe)
{
    if (TagText::changesByItself(text))
        return false;
    *probe = Probe{kind, item, item, text, {}, row, column};
    // probes() passes the same variable for each cell of a table, so the probe was overwritten
    // whole above and starts with no ids. An id named twice in the text is kept once.
    for (int id : TagText::tagIdsOf(text)) {
        if (TagValueTable::isTagId(static_cast<unsigned long>(id)) && !probe->tagIds.contains(id))
            probe->tagIds << id;
    }
    return !probe->tagIds.isEmpty();
}

bool isTag(qint64 id)
{
    // The sign is tested before the cast, which would turn a negative id into a huge positive one.
    return id >= 0 && TagValueTable::isTagId(static_cast<unsigned long>(id));
}

// A process object's label and picture follow its tags as they are when no
// macro reworks them and its component is there.
void objectProbes(ScadaObject *object, QList<Probe> *probes)
{
    const ScadaObjectLoadData_t *data = object->bLoadData();
    // data is tested for null before its macro text is read, and the lines below rely on that.
    if (object->subtype() != SCADA_ITEM_OBJECT || !data || !data->MacroText.trimmed().isEmpty() ||
        !object->objectAddSuccesful())
        return;
    // Label and picture are judged separately, so one object gives two probes, one or none.
    const qint64 label = object->tagSlot(ScadaObject::SlotLabel);
    if (isTag(label) && !data->labelText.isEmpty())
        probes->append(Probe{Probe::Label, object, object, data->labelText, {int(label)}});
    const qint64 image = object->tagSlot(ScadaObject::SlotImage);
    if (isTag(image) && !data->images.isEmpty())
        probes->append(
            Probe{Probe::Image, object, object, QString(), {int(image)}, -1, -1, int(data->images.size())});
}

// The number the client makes of a tag's state, where it shows one.
double numberOf(const pEtiketItem_t &state, int id)
{
    return Comm::instance()->tagTable().numberOf(QVariant(TagText::stateText(state)),
                                                 static_cast<unsigned long>(id));
}

QString numberText(double value)
{
    // Expected and shown gauge values both pass through here. Twelve digits hide differences in a
    // double's last bits, and a NaN, which never equals itself, gets a text that does.
    return std::isnan(value) ? QStringLiteral("no number") : QString::number(value, 'g', 12);
}

} // namespace

QString kindName(Probe::Kind kind)
{
    // Indexed by the enum's value, so the order must follow Probe::Kind.
    static const char *const names[] = {"text", "table cell", "process object's label",
                                        "process object's picture", "gauge"};
    return QLatin1String(names[kind]);
}

QList<Probe> probes(QGraphicsScene *scene)
{
    QList<Probe> probes;
    if (!scene)
        return probes;
    for (QGraphicsItem *graphics : scene->items()) {
        if (!graphics->isVisible())
            continue;
        Probe probe;
        if (graphics->type() == TextItem::Type) {
            auto *item = static_cast<TextItem *>(graphics);
            if (probeOf(Probe::Text, item, item->templateText(), -1, -1, &probe))
                probes << probe;
        } else if (graphics->type() == TableItem::Type) {
            auto *table = static_cast<TableItem *>(graphics);
            QTableWidget *grid = table->tableWidget();
            for (int row = 0; grid && row < grid->rowCount(); ++row) {
                for (int column = 0; column < grid->columnCount(); ++column) {
                    const QTableWidgetItem *cell = grid->item(row, column);
                    // The edit role gives the cell's template, while shownText() reads the display
                    // role for what became of it. Cells starting with = or /= get no probe.
                    const QString text = cell ? cell->data(Qt::EditRole).toString() : QString();
                    if (!text.startsWith(QLatin1Char('=')) && !text.startsWith(QLatin1String("/=")) &&
                        probeOf(Probe::Cell, table, text, row, column, &probe))
                        probes << probe;
                }
            }
        } else if (graphics->type() == QMeter::Type) {
            auto *gauge = dynamic_cast<QMeter *>(graphics);
            if (gauge && gauge->itemData() && isTag(gauge->itemData()->TagId))
                probes << Probe{Probe::Gauge, gauge, gauge, QString(), {gauge->itemData()->TagId}};
        } else if (auto *object = dynamic_cast<ScadaObject *>(graphics)) {
            objectProbes(object, &probes);
        }
    }
    return probes;
}

QString shownText(const Probe &probe)
{
    // An item that is null or of another class gives an empty text.
    switch (probe.kind) {
    case Probe::Text: {
        auto *text = qobject_cast<TextItem *>(probe.item);
        return text ? text->noteText() : QString();
    }
    case Probe::Cell: {
        auto *table = qobject_cast<TableItem *>(probe.item);
        const QTableWidgetItem *cell =
            table && table->tableWidget() ? table->tableWidget()->item(probe.row, probe.column) : nullptr;
        return cell ? cell->data(Qt::DisplayRole).toString() : QString();
    }
    case Probe::Label:
    case Probe::Image: {
        auto *object = qobject_cast<ScadaObject *>(probe.item);
        if (!object)
            return QString();
        // A picture is told by its index, written as a number just as expectedText() writes it.
        return probe.kind == Probe::Label ? object->labelText() : QString::number(object->getImageIndex());
    }
    case Probe::Gauge: {
        auto *gauge = qobject_cast<QMeter *>(probe.item);
        return gauge ? numberText(gauge->targetValue()) : QString();
    }
    }
    return QString();
}

bool parseTagValues(const QString &line, QString *user, QHash<int, ServerTag> *tags)
{
    // The pattern is not tied to the start of the line, so other words may come before it.
    static const QRegularExpression answer(QStringLiteral("tag values for (\\S+): (.*)$"));
    const QRegularExpressionMatch m = answer.match(line.trimmed());
    if (!m.hasMatch())
        return false;
    *user = m.captured(1);
    // Cleared only after a match, so a line that is no answer leaves the caller's user and tags as
    // they were.
    tags->clear();
    for (const QString &entry : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(QLatin1Char(':'));
        ServerTag tag;
        if (f.size() == 2 && f.at(1) == QLatin1String("none")) {
            // Left out of every answer: the tag never gets a value.
            tag.state.tagId = f.at(0).toUInt();
            tag.state.status = TagValueTable::NoValueStatus;
            // The longest possible time passes any steadiness limit in expectedText(), so a tag
            // without a value does not hold up its probes.
            tag.steadyMs = std::numeric_limits<qint64>::max();
            tags->insert(int(tag.state.tagId), tag);
            continue;
        }
        // A malformed entry is skipped and the line still counts as an answer. Its tag is then
        // missing, so expectedText() declines the probes that need it.
        if (f.size() != 5)
            continue;
        // The fields are id, status, type, value and steady time: 7:0:4:12.5:900 is tag 7 with
        // status 0, type 4 and value 12.5, steady for 900 ms.
        tag.state.tagId = f.at(0).toUInt();
        tag.state.status = f.at(1).toInt();
        tag.state.typeCode = static_cast<quint32>(f.at(2).toInt());
        const int type = f.at(2).toInt();
        // The type is kept signed for this test, as typeCode is unsigned. A negative type leaves
        // the raw value untouched.
        if (type >= 0) {
            const QByteArray raw = TagValueCodec::encodeNumber(f.at(3).toDouble(), type);
            std::memcpy(tag.state.rawValue, raw.constData(),
                        size_t(qMin(raw.size(), int(pEtiketItem_t::RawValueSize))));
        }
        tag.steadyMs = f.at(4).toLongLong();
        tags->insert(int(tag.state.tagId), tag);
    }
    return true;
}

bool expectedText(const Probe &probe, const QHash<int, ServerTag> &tags, qint64 steadyMs, QString *text)
{
    // False means that no judgement is possible, not that something is wrong. One unknown or
    // recently changed tag is enough: with a limit of 1000 ms, a tag steady for 200 ms declines
    // the whole probe.
    for (int id : probe.tagIds) {
        const auto it = tags.constFind(id);
        if (it == tags.constEnd() || it->steadyMs < steadyMs)
            return false;
    }
    if (probe.kind == Probe::Text || probe.kind == Probe::Cell) {
        *text = TagText::expand(probe.templateText, [&tags](int id) {
            // The template may name an id that probeOf() did not accept as a tag, so the lookup
            // can still miss here; it then gives an empty text.
            const auto it = tags.constFind(id);
            return it == tags.constEnd() ? QString() : TagText::stateText(it->state);
        });
        return true;
    }
    // Labels, pictures and gauges show a value the server gives.
    const int id = probe.tagIds.value(0);
    const pEtiketItem_t &state = tags.value(id).state;
    if (!TagValueTable::holdsValue(state))
        return false;
    const double value = numberOf(state, id);
    // Gauges come before the NaN test because shownText() can report "no number" for them too.
    // Labels and pictures have no such text and are declined.
    if (probe.kind == Probe::Gauge) {
        *text = numberText(value);
        return true;
    }
    if (std::isnan(value))
        return false;
    // The template is cut after its conversion to 8-bit text, so the limit counts bytes, not
    // characters.
    if (probe.kind == Probe::Label) {
        *text = ScadaObject::applyLabelFormat(
            probe.templateText.toLocal8Bit().left(ScadaObject::LabelFormatSize - 1), value);
        return true;
    }
    // The picture: the value truncated, within the object's pictures.
    const double index = std::trunc(value);
    *text = QString::number(index < 0 ? 0 : int(qMin<double>(index, probe.images - 1)));
    // With 4 pictures, 2.9 gives 2, -3 gives 0 and 9 gives 3. The upper limit is applied to the
    // double, before the cast, so a huge value cannot overflow the int.
    return true;
}

QStringList chartsOffTheirWindow(QGraphicsScene *scene, double slackSeconds)
{
    QStringList off;
    if (!scene)
        return off;
    for (QGraphicsItem *graphics : scene->items()) {
        if (graphics->type() != RealTimeChartItem::Type || !graphics->isVisible())
            continue;
        auto *chart = static_cast<RealTimeChartItem *>(graphics);
        PlotterWidget *plot = chart->getWidget_plot();
        // Only a plot that follows its last value must have it in view; one that does not may show
        // an older stretch.
        if (!plot || !chart->trendPlotted() || !plot->getFollowLastVal())
            continue;
        const QCPRange window = plot->plot()->xAxis->range();
        for (QCPGraph *graph : chart->plottedGraphs()) {
            if (!graph || graph->dataCount() == 0)
                continue;
            // QCustomPlot keeps a graph's points sorted by key, so the last is the newest. Empty
            // graphs were skipped above because stepping back from the end needs a point.
            const double newest = (graph->data()->constEnd() - 1)->key;
            // With a window of 100..160 s and 2 s of slack, a newest point at 161 passes and one
            // at 163 is reported. Each graph is judged by itself, so one chart can add several
            // lines.
            if (newest >= window.lower - slackSeconds && newest <= window.upper + slackSeconds)
                continue;
            off << QStringLiteral("a live chart's newest point at %1 s lies outside its window %2..%3 s")
                       .arg(newest, 0, 'f', 0)
                       .arg(window.lower, 0, 'f', 0)
                       .arg(window.upper, 0, 'f', 0);
        }
    }
    return off;
}

} // namespace PageCheck
