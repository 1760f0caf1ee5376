#include "pagecheck.h"

#include "QorvexApi/user/tagvaluecodec.h"
#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "charts/table/tableitem.h"
#include "core/tagvaluetable.h"
#include "pages/texts/tagtext.h"
#include "pages/texts/textitem.h"

#include <QGraphicsScene>
#include <QRegularExpression>
#include <QTableWidget>

#include <cstring>
#include <limits>

#include "qcustomplot.h"

namespace PageCheck {

namespace {

// A probe of the text when it reads tags and nothing that changes by itself.
bool probeOf(QGraphicsObject *item, const QString &text, int row, int column, TextProbe *probe)
{
    if (TagText::changesByItself(text))
        return false;
    *probe = TextProbe{item, text, {}, row, column};
    for (int id : TagText::tagIdsOf(text)) {
        if (TagValueTable::isTagId(static_cast<unsigned long>(id)) && !probe->tagIds.contains(id))
            probe->tagIds << id;
    }
    return !probe->tagIds.isEmpty();
}

} // namespace

QList<TextProbe> textProbes(QGraphicsScene *scene)
{
    QList<TextProbe> probes;
    if (!scene)
        return probes;
    for (QGraphicsItem *graphics : scene->items()) {
        if (!graphics->isVisible())
            continue;
        TextProbe probe;
        if (graphics->type() == TextItem::Type) {
            auto *item = static_cast<TextItem *>(graphics);
            if (probeOf(item, item->templateText(), -1, -1, &probe))
                probes << probe;
        } else if (graphics->type() == TableItem::Type) {
            auto *table = static_cast<TableItem *>(graphics);
            QTableWidget *grid = table->tableWidget();
            for (int row = 0; grid && row < grid->rowCount(); ++row) {
                for (int column = 0; column < grid->columnCount(); ++column) {
                    const QTableWidgetItem *cell = grid->item(row, column);
                    const QString text = cell ? cell->data(Qt::EditRole).toString() : QString();
                    if (!text.startsWith(QLatin1Char('=')) && !text.startsWith(QLatin1String("/=")) &&
                        probeOf(table, text, row, column, &probe))
                        probes << probe;
                }
            }
        }
    }
    return probes;
}

QString shownText(const TextProbe &probe)
{
    if (probe.row < 0) {
        auto *text = qobject_cast<TextItem *>(probe.item);
        return text ? text->noteText() : QString();
    }
    auto *table = qobject_cast<TableItem *>(probe.item);
    const QTableWidgetItem *cell =
        table && table->tableWidget() ? table->tableWidget()->item(probe.row, probe.column) : nullptr;
    return cell ? cell->data(Qt::DisplayRole).toString() : QString();
}

bool parseTagValues(const QString &line, QString *user, QHash<int, ServerTag> *tags)
{
    static const QRegularExpression answer(QStringLiteral("tag values for (\\S+): (.*)$"));
    const QRegularExpressionMatch m = answer.match(line.trimmed());
    if (!m.hasMatch())
        return false;
    *user = m.captured(1);
    tags->clear();
    for (const QString &entry : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(QLatin1Char(':'));
        ServerTag tag;
        if (f.size() == 2 && f.at(1) == QLatin1String("none")) {
            // Left out of every answer: the tag never gets a value.
            tag.state.tagId = f.at(0).toUInt();
            tag.state.status = TagValueTable::NoValueStatus;
            tag.steadyMs = std::numeric_limits<qint64>::max();
            tags->insert(int(tag.state.tagId), tag);
            continue;
        }
        if (f.size() != 5)
            continue;
        tag.state.tagId = f.at(0).toUInt();
        tag.state.status = f.at(1).toInt();
        tag.state.typeCode = static_cast<quint32>(f.at(2).toInt());
        const int type = f.at(2).toInt();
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

bool expectedText(const TextProbe &probe, const QHash<int, ServerTag> &tags, qint64 steadyMs, QString *text)
{
    for (int id : probe.tagIds) {
        const auto it = tags.constFind(id);
        if (it == tags.constEnd() || it->steadyMs < steadyMs)
            return false;
    }
    *text = TagText::expand(probe.templateText, [&tags](int id) {
        const auto it = tags.constFind(id);
        return it == tags.constEnd() ? QString() : TagText::stateText(it->state);
    });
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
        if (!plot || !chart->trendPlotted() || !plot->getFollowLastVal())
            continue;
        const QCPRange window = plot->plot()->xAxis->range();
        for (QCPGraph *graph : chart->plottedGraphs()) {
            if (!graph || graph->dataCount() == 0)
                continue;
            const double newest = (graph->data()->constEnd() - 1)->key;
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
