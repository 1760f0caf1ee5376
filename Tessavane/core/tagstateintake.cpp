#include "tagstateintake.h"

#include "tagvaluetable.h"

#include "QorvexApi/slicing/workslicer.h"

#include <algorithm>

TagStateIntake::TagStateIntake(TagValueTable &table, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_slicer(new vorn::core::WorkSlicer(
          "tag states", [this] { return step(); }, this))
{}

void TagStateIntake::setLines(LinesWanted wanted, LineOf lineOf)
{
    m_linesWanted = std::move(wanted);
    m_lineOf = std::move(lineOf);
}

void TagStateIntake::take(const QVector<pEtiketItem_t> &states)
{
    if (m_frames.empty() && states.size() <= StatesPerStep) {
        // A frame handled from a slot of frameApplied goes in on its own.
        Frame frame{states};
        while (!advance(frame, StatesPerStep)) {
        }
        return;
    }
    m_frames.push_back(Frame{states});
    m_slicer->run();
}

bool TagStateIntake::step()
{
    if (m_frames.empty())
        return false;
    // The frame stays first while it is taken in: one coming meanwhile waits behind,
    // and the deque keeps this one where it is.
    Frame &frame = m_frames.front();
    if (advance(frame, StatesPerStep))
        m_frames.pop_front();
    return !m_frames.empty();
}

bool TagStateIntake::advance(Frame &frame, int count)
{
    const int size = frame.states.size();
    const int end = std::min(size, frame.next + count);
    if (!frame.applied) {
        for (int i = frame.next; i < end; ++i)
            m_table.apply(frame.states.at(i));
        frame.next = end;
        if (end < size)
            return false;
        frame.applied = true;
        frame.next = 0;
        frame.withLines = m_linesWanted && m_lineOf && m_linesWanted();
        emit frameApplied();
        // The lines read the values back once the whole frame is in, in the next step.
        return !frame.withLines;
    }
    for (int i = frame.next; i < end; ++i)
        frame.lines << m_lineOf(frame.states.at(i));
    frame.next = end;
    if (end < size)
        return false;
    emit linesReady(frame.lines);
    return true;
}
