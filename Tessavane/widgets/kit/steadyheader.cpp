#include "widgets/kit/steadyheader.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

SteadyHeader::SteadyHeader(QHeaderView *header)
    : QObject(header)
    , m_header(header)
    , m_viewport(header->viewport())
{
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &SteadyHeader::settled);
    // The sections take the pointer's events on the viewport; the header's own events
    // tell when it is hidden with the pointer still on it.
    m_viewport->installEventFilter(this);
    header->installEventFilter(this);
}

SteadyHeader *SteadyHeader::of(QHeaderView *header)
{
    auto *steady = header->findChild<SteadyHeader *>(QString(), Qt::FindDirectChildrenOnly);
    return steady ? steady : new SteadyHeader(header);
}

void SteadyHeader::noteChange()
{
    if (m_sinceChange.isValid())
        m_pace = m_sinceChange.restart();
    else
        m_sinceChange.start();
    restartSettle();
}

void SteadyHeader::restartSettle()
{
    m_settle.start(int(std::max<qint64>(m_settleMs, std::min<qint64>(m_pace * 3 / 2, MaxWaitMs))));
}

bool SteadyHeader::isBursting() const
{
    return m_settle.isActive();
}

bool SteadyHeader::isHeld() const
{
    // A release the header never saw (taken by a popup or a dialog) lets it go as well.
    return m_hovered || (m_pressed && QGuiApplication::mouseButtons() != Qt::NoButton);
}

int SteadyHeader::allowedWidth(int section, int fitted) const
{
    return isBursting() ? std::max(fitted, m_header->sectionSize(section)) : fitted;
}

void SteadyHeader::setSettleTime(int ms)
{
    m_settleMs = ms;
    m_pace = 0;
    m_sinceChange.invalidate();
    if (isBursting())
        restartSettle();
}

int SteadyHeader::settleTime() const
{
    return m_settleMs;
}

bool SteadyHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_header && watched != m_viewport) {
        // The header's window: a dialog opened over it takes the pointer as a menu does.
        if (event->type() == QEvent::WindowBlocked)
            setHeld(false, false);
        return false;
    }
    switch (event->type()) {
    case QEvent::Enter:
        if (watched == m_viewport)
            setHeld(true, m_pressed);
        break;
    case QEvent::Leave:
        if (watched == m_viewport)
            setHeld(false, m_pressed);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_header->window()->installEventFilter(this); // the window the header is in now
        setHeld(m_hovered, true);
        break;
    case QEvent::MouseButtonRelease:
        setHeld(m_hovered, static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton);
        break;
    case QEvent::ContextMenu:
        // The menu opened here takes the pointer: the header sees neither the release nor
        // the pointer leave.
        setHeld(false, false);
        break;
    case QEvent::Hide:
        // A hidden header takes no pointer; it may not see the pointer leave.
        if (watched == m_header)
            setHeld(false, false);
        break;
    default:
        break;
    }
    return false;
}

void SteadyHeader::setHeld(bool hovered, bool pressed)
{
    const bool wasHeld = isHeld();
    m_hovered = hovered;
    m_pressed = pressed;
    if (wasHeld && !isHeld())
        emit released();
}
