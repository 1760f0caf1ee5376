#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QHeaderView;

// Keeps still the sections of a header whose columns follow their contents, so the
// operator can aim at them: while the pointer is over the header or a button pressed on
// it is still down (a click, a resize or a move by hand), no section may move; while
// changes keep coming (a burst: each within the settle time of the one before), no
// section may narrow. Changes arrive in lists the server pushes at its own pace: a burst
// ends after a quiet half as long again as the last gap between two changes (at least the
// settle time, at most a few pushes' worth), so a list changing at every push is one burst
// while the pace holds, and narrows soon once it slows. The owner asks before it fits, and
// fits again on `released()` and on `settled()`.
class SteadyHeader : public QObject
{
    Q_OBJECT
public:
    // The shortest quiet after the last change that ends a burst.
    static constexpr int DefaultSettleMs = 2500;
    // The longest quiet a burst waits for, however slow the pace.
    static constexpr int MaxWaitMs = 7500;

    explicit SteadyHeader(QHeaderView *header);
    // The header's one guard, made with the first call.
    static SteadyHeader *of(QHeaderView *header);

    // A change of the contents: a burst starts or goes on.
    void noteChange();
    bool isBursting() const;
    // The pointer is over the header, or a button pressed on it is still down. A menu or a
    // dialog opened over the header lets it go: it takes the pointer and the release.
    bool isHeld() const;
    // The width a fit may give the section now: during a burst never less than its own.
    int allowedWidth(int section, int fitted) const;

    // The shortest quiet that ends a burst; the pace so far is forgotten (a burst under way
    // waits anew).
    void setSettleTime(int ms);
    int settleTime() const;

signals:
    // The header is no longer held.
    void released();
    // The burst is over: the columns may narrow to their contents.
    void settled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHeld(bool hovered, bool pressed);

    QHeaderView *m_header;
    QObject *m_viewport; // where the sections take the pointer's events
    void restartSettle();

    QTimer m_settle;
    int m_settleMs = DefaultSettleMs;
    QElapsedTimer m_sinceChange; // since the last change
    qint64 m_pace = 0;           // the last gap between two changes
    bool m_hovered = false;
    bool m_pressed = false;
};
