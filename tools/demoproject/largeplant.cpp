/*
 * Enlarges the demo plant by computing extra channels, tags, alarms and pages from a Size, with no
 * randomness. generatedTagIds() is the root of it: definitions(), simulation(), pages() and their
 * helpers derive a tag's kind from its position in that list, not from its id. Nothing is cached
 * between calls, so the results fit together only when the callers pass the same Size. write()
 * generates nothing itself; it sets up a DemoProjectBuilder and runs it.
 */
#include "largeplant.h"

#include "demodefinitions.h"
#include "demoprojectbuilder.h"

#include "projectfiles/scafiledata.h"
#include "projectfiles/tagdatabase/filedatatree.h"

#include <QSet>

#include <memory>

namespace LargePlant {

// The extern declaration in largeplant.h gives this constant external linkage; without it, a const
// at namespace scope would be visible in this file only.
const char *const ProjectName = "LargePlant";

namespace {

constexpr int MaxTagId = DemoDefinitions::Edge;
constexpr int FirstChannelId = 6; // after the demo's channels

// What a generated tag is, by its place in the generated list.
enum TagKind
{
    // The values serve as array indexes and as remainders of a division by KindCount, so they must
    // run from 0 without gaps, with KindCount last.
    SineDouble = 0,
    RampFloat = 1,
    SineInt = 2,
    SwitchBool = 3,
    KindCount = 4
};

// Kinds repeat in groups of four: index 5 gives 5 % 4 = 1, a RampFloat. unitPage() relies on this
// grouping to find the switch of a group.
TagKind kindOf(int index)
{
    return TagKind(index % KindCount);
}

// Builds a whole demo tree just to read its ids; the tree belongs to the caller, so the unique_ptr
// frees it on return.
QSet<int> demoTagIds()
{
    QSet<int> ids;
    std::unique_ptr<FileDataTree> demo(DemoDefinitions::definitions());
    for (const pEtiketDef_t *t : demo->tags) {
        ids.insert(t->Id);
    }
    return ids;
}

// Deals the tags out to the channels in turn: with 16 channels, index 17 lands on channel 6 + 1 =
// 7.
int channelOf(int index, const Size &size)
{
    return FirstChannelId + index % qMax(1, size.channels);
}

// Area numbers start at 1 and are padded to two digits, so channel 6 is Area01 and channel 15 is
// Area10.
QString areaName(int channel)
{
    return QStringLiteral("Area%1").arg(channel - FirstChannelId + 1, 2, 10, QLatin1Char('0'));
}

} // namespace

// Fills the gaps between the demo's ids from 0 upwards. With demo ids 0, 2 and 5 and size.tags =
// 6, three are wanted and the result is 1, 3, 4. A total at or below the demo's own count gives an
// empty list, and the list comes out shorter than wanted once MaxTagId is reached. A larger
// size.tags only appends, so earlier tags keep their position and kind.
QList<int> generatedTagIds(const Size &size)
{
    const QSet<int> taken = demoTagIds();
    const int wanted = qMax(0, size.tags - taken.size());
    QList<int> ids;
    ids.reserve(wanted);
    for (int id = 0; id <= MaxTagId && ids.size() < wanted; ++id) {
        if (!taken.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

// Extends a fresh demo tree in place, so the demo's entries stay first in its lists and the new
// objects are handed over as raw pointers.
FileDataTree *definitions(const Size &size)
{
    FileDataTree *tree = DemoDefinitions::definitions();
    for (int c = 0; c < size.channels; ++c) {
        auto *channel = new pKanalDef_t;
        channel->Id = FirstChannelId + c;
        channel->Name = areaName(channel->Id) + QStringLiteral("_PLC");
        channel->ProtokolType = c % 3 == 0 ? 0 : 3;
        channel->Enabled = true;
        // Four successive channels share a station text: c = 0 to 3 give "Unit 1", c = 4 starts
        // "Unit 2".
        channel->Station = QStringLiteral("Unit %1").arg(c / 4 + 1);
        tree->channels.append(channel);
    }

    // These three tables are indexed by TagKind; reordering the enum means reordering them too.
    static const int typeCodes[KindCount] = {7, 6, 2, 16};
    static const int typeSizes[KindCount] = {8, 4, 4, 1};
    static const char *const units[KindCount] = {"bar", "degC", "rpm", ""};
    const QList<int> ids = generatedTagIds(size);
    for (int i = 0; i < ids.size(); ++i) {
        const TagKind kind = kindOf(i);
        const int channel = channelOf(i, size);
        auto *t = new pEtiketDef_t;
        t->Id = ids[i];
        t->Name = QStringLiteral("%1_T%2").arg(areaName(channel)).arg(ids[i], 5, 10, QLatin1Char('0'));
        t->Kanal_Id = channel;
        t->VariableType = typeCodes[kind];
        t->VariableSize = quint32(typeSizes[kind]);
        t->LoggingFreq = 10;
        t->IsLogging = i % 10 == 0 ? 1 : 0;
        t->UnitName = QString::fromLatin1(units[kind]);
        t->Description =
            QStringLiteral("Measurement %1 of %2").arg(i / size.channels + 1).arg(areaName(channel));
        t->WriteRight1 = DemoDefinitions::WriteRight;
        t->LogFilterOptions.refval1 = qQNaN();
        t->Equipment = QStringLiteral("Line %1").arg(i % 7 + 1);
        tree->tags.append(t);
    }

    // Alarms watch the sine tags near their peak: a few per cent are active at any time.
    static const char *const classes[] = {"Process", "Equipment", "Safety"};
    // size.alarms is a total that includes the demo's alarms; a smaller total adds none and
    // removes none.
    const int wanted = qMax(0, size.alarms - tree->alarms.size());
    // New alarm ids start above the highest demo id, so they can't collide with one, whatever
    // order the demo's alarms are in.
    int nextId = 1;
    for (const pAlarmItem_t *a : tree->alarms) {
        nextId = qMax(nextId, a->Id + 1);
    }
    QList<int> sineTags;
    for (int i = 0; i < ids.size(); ++i) {
        if (kindOf(i) == SineDouble || kindOf(i) == SineInt) {
            sineTags.append(ids[i]);
        }
    }
    for (int n = 0; n < wanted && !sineTags.isEmpty(); ++n) {
        auto *a = new pAlarmItem_t;
        a->Id = nextId + n;
        // Stepping by 7 spreads neighbouring alarms over the list and wraps at its end: with 10
        // sine tags, n = 0, 1, 2 picks positions 0, 7 and 4.
        const int tag = sineTags[(n * 7) % sineTags.size()];
        a->alarm_name =
            QStringLiteral("T%1 High %2").arg(tag, 5, 10, QLatin1Char('0')).arg(n / sineTags.size() + 1);
        a->alarm_desc = QStringLiteral("Value of tag %1 above its limit").arg(tag);
        a->alarm_class = QString::fromLatin1(classes[n % 3]);
        a->enabled = 1;
        a->ackrequired = n % 8 == 0 ? 1 : 0;
        a->tagID = tag;
        a->alarm_level = static_cast<qint8>(n % 3 + 1);
        a->comp_type = 0;
        // The simulated sine has offset 50 and amplitude 40, so it peaks at 90 and the first limit
        // is 89.92. The integer division counts full rounds through the sine tags, and each round
        // lowers the limit by 2: with 100 sine tags, n = 100 gives 87.92. Changing the sine in
        // simulation() means changing this too.
        a->limitVal = 50 + 40 * 0.998 - (n / sineTags.size()) * 2;
        tree->alarms.append(a);
    }
    return tree;
}

QJsonObject simulation(const Size &size)
{
    QJsonObject simulationSection = DemoDefinitions::simulation();
    // toObject() returns a separate object, so the additions reach the result only through the
    // insert after the loop.
    QJsonObject tags = simulationSection.value(QStringLiteral("tags")).toObject();
    const QList<int> ids = generatedTagIds(size);
    for (int i = 0; i < ids.size(); ++i) {
        // Periods spread from one to ten minutes, so that values do not move in step.
        const double period = 60 + (i * 37) % 540;
        QJsonObject entry;
        // Uses the same list position as definitions(), so a tag's movement suits its declared
        // type; both sine kinds share one curve, which the alarm limits depend on.
        switch (kindOf(i)) {
        case SineDouble:
        case SineInt:
            entry = QJsonObject{{"kind", "sine"}, {"offset", 50}, {"amplitude", 40}, {"period", period}};
            break;
        case RampFloat:
            entry = QJsonObject{{"kind", "ramp"}, {"offset", 10}, {"amplitude", 80}, {"period", period}};
            break;
        default:
            entry = QJsonObject{{"kind", "square"}, {"offset", 0}, {"amplitude", 1}, {"period", period}};
            break;
        }
        tags.insert(QString::number(ids[i]), entry);
    }
    simulationSection.insert(QStringLiteral("tags"), tags);
    return simulationSection;
}

namespace {

constexpr int TabPage = 0;

// Small dark value texts, sized for grids of many values.
TextItemLoadData_t *valueText(ScaFileData *page, const QString &content, int x, int y, int w, int h)
{
    TextItemLoadData_t *t = DemoPages::text(page, content, x, y, w, h);
    t->TextPixelSize = 12;
    t->BgColor = QStringLiteral("#263645");
    return t;
}

ScadaObjectLoadData_t *processObject(ScaFileData *page, int index, int x, int y, int side, int imageTag,
                                     int labelTag)
{
    static const char *const uids[] = {DemoPages::PumpUid, DemoPages::ValveUid, DemoPages::LampUid};
    ScadaObjectLoadData_t *o =
        DemoPages::object(page, QStringLiteral("Object%1").arg(index), uids[index % 3], x, y, 1000 + index);
    o->rootData->W = side;
    o->rootData->H = side;
    o->tagID_image = imageTag;
    o->tagID_label = labelTag;
    o->labelText = QStringLiteral("%.1f");
    o->labelStyleSheet = QStringLiteral("font: 11px \"Arial\"; color: #e0e0e0;");
    return o;
}

// The page's tag list is still empty here; pages() fills it once the content is complete. The
// returned Page carries the raw data pointer, which DemoPages::release frees later.
DemoPages::Page finish(ScaFileData *page)
{
    return DemoPages::Page{page->sceneData.pageID, page->sceneData.relativePath, page, {}, {}, false, false};
}

DemoPages::Page liveValuesPage(const Size &size, const QList<int> &ids)
{
    constexpr int columns = 25;
    constexpr int cellW = 104;
    constexpr int cellH = 22;
    constexpr int objectCell = 72;
    // Rounds up to whole rows. The default 200 objects take 8 rows, so the values begin at y = 20
    // + 8 * 72 + 20 = 616, and 2000 values take 80 rows below that.
    const int objectRows = (size.processObjects + columns - 1) / columns;
    const int valueRows = (size.liveValues + columns - 1) / columns;
    const int top = 20 + objectRows * objectCell + 20;
    ScaFileData *page = DemoPages::newPage(LiveValuesPageId, QStringLiteral("Areas/Live values"),
                                           QStringLiteral("live_values.sca"), TabPage, 20 + columns * cellW,
                                           top + valueRows * cellH + 20);
    // Split by kind because an object takes a switch for its image and a measurement for its
    // label.
    QList<int> switches;
    QList<int> measures;
    for (int i = 0; i < ids.size(); ++i) {
        (kindOf(i) == SwitchBool ? switches : measures).append(ids[i]);
    }
    // The modulo reuses tags when there are more objects than tags; if either list is empty, no
    // objects are drawn.
    for (int i = 0; i < size.processObjects && !switches.isEmpty() && !measures.isEmpty(); ++i) {
        processObject(page, i, 20 + (i % columns) * cellW + (cellW - objectCell + 16) / 2,
                      20 + (i / columns) * objectCell, objectCell - 24, switches[i % switches.size()],
                      measures[i % measures.size()]);
    }
    for (int i = 0; i < size.liveValues && i < ids.size(); ++i) {
        // The single arg() replaces both %1 markers, while %.1f survives because a Qt marker needs
        // a digit after the percent sign. Id 17 becomes "T17 ${17,%.1f}".
        valueText(page, QStringLiteral("T%1 ${%1,%.1f}").arg(ids[i]), 20 + (i % columns) * cellW,
                  top + (i / columns) * cellH, cellW - 4, cellH - 2);
    }
    return finish(page);
}

DemoPages::Page trendPage(const Size &size, const QList<int> &ids)
{
    ScaFileData *page =
        DemoPages::newPage(TrendPageId, QStringLiteral("Areas/Trend"), QStringLiteral("trend.sca"), TabPage);
    // Switches are skipped, so 32 pens use the first 42 list positions. The pens are gathered
    // before the chart is made because its title shows the number found, which can be below
    // size.trendPens.
    QList<int> pens;
    for (int i = 0; i < ids.size() && pens.size() < size.trendPens; ++i) {
        if (kindOf(i) != SwitchBool) {
            pens.append(ids[i]);
        }
    }
    RealTimeChartItemLoadData_t *c =
        DemoPages::chart(page, QStringLiteral("%1 pens").arg(pens.size()), 0, 0, 20, 20, pens);
    c->rootData->W = 1240;
    c->rootData->H = 760;
    return finish(page);
}

// One unit of an area: a row of process objects, a grid of values and a small chart.
DemoPages::Page unitPage(int pageId, int unit, const Size &size, const QList<int> &ids)
{
    const int channel = FirstChannelId + unit % qMax(1, size.channels);
    ScaFileData *page = DemoPages::newPage(
        pageId,
        QStringLiteral("Areas/%1/Unit %2").arg(areaName(channel)).arg(unit + 1, 3, 10, QLatin1Char('0')),
        QStringLiteral("unit_%1.sca").arg(unit + 1, 3, 10, QLatin1Char('0')), TabPage);
    constexpr int valuesPerPage = 24;
    // The modulo wraps later units back into the list while leaving room for a full page. With 100
    // ids it is 76: unit 3 starts at 72 and unit 4 at 96 % 76 = 20. With 24 ids or fewer, every
    // unit starts at 0. The tags are consecutive list entries, so they aren't limited to the area
    // named in the page's path.
    const int first = (unit * valuesPerPage) % qMax(1, ids.size() - valuesPerPage);
    QList<int> chartTags;
    for (int i = 0; i < valuesPerPage && first + i < ids.size(); ++i) {
        const int index = first + i;
        if (i < 6 && index + KindCount < ids.size()) {
            // Objects show a switch tag and the measurement beside it.
            const int switchIndex = index - index % KindCount + SwitchBool;
            processObject(page, pageId * 10 + i, 40 + i * 200, 40, 72, ids[qMin(switchIndex, ids.size() - 1)],
                          ids[index]);
        }
        // Four columns by six rows; the last row ends at y = 386, above the chart at 420.
        valueText(page,
                  QStringLiteral("%1: ${%2,%.2f}").arg(QStringLiteral("T%1").arg(ids[index])).arg(ids[index]),
                  40 + (i % 4) * 300, 200 + (i / 4) * 32, 280, 26);
        if (chartTags.size() < 4 && kindOf(index) != SwitchBool) {
            chartTags.append(ids[index]);
        }
    }
    if (!chartTags.isEmpty()) {
        DemoPages::chart(page, QStringLiteral("Unit %1").arg(unit + 1), 0, 0, 40, 420, chartTags);
    }
    return finish(page);
}

} // namespace

QList<DemoPages::Page> pages(const Size &size)
{
    QList<DemoPages::Page> all = DemoPages::pages();
    const QList<int> ids = generatedTagIds(size);
    QList<DemoPages::Page> generated;
    if (size.pages > 0) {
        generated.append(liveValuesPage(size, ids));
    }
    if (size.pages > 1) {
        generated.append(trendPage(size, ids));
    }
    // The first two pages are the live values and the trend, so 100 pages leave units 0 to 97 with
    // page ids 11 to 108. Ids must stay consecutive because pageOrder() counts them up from
    // LiveValuesPageId.
    for (int unit = 0; unit + 2 < size.pages; ++unit) {
        generated.append(unitPage(TrendPageId + 1 + unit, unit, size, ids));
    }
    // Done after building, since the used tags are read from the finished page data.
    for (DemoPages::Page &p : generated) {
        p.tagIdsInUse = DemoPages::tagsUsedBy(*p.data);
    }
    return all + generated;
}

QString pageOrder(const Size &size)
{
    // The demo's part is a fixed list of page ids; a change to the demo's pages has to be repeated
    // here.
    QString order = QStringLiteral("1-2-8-5-7-6");
    for (int n = 0; n < size.pages; ++n) {
        order += QStringLiteral("-%1").arg(LiveValuesPageId + n);
    }
    return order;
}

bool write(const QString &outputDir, const Size &size, QString *error, int passwordIterations)
{
    DemoProjectBuilder builder(outputDir);
    builder.setLargePlant(size);
    // Zero or less leaves the builder's own iteration count untouched.
    if (passwordIterations > 0) {
        builder.setPasswordIterations(passwordIterations);
    }
    return builder.build(error);
}

} // namespace LargePlant
