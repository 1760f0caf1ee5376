#pragma once

#include "QorvexApi/user/petiketitem.h"

#include <QBitArray>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

class TagValueTable;

namespace vorn {
namespace core {
class WorkSlicer;
}
} // namespace vorn

// Takes the tag states of the server's frames into the tag table. A frame of a
// poll's few hundred states goes in at once; a frame of a whole plant's tags
// goes in slices of the thread's turn, and so do the debug lines made of it,
// so that pages, input and the connection's other frames go on meanwhile.
// Frames that come while states still wait are merged into them: a tag's
// waiting state is replaced by its newer one, so a frame superseded by later
// ones goes in only with the tags they do not carry, and what waits never
// exceeds one state per tag however fast the server sends. The table comes
// out as if every frame had gone in whole, in the order they came.
class TagStateIntake : public QObject
{
    Q_OBJECT
public:
    // States taken by one step; a frame of at most this many goes in at once.
    static constexpr int StatesPerStep = 2048;
    // Says whether a frame applied now wants its lines, and makes the line of one state.
    using LinesWanted = std::function<bool()>;
    using LineOf = std::function<QString(const pEtiketItem_t &)>;

    TagStateIntake(TagValueTable &table, QObject *parent = nullptr);

    void setLines(LinesWanted wanted, LineOf lineOf);
    // Takes a frame's states.
    void take(const QVector<pEtiketItem_t> &states);
    // States wait or lines are being made.
    bool isBusy() const { return waitingStates() > 0 || m_lineNext >= 0; }
    // States taken and not yet in the table: at most one per tag.
    int waitingStates() const { return static_cast<int>(m_order.size() - m_next); }

signals:
    // Every state taken so far is in the table.
    void frameApplied();
    // The debug lines of the last frame taken, one per state in the frame's order, read
    // back once it went in.
    void linesReady(const QStringList &lines);

private:
    bool step();
    // Applies a frame at once, its lines included.
    void applyWhole(QVector<pEtiketItem_t> states);
    void merge(const QVector<pEtiketItem_t> &states);
    // All states are in: the signal, and the lines of the last frame when wanted.
    void batchApplied();
    bool wantLines() const;
    // Makes up to `count` lines; true when they are all made.
    bool makeLines(int count);

    TagValueTable &m_table;
    vorn::core::WorkSlicer *m_slicer;
    // The newest waiting state of each tag, and the waiting tags in the order they came.
    QVector<pEtiketItem_t> m_latest;
    QBitArray m_waiting;
    std::vector<int> m_order;
    size_t m_next = 0;
    // The last frame taken, for its lines.
    QVector<pEtiketItem_t> m_lastFrame;
    QStringList m_lines;
    int m_lineNext = -1; // the next line to make; -1 when none are wanted
    LinesWanted m_linesWanted;
    LineOf m_lineOf;
};
