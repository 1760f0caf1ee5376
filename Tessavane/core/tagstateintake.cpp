#include "tagstateintake.h"

#include "tagvaluetable.h"

#include "QorvexApi/slicing/workslicer.h"

#include <algorithm>
#include <utility>

TagStateIntake::TagStateIntake(TagValueTable &table, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_slicer(new vorn::core::WorkSlicer(
          "tag states", [this] { return step(); }, this))
    , m_waiting(TagValueTable::TagCount)
{}

void TagStateIntake::setLines(LinesWanted wanted, LineOf lineOf)
{
    m_linesWanted = std::move(wanted);
    m_lineOf = std::move(lineOf);
}

void TagStateIntake::take(const QVector<pEtiketItem_t> &states)
{
    if (!isBusy() && states.size() <= StatesPerStep) {
        // A frame handled from a slot of frameApplied goes in on its own.
        applyWhole(states);
        return;
    }
    // Lines under way belong to states now superseded: the overlay shows the latest only.
    m_lineNext = -1;
    m_lines.clear();
    m_lastFrame = wantLines() ? states : QVector<pEtiketItem_t>();
    merge(states);
    m_slicer->run();
}

void TagStateIntake::applyWhole(QVector<pEtiketItem_t> states)
{
    // Self-contained, on its own share of the states: a slot of frameApplied may hand in
    // the next frame right here, read into the caller's storage.
    for (const pEtiketItem_t &item : states)
        m_table.apply(item);
    emit frameApplied();
    if (!wantLines())
        return;
    QStringList lines;
    lines.reserve(states.size());
    for (const pEtiketItem_t &item : states)
        lines << m_lineOf(item);
    emit linesReady(lines);
}

void TagStateIntake::merge(const QVector<pEtiketItem_t> &states)
{
    if (m_latest.isEmpty())
        m_latest.resize(TagValueTable::TagCount);
    // What went in already leaves the order list, so that it holds waiting tags only.
    if (m_next > 0 && m_next == m_order.size()) {
        m_order.clear();
        m_next = 0;
    } else if (m_next >= static_cast<size_t>(TagValueTable::TagCount)) {
        m_order.erase(m_order.begin(), m_order.begin() + static_cast<std::ptrdiff_t>(m_next));
        m_next = 0;
    }
    for (const pEtiketItem_t &item : states) {
        if (!TagValueTable::isTagId(item.tagId))
            continue; // no slot: the table would ignore it
        const int id = static_cast<int>(item.tagId);
        m_latest[id] = item;
        if (!m_waiting.testBit(id)) {
            m_waiting.setBit(id);
            m_order.push_back(id);
        }
    }
}

bool TagStateIntake::step()
{
    if (waitingStates() > 0) {
        const size_t end = std::min(m_order.size(), m_next + StatesPerStep);
        for (; m_next < end; ++m_next) {
            const int id = m_order[m_next];
            m_waiting.clearBit(id);
            m_table.apply(m_latest.at(id));
        }
        if (waitingStates() > 0)
            return true;
        m_order.clear();
        m_next = 0;
        batchApplied();
        return m_lineNext >= 0;
    }
    if (m_lineNext >= 0)
        return !makeLines(StatesPerStep);
    return false;
}

void TagStateIntake::batchApplied()
{
    emit frameApplied();
    // The lines read the values back once everything is in, in the next step.
    if (wantLines()) {
        m_lines.clear();
        m_lineNext = 0;
    } else {
        m_lineNext = -1;
        m_lastFrame.clear();
    }
}

bool TagStateIntake::wantLines() const
{
    return m_linesWanted && m_lineOf && m_linesWanted();
}

bool TagStateIntake::makeLines(int count)
{
    const int end = std::min(m_lastFrame.size(), m_lineNext + count);
    for (int i = m_lineNext; i < end; ++i)
        m_lines << m_lineOf(m_lastFrame.at(i));
    m_lineNext = end;
    if (end < m_lastFrame.size())
        return false;
    m_lineNext = -1;
    m_lastFrame.clear();
    emit linesReady(std::exchange(m_lines, {}));
    return true;
}
