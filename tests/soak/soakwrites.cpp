// Value writes against the server's word: every write the client sends
// reaches the server, written or refused, or is told to the operator; a refused
// one is told, whatever the server's acknowledgement habits; one written is not
// told as refused.
// Judged on a quiet link, and through a link blip the run makes under a write.

#include "soak.h"

#include "ui_mainwindow.h"

#include "core/comm.h"
#include "core/pendingwrites.h"
#include "pages/items/scadaobject.h"
#include "pages/items/writerefusalnotice.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QGraphicsItem>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace {

// A write sent on a quiet link reaches the server within this.
constexpr qint64 ReachMs = 10000;
// The client reports a write unacknowledged for 5 s; its timer looks now and then.
constexpr qint64 TellMs = 12000;
// A write confirmed or sent in a link blip reaches the server after the
// recovery, or is told as lost, within this.
constexpr qint64 BlipMs = 30000;
// The link back this long ends the blip's judgement of new writes.
constexpr qint64 BlipSettleMs = 5000;

// The client writes a value as a float; the server prints six digits.
bool sameValue(double got, double typed)
{
    return std::abs(got - typed) <= 1e-5 * std::abs(typed) + 1e-6;
}

} // namespace

// Which judgement a write made now falls under.
Soak::WriteWatch Soak::writeWatch(qint64 now) const
{
    if (m_blip.from >= 0 && now >= m_blip.from && (m_blip.backAt < 0 || now <= m_blip.backAt + BlipSettleMs))
        return WriteWatch::Blip;
    return alarmsQuiet(now) ? WriteWatch::Quiet : WriteWatch::Unjudged;
}

void Soak::noteWriteSent(int tagId, qint64 number)
{
    const qint64 now = m_clock.elapsed();
    SentWrite write;
    write.tag = tagId;
    write.number = number;
    write.at = now;
    write.watch = writeWatch(now);
    write.acks = m_writeAcks;
    write.serverNamedWrites = Comm::instance()->pendingWrites()->serverNamesWrites();
    for (SentWrite &before : m_writes) {
        if (now - before.at <= PendingWrites::DefaultTimeoutMs) {
            before.followed = true;
            before.followedOnTag = before.followedOnTag || before.tag == tagId;
        }
    }
    // The value confirmed in a page item's dialog goes out as this write.
    if (std::exchange(m_confirmedValue.pending, false)) {
        write.typedKnown = true;
        write.typed = m_confirmedValue.value;
        write.readsTyped = sameValue(Comm::instance()->bus_read_etiket_number(tagId), write.typed);
        // Confirmed in a blip, it is judged through it.
        if (m_confirmedValue.watch == WriteWatch::Blip)
            write.watch = WriteWatch::Blip;
    }
    if (write.watch == WriteWatch::Blip && std::exchange(m_blip.sentOnWrite, false))
        m_blip.dueAt = now + between(50, 400);
    m_writes.append(write);
}

// OK pressed in a page item's value dialog: the value must go out, or the
// client must say why not.
void Soak::noteValueConfirmed(double value)
{
    const qint64 now = m_clock.elapsed();
    // The one before goes out as soon as its dialog closes: still waiting, it never will.
    if (m_confirmedValue.pending && !writeDisturbed(m_confirmedValue.watch, m_confirmedValue.at))
        failUnsentValue(now);
    m_confirmedValue = ConfirmedValue{true, value, now, writeWatch(now)};
}

void Soak::failUnsentValue(qint64 now)
{
    fail(QStringLiteral(
             "the value %1 confirmed with OK in a page item's dialog %2 ms ago %3 was neither sent to "
             "the server nor told as unsent")
             .arg(m_confirmedValue.value, 0, 'g', 10)
             .arg(now - m_confirmedValue.at)
             .arg(m_confirmedValue.watch == WriteWatch::Blip ? QStringLiteral("in a link blip")
                                                             : QStringLiteral("on a quiet link")));
}

