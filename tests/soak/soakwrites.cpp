// Value writes against the server's word: every write the client sends on a
// quiet link reaches the server, written or refused, and a refused one is
// told to the operator once the session's server has shown that it names
// the writes it acknowledges.

#include "soak.h"

#include "core/comm.h"
#include "pages/items/writerefusalnotice.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>

void Soak::noteWriteSent(int tagId)
{
    const qint64 now = m_clock.elapsed();
    m_writes.append(SentWrite{tagId, now, alarmsQuiet(now)});
}

void Soak::noteWriteLine(const QString &line)
{
    static const QRegularExpression wrote(QStringLiteral("\" wrote tag (\\d+) = "));
    static const QRegularExpression refused(
        QStringLiteral("write of tag (\\d+) by \"[^\"]*\" refused: (.*)$"));
    const QRegularExpressionMatch w = wrote.match(line);
    const QRegularExpressionMatch r = refused.match(line.trimmed());
    if (!w.hasMatch() && !r.hasMatch())
        return;
    const int tag = (w.hasMatch() ? w : r).captured(1).toInt();
    for (SentWrite &write : m_writes) {
        if (write.tag != tag || write.state != SentWrite::Waiting)
            continue;
        if (w.hasMatch()) {
            write.state = SentWrite::Written;
            // Acknowledged under its number: from now on this session's
            // server names its writes, and a refused one must be told.
            if (write.judged)
                m_sessionNamesWrites = true;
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

void Soak::noteWriteUnconfirmed(int tagId)
{
    for (SentWrite &write : m_writes) {
        if (write.tag == tagId && !write.unconfirmed && write.state != SentWrite::Written) {
            write.unconfirmed = true;
            return;
        }
    }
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
    for (int i = 0; i < m_writes.size();) {
        SentWrite &w = m_writes[i];
        if (w.unconfirmed && !w.told)
            w.told = refusalNoticeShown(w.tag);
        const bool disturbed =
            !w.judged || !m_connected || m_connectedSince > w.at || m_lastServerCommandAt >= w.at;
        const bool done =
            w.state == SentWrite::Written || (w.state == SentWrite::Refused && (!w.mustBeTold || w.told));
        if (done && !disturbed)
            ++(w.state == SentWrite::Written ? m_writesReached
               : w.mustBeTold                ? m_writesRefusedTold
                                             : m_writesRefused);
        // A write let go waits a while for the server's word, which belongs to it and no later one.
        if (done || (disturbed && now - w.at > 30000)) {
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
