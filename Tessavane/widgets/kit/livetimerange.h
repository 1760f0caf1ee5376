#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QDateTimeEdit;

// A start and an end field that show a span ending now and keep ending now
// while nobody set them: a window built at 08:00 and used at 15:00 asks up to
// 15:00, not 08:00. A field the operator (or a shown query) set keeps its time;
// the start follows only while neither was set, so a chosen start keeps its end
// at now and a chosen end keeps the start it was given. The fields move while
// shown and once more before they are read (refresh()). A time the range
// showed itself, given back (a run showing the query it read from the fields
// after they moved on), is nobody's choice: the fields go on following.
class LiveTimeRange : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // How often shown fields are brought to now.
    static constexpr int FollowIntervalMs = 15000;

    // start may be null: a lone field showing now. Lives as end's child.
    LiveTimeRange(QDateTimeEdit *start, QDateTimeEdit *end, qint64 spanSecs, Clock clock);

    // Both fields to now again and following it, as at the start.
    void reset();
    // The fields nobody set to now; call before reading them.
    void refresh();

    bool startFollows() const { return m_startFollows && m_endFollows; }
    bool endFollows() const { return m_endFollows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(QDateTimeEdit *edit, const QDateTime &value);
    void noteChange(bool isStart);

    // The last times shown in each field, as their edits hold them.
    static constexpr int ShownKept = 8;
    QList<QDateTime> m_shownStart;
    QList<QDateTime> m_shownEnd;
    QPointer<QDateTimeEdit> m_start;
    QDateTimeEdit *m_end;
    qint64 m_spanSecs;
    Clock m_clock;
    QTimer m_follow;
    bool m_startFollows = true;
    bool m_endFollows = true;
    bool m_showing = false;
};