// A page item's message after a confirmed value that did not go out: the
// client tells why it sent nothing ("... Write failed..", "... Write
// refused..", or that the page went under the dialog and nothing was written).
void Soak::noteWriteWarning(QWidget *modal)
{
    static const QRegularExpression says(
        QStringLiteral("Write failed\\.\\.|Write refused|refused until it is loaded|nothing was written"));
    auto *box = qobject_cast<StatusMesageDialog *>(modal);
    auto *info = box ? box->findChild<QLabel *>(QStringLiteral("label_info")) : nullptr;
    if (info && says.match(info->text()).hasMatch())
        m_confirmedValue.pending = false;
}

// Judged on a quiet link, the write met no server command and no new
// connection since; through a blip, no server command but the blip's, and
// the session went on (no log out, no project reload).
bool Soak::writeDisturbed(WriteWatch watch, qint64 since) const
{
    switch (watch) {
    case WriteWatch::Unjudged:
        return true;
    case WriteWatch::Quiet:
        return !m_connected || m_connectedSince > since || m_lastServerCommandAt >= since;
    case WriteWatch::Blip:
        return m_blip.at < 0 || m_lastServerCommandAt > m_blip.at || m_sessionEndAt >= since;
    }
    return true;
}

void Soak::noteWriteLine(const QString &line)
{
    static const QRegularExpression wrote(
        QStringLiteral("\" wrote tag (\\d+) = (\\S+) \\(write (-?\\d+)\\)$"));
    static const QRegularExpression refused(
        QStringLiteral("write of tag (\\d+) by \"[^\"]*\" refused: (.*) \\(write (-?\\d+)\\)$"));
    const QRegularExpressionMatch w = wrote.match(line.trimmed());
    const QRegularExpressionMatch r = refused.match(line.trimmed());
    if (!w.hasMatch() && !r.hasMatch())
        return;
    const QRegularExpressionMatch &m = w.hasMatch() ? w : r;
    const int tag = m.captured(1).toInt();
    const qint64 number = m.captured(3).toLongLong();
    for (SentWrite &write : m_writes) {
        if (write.tag != tag || write.number != number || write.state != SentWrite::Waiting)
            continue;
        const bool judged = !writeDisturbed(write.watch, write.at);
        if (w.hasMatch()) {
            write.state = SentWrite::Written;
            if (judged && write.watch == WriteWatch::Quiet && write.acks == WriteAcks::Named &&
                planted(QLatin1String("false-notice")))
                QTimer::singleShot(PendingWrites::DefaultTimeoutMs + 100, Comm::instance(),
                                   [tag] { emit Comm::instance()->writeUnconfirmed(tag); });
            // The value the server took is the one confirmed in the dialog.
            const double got = w.captured(2).toDouble();
            if (judged && write.typedKnown && !sameValue(got, write.typed))
                fail(QStringLiteral("a write of tag %1 reached the server as %2, but %3 was confirmed in its "
                                    "dialog")
                         .arg(tag)
                         .arg(w.captured(2))
                         .arg(write.typed, 0, 'g', 10));
        } else {
            write.state = SentWrite::Refused;
            write.refusedAt = m_clock.elapsed();
            write.serverNamedWritesAtRefusal = Comm::instance()->pendingWrites()->serverNamesWrites();
            write.reason = r.captured(2);
        }
        return;
    }
}

