#include "pagecheck.h"

#include "QorvexApi/user/tagvaluecodec.h"
#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "core/tagvaluetable.h"
#include "pages/texts/tagtext.h"
#include "pages/texts/textitem.h"

#include <QGraphicsScene>
#include <QRegularExpression>

#include <cstring>
#include <limits>

#include "qcustomplot.h"

namespace PageCheck {

QList<TextProbe> textProbes(QGraphicsScene *scene)
{
    QList<TextProbe> probes;
    if (!scene)
        return probes;
    for (QGraphicsItem *graphics : scene->items()) {
        if (graphics->type() != TextItem::Type || !graphics->isVisible())
            continue;
        auto *item = static_cast<TextItem *>(graphics);
        const QString text = item->templateText();
        if (TagText::drawsRandomNumbers(text))
            continue;
        TextProbe probe{item, text, {}};
        for (int id : TagText::tagIdsOf(text)) {
            if (TagValueTable::isTagId(static_cast<unsigned long>(id)) && !probe.tagIds.contains(id))
                probe.tagIds << id;
        }
        if (!probe.tagIds.isEmpty())
            probes << probe;
    }
    return probes;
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
