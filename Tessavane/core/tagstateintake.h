#pragma once

#include "QorvexApi/user/petiketitem.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <deque>
#include <functional>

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
// Frames go in in the order they came: a later frame's states overwrite an
// earlier one's, as if each had gone in whole.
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
    // Takes a frame's states (shared, not copied).
    void take(const QVector<pEtiketItem_t> &states);
    // Frames wait or are being taken in.
    bool isBusy() const { return !m_frames.empty(); }

signals:
    // A frame's states are all in the table.
    void frameApplied();
    // The debug lines of a frame, one per state in the frame's order, read back after it went in.
    void linesReady(const QStringList &lines);

private:
    struct Frame
    {
        QVector<pEtiketItem_t> states;
        int next = 0;
        bool applied = false;
        bool withLines = false;
        QStringList lines;
    };
    bool step();
    // Takes up to `count` states of the frame; true when the frame is done.
    bool advance(Frame &frame, int count);

    TagValueTable &m_table;
    vorn::core::WorkSlicer *m_slicer;
    std::deque<Frame> m_frames;
    LinesWanted m_linesWanted;
    LineOf m_lineOf;
};