// The client reports a write that stayed unacknowledged for its timeout, in
// the order they were sent, naming only the tag: the write it means is the
// oldest of that tag not yet reported, sent at least that long ago.
void Soak::noteWriteUnconfirmed(int tagId)
{
    const qint64 now = m_clock.elapsed();
    // Not one the server acknowledged under its number on an undisturbed link, unless no
    // other is left (a false notice, failed below).
    const auto acknowledged = [this](const SentWrite &write) {
        return write.state == SentWrite::Written && write.acks == WriteAcks::Named &&
               !writeDisturbed(write.watch, write.at);
    };
    SentWrite *meant = nullptr;
    for (const bool skipAcknowledged : {true, false}) {
        for (SentWrite &write : m_writes) {
            if (write.tag == tagId && !write.unconfirmed &&
                write.at <= now - PendingWrites::DefaultTimeoutMs + 50 &&
                !(skipAcknowledged && acknowledged(write))) {
                meant = &write;
                break;
            }
        }
        if (meant)
            break;
    }
    if (!meant)
        return;
    meant->unconfirmed = true;
    // The notice shows the report now (a later one replaces its text).
    meant->told = refusalNoticeShown(tagId);
    // Told on time, for a write the server wrote on a quiet link: a refusal told that was none,
    // whatever the server's acknowledgement habits, since the tag then reads the written value
    // (unless a later write of the tag changed it first). (Told late, the GUI thread was held
    // and the confirmation may have waited behind the client's timer.)
    if (meant->state == SentWrite::Written && meant->watch == WriteWatch::Quiet &&
        (meant->acks == WriteAcks::Named || !meant->followedOnTag) &&
        !writeDisturbed(meant->watch, meant->at) && now - meant->at < PendingWrites::DefaultTimeoutMs + 2000)
        fail(QStringLiteral(
                 "the client told that a write of tag %1 was not confirmed, %2 ms after it was sent, "
                 "but the server wrote it")
                 .arg(tagId)
                 .arg(now - meant->at));
}

// The operator is told in the window: the notice's text, naming the tag.
bool Soak::refusalNoticeShown(int tagId)
{
    const QString text = WriteRefusalNotice::text(tagId);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<StatusMesageDialog *>(top);
        auto *label = dialog ? dialog->findChild<QLabel *>(QStringLiteral("label_info")) : nullptr;
        if (dialog && dialog->isVisible() && label && label->text() == text)
            return true;
    }
    return false;
}

// A link blip under a write: drawn when its value dialog opens (or when a
// click is about to write), sent a moment later.
void Soak::startBlip(qint64 now)
{
    m_blip = LinkBlip();
    m_blip.from = now;
    const bool endFault = m_options.writeFault == QLatin1String("ended-untold");
    const bool drop = endFault || chance(0.5);
    m_blip.command = drop ? QStringLiteral("drop") : QStringLiteral("silent %1").arg(between(2, 6));
    // Now and then the server turns the recovery's login away; its drop follows the write.
    m_blip.turnedAway = drop && (endFault || (!plantedWriteCheck() && chance(0.3)));
    m_blip.sentOnWrite = m_blip.turnedAway;
    m_blip.dueAt = m_blip.turnedAway ? -1 : now + between(200, 1500);
    // The server never answers the write that goes out before such a drop: only the login page
    // can then tell it.
    if (m_blip.turnedAway)
        sim(QStringLiteral("drop-answers write 1"));
}

// The blip sent when due; the link back once the client runs connected again.
void Soak::noteBlip(qint64 now)
{
    // A turned-away blip whose write never went out drops the link all the same.
    if (m_blip.sentOnWrite && now - m_blip.from > 6000) {
        m_blip.sentOnWrite = false;
        m_blip.dueAt = now;
    }
    if (m_blip.dueAt >= 0 && now >= m_blip.dueAt) {
        m_blip.dueAt = -1;
        if (m_blip.turnedAway) {
            sim(QStringLiteral("drop-answers write 0"));
            sim(QStringLiteral("refuse-logins on"));
            undoLater(between(8000, 15000), QStringLiteral("refuse-logins off"));
        }
        if (m_blip.command.startsWith(QLatin1String("silent ")))
            silenceServer(m_blip.command.section(QLatin1Char(' '), 1).toInt());
        else
            sim(m_blip.command);
        m_blip.at = m_lastServerCommandAt;
        m_faultUntil = qMax(m_faultUntil, now + 8000);
    }
    // Back: connected since the blip, or (a silence the client did not notice) its end.
    if (m_blip.at >= 0 && m_blip.backAt < 0 && m_connected &&
        (m_connectedSince > m_blip.at || now > m_answersLostUntil))
        m_blip.backAt = now;
}

