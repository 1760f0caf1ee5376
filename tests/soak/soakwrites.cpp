// Value writes against the server's word: every write the client sends on a
// quiet link reaches the server, written or refused, and a refused one is
// told to the operator once the session's server has shown that it names
// the writes it acknowledges.

#include "soak.h"

#include "core/comm.h"
#include "core/pendingwrites.h"
#include "pages/items/writerefusalnotice.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

void Soak::noteWriteSent(int tagId, qint64 number)
{
    const qint64 now = m_clock.elapsed();
    SentWrite write{tagId, number, now, alarmsQuiet(now)};
    // The value confirmed in a page item's dialog goes out as this write.
    if (std::exchange(m_confirmedValue.pending, false)) {
        write.typedKnown = true;
        write.typed = m_confirmedValue.value;
    }
    m_writes.append(write);
}

// OK pressed in a page item's value dialog: the value must go out, or the
// client must say why not.
void Soak::noteValueConfirmed(double value)
{
    const qint64 now = m_clock.elapsed();
    // The one before goes out as soon as its dialog closes: still waiting, it never will.
    if (m_confirmedValue.pending && m_confirmedValue.judged && !writeDisturbed(m_confirmedValue.at))
        failUnsentValue(now);
    m_confirmedValue = ConfirmedValue{true, value, now, alarmsQuiet(now)};
}

void Soak::failUnsentValue(qint64 now)
{
    fail(
        QStringLiteral("the value %1 confirmed with OK in a page item's dialog %2 ms ago on a quiet link was "
                       "neither sent to the server nor told as unsent")
            .arg(m_confirmedValue.value, 0, 'g', 10)
            .arg(now - m_confirmedValue.at));
}

// A message box after a confirmed value that did not go out: the client
// tells why it sent nothing.
void Soak::noteWriteWarning(QWidget *modal)
{
    auto *box = qobject_cast<StatusMesageDialog *>(modal);
    auto *spin = box ? box->findChild<QDoubleSpinBox *>() : nullptr;
    // A message hides its value box; a value dialog seen while it fades in shows it later.
    if (box && !(spin && !spin->isHidden()))
        m_confirmedValue.pending = false;
}

// The link was not quiet from then on: a new connection or a server command.
bool Soak::writeDisturbed(qint64 since) const
{
    return !m_connected || m_connectedSince > since || m_lastServerCommandAt >= since;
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
        const bool judged = write.judged && !writeDisturbed(write.at);
        if (w.hasMatch()) {
            write.state = SentWrite::Written;
            // Acknowledged under its number: from now on this session's
            // server names its writes, and a refused one must be told.
            if (write.judged)
                m_sessionNamesWrites = true;
            if (judged && m_options.writeFault == QLatin1String("false-notice"))
                QTimer::singleShot(PendingWrites::DefaultTimeoutMs + 100, Comm::instance(),
                                   [tag] { emit Comm::instance()->writeUnconfirmed(tag); });
            // The value the server took is the one confirmed in the dialog (the
            // client writes it as a float; the server prints six digits).
            const double got = w.captured(2).toDouble();
            if (judged && write.typedKnown &&
                !(std::abs(got - write.typed) <= 1e-5 * std::abs(write.typed) + 1e-6))
                fail(QStringLiteral("a write of tag %1 reached the server as %2, but %3 was confirmed in its "
                                    "dialog")
                         .arg(tag)
                         .arg(w.captured(2))
                         .arg(write.typed, 0, 'g', 10));
        } else {
            write.state = SentWrite::Refused;
            m_refusedTags.insert(tag);
            write.refusedAt = m_clock.elapsed();
            write.reason = r.captured(2);
            write.mustBeTold = m_sessionNamesWrites;
        }
        return;
    }
}

// The client reports a write that stayed unacknowledged for its timeout, in
// the order they were sent, naming only the tag: the write it means is the
// newest of that tag sent at least that long ago. Older ones the client let
// go unreported (sent while the server had named no write) are no match.
void Soak::noteWriteUnconfirmed(int tagId)
{
    const qint64 now = m_clock.elapsed();
    SentWrite *meant = nullptr;
    for (SentWrite &write : m_writes) {
        if (write.tag == tagId && !write.unconfirmed &&
            write.at <= now - PendingWrites::DefaultTimeoutMs + 50)
            meant = &write;
    }
    if (!meant)
        return;
    meant->unconfirmed = true;
    // Told on time, for a write the server wrote and acknowledged on a quiet
    // link: a refusal told that was none. (Told late, the GUI thread was held
    // and the acknowledgement may have waited behind the client's timer.)
    if (meant->state == SentWrite::Written && meant->judged && !writeDisturbed(meant->at) &&
        now - meant->at < PendingWrites::DefaultTimeoutMs + 2000)
        fail(QStringLiteral(
                 "the client told that a write of tag %1 was not confirmed, %2 ms after it was sent, "
                 "but the server wrote it and acknowledged it under its number")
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

// A write is judged while the link stays quiet from its sending to its
// verdict (no server command, no new connection); the rest are let go.
void Soak::checkWrites(qint64 now)
{
    static constexpr qint64 ReachMs = 10000;
    // The client reports a write unacknowledged for 5 s; its timer looks now and then.
    static constexpr qint64 TellMs = 12000;
    // A written one is kept past the client's timeout, so a refusal told for it is caught.
    static constexpr qint64 KeepWrittenMs = PendingWrites::DefaultTimeoutMs + 3000;
    const ConfirmedValue &confirmed = m_confirmedValue;
    if (confirmed.pending && confirmed.judged && !writeDisturbed(confirmed.at) &&
        now - confirmed.at > ReachMs)
        failUnsentValue(now);
    if (confirmed.pending && (writeDisturbed(confirmed.at) || now - confirmed.at > ReachMs))
        m_confirmedValue.pending = false;
    for (int i = 0; i < m_writes.size();) {
        SentWrite &w = m_writes[i];
        if (w.unconfirmed && !w.told)
            w.told = refusalNoticeShown(w.tag);
        const bool disturbed = !w.judged || writeDisturbed(w.at);
        const bool done =
            w.state == SentWrite::Written || (w.state == SentWrite::Refused && (!w.mustBeTold || w.told));
        if (done && !disturbed && !std::exchange(w.counted, true))
            ++(w.state == SentWrite::Written ? m_writesReached
               : w.mustBeTold                ? m_writesRefusedTold
                                             : m_writesRefused);
        // A write let go waits a while for the server's word, which belongs to it and no later one.
        if ((done && (w.state != SentWrite::Written || now - w.at > KeepWrittenMs)) ||
            (disturbed && now - w.at > 30000)) {
            m_writes.removeAt(i);
            continue;
        }
        if (!disturbed && w.state == SentWrite::Waiting && now - w.at > ReachMs)
            fail(QStringLiteral(
                     "a write of tag %1 sent %2 ms ago on a quiet link never reached the server (it "
                     "said neither written nor refused)")
                     .arg(w.tag)
                     .arg(now - w.at));
        if (!disturbed && w.state == SentWrite::Refused && now - w.refusedAt > TellMs)
            fail(QStringLiteral("the server refused a write of tag %1 (%2) %3 ms ago and the client has not "
                                "told it")
                     .arg(w.tag)
                     .arg(w.reason)
                     .arg(now - w.refusedAt));
        ++i;
    }
}
