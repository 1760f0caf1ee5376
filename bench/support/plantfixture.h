#ifndef TV_BENCH_PLANTFIXTURE_H
#define TV_BENCH_PLANTFIXTURE_H

// Plant-size inputs made in-process with the project's own writers, shared by
// the benchmark programs. Each maker stands for one part of a generated plant
// project; when the demo project generator makes such a plant, these makers
// are to read its files instead of building their own.

#include "QorvexApi/message/message.h"
#include "QorvexApi/user/messages.h"
#include "QorvexApi/user/tagvaluecodec.h"
#include "projectfiles/scafiledata.h"
#include "projectfiles/scafileprocessor.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>

namespace tvbench {

// Value texts of a plant page: one text per tag, laid out in a grid of
// columns x rows with cells of cellW x cellH units.
struct ValueGrid
{
    int count = 2000;
    int columns = 40;
    int cellW = 48;
    int cellH = 20;
    int firstTag = 0;
    int pixelSize = 12;

    int tagOf(int index) const { return firstTag + index; }
    int x(int index) const { return (index % columns) * cellW; }
    int y(int index) const { return (index / columns) * cellH; }
    int width() const { return columns * cellW; }
    int height() const { return (count + columns - 1) / columns * cellH; }
};

// A page file of the grid's value texts, each "${tag}" or what `textOf`
// makes of its tag, written by the page writer; false when it cannot be written.
inline bool writeValuePage(const ValueGrid &grid, const QString &path, int pageId = 1,
                           const std::function<QString(int tag)> &textOf = {})
{
    ScaFileData page;
    page.sceneData.pageName = QStringLiteral("Values %1").arg(pageId);
    page.sceneData.pageID = pageId;
    for (int i = 0; i < grid.count; ++i) {
        auto *text = new TextItemLoadData_t;
        text->rootData = new RootScadaData;
        text->rootData->X = grid.x(i);
        text->rootData->Y = grid.y(i);
        text->rootData->W = grid.cellW;
        text->rootData->H = grid.cellH;
        text->rootData->scadaItemType = SCADA_ITEM_TEXT;
        text->ItemText = textOf ? textOf(grid.tagOf(i)) : QStringLiteral("${%1}").arg(grid.tagOf(i));
        text->TextPixelSize = grid.pixelSize;
        text->TextColor = QStringLiteral("#000000");
        page.textItems.append(text);
    }
    const bool ok = ScaFileProcessor::saveFileData(&page, path);
    page.deleteAllItemRecords();
    return ok;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One tag state as the server sends it: a double (type 7, big-endian).
inline pEtiketItem_t doubleState(int tagId, double value, quint32 time)
{
    pEtiketItem_t item{};
    item.tagId = quint32(tagId);
    item.typeCode = 7;
    item.status = 0;
    item.time = time;
    QVariant v(value);
    TagValueCodec::encode(v, 7, item.rawValue);
    return item;
}

// The answers to one poll of the ids: TagStateMessage frames of at most
// perFrame records, as the server sends them.
inline QList<QByteArray> answerFrames(const QList<int> &ids, const std::function<double(int)> &valueOf,
                                      quint32 time, int perFrame = 256)
{
    QList<QByteArray> frames;
    for (int start = 0; start < ids.size(); start += perFrame) {
        QList<pEtiketItem_t> items;
        for (int i = start; i < qMin(ids.size(), start + perFrame); ++i)
            items.append(doubleState(ids.at(i), valueOf(ids.at(i)), time));
        vorn::ruvo::user::TagStateMessage m;
        m.setTagData(items);
        frames.append(QByteArray(m.getBuffer(), m.getBufferSize()));
    }
    return frames;
}

} // namespace tvbench

#endif