// A recovery the server turned away ends the session under the blip's writes:
// the login page that says why must name each one the server did not write
// (refused, or never reached) and the client did not confirm, as possibly not
// written. Judged when that page shows, before anything else reaches the server.
void Soak::judgeTurnedAwayBlip(qint64 now)
{
    if (!m_blip.turnedAway || m_blip.at < 0 || m_blip.endJudged ||
        ui()->stackedWidget->currentWidget() != ui()->page_intro)
        return;
    m_blip.endJudged = true;
    if (m_lastServerCommandAt > m_blip.at)
        return;
    const QString status = ui()->label_info->text();
    const bool saysLost = status.contains(QLatin1String("may not have been written"));
    for (int i = 0; i < m_writes.size();) {
        const SentWrite &w = m_writes.at(i);
        if (w.watch != WriteWatch::Blip || w.at < m_blip.from || w.at > m_blip.at) {
            ++i;
            continue;
        }
        // As for a refusal: unless the client met what confirms a write (see checkWrites).
        const bool mustBeTold = w.typedKnown && !w.readsTyped && w.state != SentWrite::Written &&
                                (w.serverNamedWrites || !w.followed);
        const bool told = w.told || (saysLost && status.contains(QStringLiteral(" (%1)").arg(w.tag)));
        if (mustBeTold && !told)
            fail(QStringLiteral("a write of tag %1 sent %2 ms before the link dropped was %3 and the login "
                                "page of the session the server then turned away does not tell it "
                                "(it says: %4)")
                     .arg(w.tag)
                     .arg(m_blip.at - w.at)
                     .arg(w.state == SentWrite::Refused ? QStringLiteral("refused by the server")
                                                        : QStringLiteral("never seen by the server"))
                     .arg(status));
        if (mustBeTold && told) {
            ++m_writesLostTold;
            ++m_writesBlipJudged;
            notePlantMet(QLatin1String("ended-untold"));
        }
        // The session is over: nothing more of it is judged.
        m_writes.removeAt(i);
    }
}

