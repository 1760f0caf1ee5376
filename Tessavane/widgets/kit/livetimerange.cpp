/*
 * Moves date-time fields along with a clock until someone else changes them. refresh() writes
 * through show(), which raises m_showing and records the time; noteChange(), run by the fields'
 * change signals, passes over such writes and recorded times and ends the following for others.
 * Show and hide events of the end field start and stop the timer.
 */
#include "widgets/kit/livetimerange.h"

#include <QDateTimeEdit>
#include <QEvent>

LiveTimeRange::LiveTimeRange(QDateTimeEdit *start, QDateTimeEdit *end, qint64 spanSecs, Clock clock)
    : QObject(end)
    , m_start(start)
    , m_end(end)
    , m_spanSecs(spanSecs)
    , m_clock(std::move(clock))
{
    m_follow.setInterval(FollowIntervalMs);
    connect(&m_follow, &QTimer::timeout, this, &LiveTimeRange::refresh);
    connect(m_end, &QDateTimeEdit::dateTimeChanged, this, [this] { noteChange(false); });
    if (m_start)
        connect(m_start, &QDateTimeEdit::dateTimeChanged, this, [this] { noteChange(true); });
    m_end->installEventFilter(this);
    // A field already visible sends no Show event now, so the timer is started here.
    if (m_end->isVisible())
        m_follow.start();
    reset();
}

void LiveTimeRange::reset()
{
    m_startFollows = true;
    m_endFollows = true;
    refresh();
}

void LiveTimeRange::refresh()
{
    if (!m_endFollows)
        return;
    const QDateTime now = m_clock();
    show(m_end, now);
    // With a span of 3600 s, a clock at 15:00 puts 14:00 here.
    if (m_start && m_startFollows)
        show(m_start, now.addSecs(-m_spanSecs));
}

void LiveTimeRange::show(QDateTimeEdit *edit, const QDateTime &value)
{
    m_showing = true;
    edit->setDateTime(value);
    m_showing = false;
    QList<QDateTime> &shown = edit == m_end ? m_shownEnd : m_shownStart;
    // Read back from the edit, which may clamp the value to its range: noteChange() compares
    // against what the edit holds.
    shown.append(edit->dateTime());
    if (shown.size() > ShownKept)
        shown.removeFirst();
}

void LiveTimeRange::noteChange(bool isStart)
{
    // setDateTime() emits its signal before it returns, so the flag is still up for the range's
    // own writes.
    if (m_showing)
        return;
    const QDateTimeEdit *edit = isStart ? m_start.data() : m_end;
    if (edit && (isStart ? m_shownStart : m_shownEnd).contains(edit->dateTime()))
        return;
    if (isStart)
        m_startFollows = false;
    else
        m_endFollows = false;
}

bool LiveTimeRange::eventFilter(QObject *watched, QEvent *event)
{
    // Only a shown field needs to move; a hidden one is brought to now as it shows.
    if (watched == m_end && event->type() == QEvent::Show) {
        refresh();
        m_follow.start();
    } else if (watched == m_end && event->type() == QEvent::Hide) {
        m_follow.stop();
    }
    return QObject::eventFilter(watched, event);
}