// The writes judged so far, each at its bound.
void Soak::checkWrites(qint64 now)
{
    noteBlip(now);
    judgeTurnedAwayBlip(now);
    // A written one is kept past the client's timeout, so a refusal told for it is caught.
    static constexpr qint64 KeepWrittenMs = PendingWrites::DefaultTimeoutMs + 3000;
    const ConfirmedValue &confirmed = m_confirmedValue;
    const bool confirmedJudged = confirmed.pending && !writeDisturbed(confirmed.watch, confirmed.at);
    const qint64 confirmedBound = confirmed.watch == WriteWatch::Blip ? BlipMs : ReachMs;
    if (confirmedJudged && now - confirmed.at > confirmedBound)
        failUnsentValue(now);
    if (confirmed.pending && (!confirmedJudged || now - confirmed.at > confirmedBound))
        m_confirmedValue.pending = false;
    for (int i = 0; i < m_writes.size();) {
        SentWrite &w = m_writes[i];
        if (w.unconfirmed && !w.told)
            w.told = refusalNoticeShown(w.tag);
        const bool disturbed = writeDisturbed(w.watch, w.at);
        const bool blip = w.watch == WriteWatch::Blip;
        // Told it must be: a refused write, whatever the server's acknowledgement habits, unless
        // the client met what confirms a write (the tag reading the confirmed value already, or,
        // from a server naming no write, an acknowledgement of a later write under 0, which it
        // takes for the oldest waiting) or the soak cannot tell (a click's value); through a
        // blip the session outlived without a new connection, once the session's server has
        // named a write, one the server never saw.
        const bool refusalTold =
            w.typedKnown && !w.readsTyped && (w.serverNamedWritesAtRefusal || !w.followed);
        const bool mustBeTold = (w.state == SentWrite::Refused && refusalTold) ||
                                (w.state == SentWrite::Waiting && blip && w.serverNamedWrites &&
                                 m_connectedSince <= w.at && now - w.at > BlipMs);
        const bool done = w.state == SentWrite::Written ||
                          (w.state == SentWrite::Refused && (!mustBeTold || w.told)) ||
                          (mustBeTold && w.told);
        if (done && !disturbed && !std::exchange(w.counted, true)) {
            ++(w.state == SentWrite::Written   ? m_writesReached
               : w.state == SentWrite::Waiting ? m_writesLostTold
               : mustBeTold                    ? m_writesRefusedTold
                                               : m_writesRefusedUntold);
            m_writesBlipJudged += blip ? 1 : 0;
            if (mustBeTold)
                notePlantMet(QLatin1String("untold"));
        }
        // A write let go waits a while for the server's word, which belongs to it and no later one.
        if ((done && (w.state != SentWrite::Written || now - w.at > KeepWrittenMs)) ||
            (disturbed && now - w.at > BlipMs)) {
            m_writes.removeAt(i);
            continue;
        }
        ++i;
        if (disturbed)
            continue;
        if (!blip && w.state == SentWrite::Waiting && now - w.at > ReachMs)
            fail(QStringLiteral(
                     "a write of tag %1 sent %2 ms ago on a quiet link never reached the server (it "
                     "said neither written nor refused)")
                     .arg(w.tag)
                     .arg(now - w.at));
        if (w.state == SentWrite::Refused && mustBeTold && now - w.refusedAt > TellMs && !w.told)
            fail(QStringLiteral("the server refused a write of tag %1 (%2) %3 ms ago and the client has not "
                                "told it")
                     .arg(w.tag)
                     .arg(w.reason)
                     .arg(now - w.refusedAt));
        if (w.state == SentWrite::Waiting && mustBeTold && now - w.at > BlipMs + TellMs && !w.told)
            fail(QStringLiteral("a write of tag %1 sent %2 ms ago in a link blip never reached the server "
                                "and was not told as lost")
                     .arg(w.tag)
                     .arg(now - w.at));
    }
    if (m_blip.backAt >= 0 && now > m_blip.backAt + BlipMs + TellMs)
        m_blip = LinkBlip();
}

// A click that writes: an item of the shown page that writes on a click (1,
// 0 or a toggle), or a schedule, whose dialog writes its entries.
bool Soak::clickWrite()
{
    pWindowListItem_t *window = store()->currentTabWindow();
    ScadaView *view = window ? window->view : nullptr;
    if (!view || !view->isVisible() || !view->scene())
        return false;
    QList<ScadaObject *> writers;
    for (QGraphicsItem *item : view->scene()->items()) {
        auto *object = dynamic_cast<ScadaObject *>(item);
        if (!object || !item->isVisible())
            continue;
        const ScadaObjectLoadData_t *data = object->bLoadData();
        if (object->subtype() == SCADA_ITEM_SCHEDULE ||
            (data && data->eventAction >= 0 && data->eventAction <= 2 && object->tagSlot(0) >= 0))
            writers << object;
    }
    std::stable_sort(writers.begin(), writers.end(), [](const ScadaObject *a, const ScadaObject *b) {
        return std::make_pair(a->scenePos().x(), a->scenePos().y()) <
               std::make_pair(b->scenePos().x(), b->scenePos().y());
    });
    if (writers.isEmpty())
        return false;
    const int index = pick(int(writers.size()));
    const QPoint at = view->mapFromScene(writers.at(index)->sceneBoundingRect().center());
    if (!view->viewport()->rect().contains(at))
        return false;
    record(QStringLiteral("click-write item %1 of %2 on page %3")
               .arg(index)
               .arg(writers.size())
               .arg(window->pageId));
    m_touchedView = view;
    m_opener = view;
    QPointer<QWidget> viewport = view->viewport();
    later([viewport, at] {
        if (viewport)
            click(viewport, at);
    });
    return true;
}
