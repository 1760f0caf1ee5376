/*
 * Checks the changes found between one active-alarm list and the next when both are read in the
 * frames they came in. entry() makes records, received() packs them into a message,
 * AlarmLogFrame::take() turns that into a frame, and ActiveAlarmListDiff::next() compares it with
 * the frame of the call before. The diff therefore carries state, and lists must be given to it in
 * the order they arrive. Results are held against findings written by hand, against reference(),
 * which compares decoded lists in a plain way, and against a diff that got no hint about equal
 * leading bytes.
 */
#include "alarms/activealarmlistdiff.h"

#include "QorvexApi/message/messageparser.h"
#include "QorvexApi/user/activealarmsmessage.h"
#include "QorvexApi/user/alarmlogframe.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

using namespace vorn::ruvo;

namespace {

// All fields follow from the log id, so two calls with the same arguments give equal records and a
// test changes just what it means to change. The alarm id repeats after 1000 entries (1 and 1001
// share alarm 1), which is harmless because lists are matched by log id.
AlarmLog entry(int logId, int state = AlarmTriggered, const QString &acknowledger = {})
{
    AlarmLog log;
    log.logId = logId;
    log.alarmId = logId % 1000;
    log.value = 1.5 * logId;
    log.state = state;
    log.time1 = 1700000000000 + logId;
    log.acknowledger = acknowledger;
    return log;
}

// A received frame of the list: as sent, or with another count (-1: as sent) or cut after
// `keep` parameter bytes (the end byte kept).
msg::Message received(const QList<AlarmLog> &alarms, int keep = -1, int count = -1)
{
    user::ActiveAlarmsMessage sent;
    QList<AlarmLog *> records;
    for (const AlarmLog &alarm : alarms)
        records.append(const_cast<AlarmLog *>(&alarm));
    sent.setAlarmData(records);
    sent.setAlarmLevel(3);
    QByteArray bytes(sent.getBuffer(), sent.getBufferSize());
    // The count is the first parameter, a little-endian 32-bit number. Since -1 stands for "as
    // sent", a test of a negative count has to use another value such as -2.
    if (count != -1)
        qToLittleEndian<qint32>(count, bytes.data() + msg::Message::ParameterOffset);
    // Only the parameter bytes are cut. A keep beyond their end removes nothing and just adds one
    // more end byte.
    if (keep >= 0)
        bytes = bytes.left(msg::Message::ParameterOffset + keep) + char(msg::Message::EndOfMessageCell);
    msg::Message in;
    in.setBuffer(bytes.constData(), bytes.size());
    return in;
}

// Gives a change as short text so that whole lists of findings can be compared at once. An update
// also carries its column bits: "upd 3:7" is log id 3 with bits 0, 1 and 2 set.
QString describe(const ActiveAlarmChange &change)
{
    switch (change.kind) {
    case ActiveAlarmChange::Insert:
        return QStringLiteral("ins %1").arg(change.alarm.logId);
    case ActiveAlarmChange::Update:
        return QStringLiteral("upd %1:%2").arg(change.alarm.logId).arg(change.columns);
    case ActiveAlarmChange::Remove:
        return QStringLiteral("rem %1").arg(change.alarm.logId);
    }
    return QString();
}

// One entry per log id: its first record.
QList<AlarmLog> firsts(const QList<AlarmLog> &list)
{
    // The order is kept and later records of a log id are dropped: ids 1, 2, 3, 4, 2, 5 give 1 to
    // 5 with the record 2 that came first.
    QList<AlarmLog> unique;
    QSet<int> seen;
    for (const AlarmLog &a : list) {
        if (!seen.contains(a.logId)) {
            seen.insert(a.logId);
            unique.append(a);
        }
    }
    return unique;
}

// The plain comparison of two decoded lists.
QStringList reference(const QList<AlarmLog> &before, const QList<AlarmLog> &after)
{
    // Findings come in a fixed order that the diff must share: inserts and updates as they stand
    // in the new list, then removals as they stood in the old one.
    const QList<AlarmLog> old = firsts(before);
    const QList<AlarmLog> now = firsts(after);
    QHash<int, AlarmLog> oldByLog;
    for (const AlarmLog &a : old)
        oldByLog.insert(a.logId, a);
    QSet<int> nowLogs;
    QStringList findings;
    for (const AlarmLog &a : now) {
        nowLogs.insert(a.logId);
        if (!oldByLog.contains(a.logId)) {
            findings << QStringLiteral("ins %1").arg(a.logId);
            continue;
        }
        const AlarmLog &p = oldByLog.value(a.logId);
        // The whole record is compared, so a change in a field without a column, such as the
        // value, still gets past this line and is reported with no column bits.
        if (a == p)
            continue;
        // One bit for each column whose content differs. Both times feed the event time column, so
        // a change in either sets the same bit.
        int columns = 0;
        columns |= a.state != p.state ? 1 << AAC_State : 0;
        columns |= a.acknowledger != p.acknowledger ? 1 << AAC_Acknowledger : 0;
        columns |= a.ackMessage != p.ackMessage ? 1 << AAC_AckMessage : 0;
        columns |= a.time1 != p.time1 || a.time2 != p.time2 ? 1 << AAC_EventTime : 0;
        findings << QStringLiteral("upd %1:%2").arg(a.logId).arg(columns);
    }
    for (const AlarmLog &a : old) {
        if (!nowLogs.contains(a.logId))
            findings << QStringLiteral("rem %1").arg(a.logId);
    }
    return findings;
}

} // namespace

// Lets a test data column carry a list of alarms. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(QList<AlarmLog>)

// The comparison of each active-alarm list with the last one in the frames they came in.
class TstActiveAlarmListDiff : public QObject
{
    Q_OBJECT
private slots:
    void recordsAsTheDecoderReadsThem_data();
    void recordsAsTheDecoderReadsThem();
    void findings_data();
    void findings();
    void randomListsAgainstPlainComparison();
    void leadFoundAsTheFrameCameIn();
};

void TstActiveAlarmListDiff::recordsAsTheDecoderReadsThem_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("records");
    const QList<AlarmLog> three{entry(1), entry(2, AlarmAcknowledged, "ann"), entry(3)};
    // The number of parameter bytes, which is what received() takes as keep: the buffer without
    // the fixed parts of the frame.
    const int whole = received(three).getBufferSize() - msg::Message::SizeOfAllFrame;
    QTest::newRow("whole") << -1 << -1 << 3;
    QTest::newRow("cut in the last record") << whole - 5 << -1 << 2;
    // A record with empty texts takes 46 bytes, and "ann" adds 3 to the second. The count and two
    // records end at 4 + 46 + 49 = 99; 43 more bytes leave the third record 3 short, so it must
    // not be taken.
    QTest::newRow("cut in a text count") << 4 + 46 + 46 + 3 + 43 << -1 << 2;
    // Two of the four count bytes are not a count, so the list is empty.
    QTest::newRow("cut in the count") << 2 << -1 << 0;
    QTest::newRow("no parameters") << 0 << -1 << 0;
    QTest::newRow("count below the records") << -1 << 2 << 2;
    // The count is only an upper limit; reading also stops when the bytes hold no further whole
    // record.
    QTest::newRow("count above the records") << -1 << 9 << 3;
    QTest::newRow("negative count") << -1 << -2 << 0;
}

// Records are spanned and read where they lie exactly as the list's decoder takes them.
void TstActiveAlarmListDiff::recordsAsTheDecoderReadsThem()
{
    QFETCH(int, keep);
    QFETCH(int, count);
    QFETCH(int, records);
    const QList<AlarmLog> three{entry(1), entry(2, AlarmAcknowledged, "ann"), entry(3)};
    msg::Message in = received(three, keep, count);
    // The plain decoder reads the message before take() is called on it. The other tests keep the
    // same order.
    const QList<AlarmLog> decoded = user::ActiveAlarmsMessage(in).getAlarmData();
    QCOMPARE(decoded.size(), records);
    const user::AlarmLogFrame frame = user::AlarmLogFrame::take(in);
    ActiveAlarmListDiff diff;
    const ActiveAlarmChanges changes = diff.next(frame);
    // A new diff has no earlier list, so every record is an insert and the number of changes
    // equals the number of records read.
    QCOMPARE(changes.size(), records);
    QCOMPARE(diff.entries(), decoded);
    // Log id 1 is in the triggered state and comes first, so any list with at least one record has
    // a triggered alarm.
    QCOMPARE(diff.anyTriggered(), records > 0);
}

void TstActiveAlarmListDiff::findings_data()
{
    QTest::addColumn<QList<AlarmLog>>("previous");
    QTest::addColumn<QList<AlarmLog>>("next");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("expected");

    // Index n holds log id n + 1. The helpers below each change a copy and leave this list as it
    // is.
    QList<AlarmLog> five;
    for (int logId = 1; logId <= 5; ++logId)
        five << entry(logId);
    auto with = [&five](int index, const AlarmLog &alarm) {
        QList<AlarmLog> list = five;
        list[index] = alarm;
        return list;
    };
    auto without = [&five](int index) {
        QList<AlarmLog> list = five;
        list.removeAt(index);
        return list;
    };
    auto inserted = [&five](int index, const AlarmLog &alarm) {
        QList<AlarmLog> list = five;
        list.insert(index, alarm);
        return list;
    };
    // State, acknowledger and message differ from entry(3), which sets the bits 1 + 2 + 4 = 7 in
    // the rows that use it.
    AlarmLog acked = entry(3, AlarmAcknowledged, QStringLiteral("operator"));
    acked.ackMessage = QStringLiteral("seen");
    AlarmLog valueOnly = entry(3);
    valueOnly.value = -7;
    const QList<AlarmLog> none;

    QTest::newRow("first list") << none << five << -1
                                << QStringList{"ins 1", "ins 2", "ins 3", "ins 4", "ins 5"};
    QTest::newRow("equal list") << five << five << -1 << QStringList{};
    // The two texts make record 3 longer by 12 bytes and shift all that follow. Records 4 and 5
    // then lie elsewhere but are equal, and must not be reported.
    QTest::newRow("one change, longer") << five << with(2, acked) << -1 << QStringList{"upd 3:7"};
    QTest::newRow("one change back, shorter") << with(2, acked) << five << -1 << QStringList{"upd 3:7"};
    // The value has no column of its own, so the record is reported as updated with a mask of 0.
    QTest::newRow("unshown field") << five << with(2, valueOnly) << -1 << QStringList{"upd 3:0"};
    // Log id 1 changes only its state, bit 0; log id 5 changes state and acknowledger, 1 + 2 = 3.
    // The records between them must stay unreported.
    QList<AlarmLog> twoApart = with(0, entry(1, AlarmIdle));
    twoApart[4] = entry(5, AlarmAcknowledged, QStringLiteral("x"));
    QTest::newRow("two changes apart") << five << twoApart << -1 << QStringList{"upd 1:1", "upd 5:3"};
    QTest::newRow("insert first") << five << inserted(0, entry(9)) << -1 << QStringList{"ins 9"};
    QTest::newRow("insert inside") << five << inserted(2, entry(9)) << -1 << QStringList{"ins 9"};
    QTest::newRow("insert last") << five << inserted(5, entry(9)) << -1 << QStringList{"ins 9"};
    QTest::newRow("remove first") << five << without(0) << -1 << QStringList{"rem 1"};
    QTest::newRow("remove inside") << five << without(2) << -1 << QStringList{"rem 3"};
    QTest::newRow("remove last") << five << without(4) << -1 << QStringList{"rem 5"};
    QTest::newRow("all gone") << five << none << -1
                              << QStringList{"rem 1", "rem 2", "rem 3", "rem 4", "rem 5"};
    // Another log id in the same place is a new alarm and a lost one, not an update. The insert
    // comes first because removals are listed last.
    QTest::newRow("replaced inside") << five << with(2, entry(9)) << -1 << QStringList{"ins 9", "rem 3"};
    AlarmLog second = entry(2, AlarmAcknowledged, QStringLiteral("operator"));
    second.ackMessage = QStringLiteral("seen");
    QList<AlarmLog> mixed = with(1, second);
    // Index 3 is log id 4, so the new list reads 1, 2 (changed), 3, 5, 8.
    mixed.removeAt(3);
    mixed.append(entry(8));
    QTest::newRow("change, removal and insert")
        << five << mixed << -1 << QStringList{"upd 2:7", "ins 8", "rem 4"};
    QList<AlarmLog> swapped = five;
    swapped.swapItemsAt(1, 3);
    // The order of the list is no finding; only the content under each log id counts.
    QTest::newRow("reordered") << five << swapped << -1 << QStringList{};
    QList<AlarmLog> moved = five;
    moved.move(0, 4);
    moved[4] = entry(1, AlarmIdle);
    QTest::newRow("moved and changed") << five << moved << -1 << QStringList{"upd 1:1"};
    // The second record 2 differs from the first, but it is ignored because the first decides.
    QTest::newRow("log id again, first counts")
        << five << inserted(4, entry(2, AlarmIdle)) << -1 << QStringList{};
    // Here the changed record 4 stands before the old one and takes over, although the old one is
    // still in the list.
    QTest::newRow("log id again, earlier changed")
        << five << inserted(0, entry(4, AlarmIdle)) << -1 << QStringList{"upd 4:1"};
    QTest::newRow("log id no longer twice")
        << inserted(4, entry(2, AlarmIdle)) << five << -1 << QStringList{};
    // While record 2 was listed twice, the triggered one counted. Now only the idle one is left,
    // so it is compared with the triggered one and its state has changed.
    QTest::newRow("twice, then the first leaves")
        << inserted(4, entry(2, AlarmIdle)) << without(1) + QList<AlarmLog>{entry(2, AlarmIdle)} << -1
        << QStringList{"upd 2:1"};
    const int oneRecord = 46;
    // 4 + 3 * 46 + 10 = 152 bytes hold three whole records and a piece of the fourth, so 4 and 5
    // count as gone.
    QTest::newRow("cut in a record") << five << five << 4 + 3 * oneRecord + 10
                                     << QStringList{"rem 4", "rem 5"};
    QTest::newRow("cut before the records")
        << five << five << 3 << QStringList{"rem 1", "rem 2", "rem 3", "rem 4", "rem 5"};
    QTest::newRow("whole again after a cut") << without(4) << five << -1 << QStringList{"ins 5"};
}

// What each list changes, matched by log id: only changed records are told, a log id
// listed twice counts once (its first record), and a frame cut short ends its list at
// the last whole record.
void TstActiveAlarmListDiff::findings()
{
    QFETCH(QList<AlarmLog>, previous);
    QFETCH(QList<AlarmLog>, next);
    QFETCH(int, keep);
    QFETCH(QStringList, expected);

    ActiveAlarmListDiff diff;
    // The first list only sets the state to compare with, and its findings are dropped. The cut
    // applies to the second frame alone.
    msg::Message first = received(previous);
    diff.next(user::AlarmLogFrame::take(first));
    msg::Message second = received(next, keep);
    const QList<AlarmLog> decoded = user::ActiveAlarmsMessage(second).getAlarmData();
    QStringList seen;
    for (const ActiveAlarmChange &change : diff.next(user::AlarmLogFrame::take(second)))
        seen << describe(change);
    QCOMPARE(seen, expected);
    // The same findings are also asked of the plain comparison, which checks that helper against
    // rows written by hand before the random test relies on it.
    QCOMPARE(seen, reference(previous, decoded));
    QCOMPARE(diff.entries(), firsts(decoded));
}

// Long runs of lists, each a few edits away from the last (changed records, inserts,
// removals, moves, log ids listed twice, frames cut short or with another count): the
// findings are those of the plain comparison of the decoded lists, and what is kept is the
// decoded list. Lists come with what was found as they were offered: the bytes they begin
// with alike with the last one, or (wrongly, for a copy of the last one elsewhere) the whole
// list, which must not be believed.
void TstActiveAlarmListDiff::randomListsAgainstPlainComparison()
{
    // The fixed seed gives the same lists in every run, so a failure can be repeated.
    QRandomGenerator random(27);
    for (int run = 0; run < 40; ++run) {
        ActiveAlarmListDiff diff;
        QList<AlarmLog> list;
        QList<AlarmLog> kept; // as decoded from the last frame
        user::AlarmLogFrame keptFrame;
        msg::Message keptCopy; // the last list's bytes again, elsewhere
        int nextLogId = 1;
        for (int step = 0; step < 60; ++step) {
            const int edits = int(random.bounded(4));
            // The loop goes on past the chosen number of edits while the list is empty, so it
            // always ends with at least one record. An empty list still reaches the diff when the
            // frame is cut early or announces 0 records.
            for (int e = 0; e < edits || list.isEmpty(); ++e) {
                // Kinds 0 and 1 both insert, which makes the lists tend to grow, as only kind 2
                // removes.
                const int kind = int(random.bounded(8));
                const int at = list.isEmpty() ? 0 : int(random.bounded(list.size()));
                if (kind <= 1 || list.isEmpty()) {
                    // Fresh log ids are never used again within a run, so a repeated id can only
                    // come from the last kind of edit.
                    list.insert(list.isEmpty() ? 0 : int(random.bounded(list.size() + 1)),
                                entry(nextLogId++));
                } else if (kind == 2) {
                    list.removeAt(at);
                } else if (kind == 3) {
                    list[at].state = int(random.bounded(3));
                    list[at].acknowledger =
                        list[at].state == AlarmAcknowledged ? QStringLiteral("op") : QString();
                } else if (kind == 4) {
                    // The text is 0 to 11 characters long, so this edit also moves the records
                    // behind it in the frame.
                    list[at].ackMessage = QString(int(random.bounded(12)), QLatin1Char('m'));
                } else if (kind == 5) {
                    list[at].value += 1;
                } else if (kind == 6) {
                    list.move(at, int(random.bounded(list.size())));
                } else {
                    // The copy keeps its log id and may land before or after its source, so it can
                    // become the record that counts.
                    AlarmLog again = list.at(at);
                    again.state = int(random.bounded(3));
                    list.insert(int(random.bounded(list.size() + 1)), again);
                }
            }
            // Now and then a frame cut short or announcing another count.
            int keep = -1;
            int count = -1;
            // About one frame in ten is cut and one in ten gets another count, from 0 up to two
            // more than the list holds. Both never happen to the same frame.
            const int odd = int(random.bounded(10));
            if (odd == 0)
                keep = int(random.bounded(4 + 46 * (list.size() + 1)));
            else if (odd == 1)
                count = int(random.bounded(list.size() + 3));
            msg::Message in = received(list, keep, count);
            // A second message with the same content but its own buffer. It serves the next step
            // as the look-alike of the last list.
            msg::Message copy = received(list, keep, count);
            const QList<AlarmLog> decoded = user::ActiveAlarmsMessage(in).getAlarmData();
            const user::AlarmLogFrame frame = user::AlarmLogFrame::take(in);
            ActiveAlarmListDiff::KnownLead lead;
            // 0 gives no lead, 1 the true number of equal bytes with the very frame the diff saw
            // last, and 2 a claim that the whole frame is equal, tied to the look-alike. The
            // findings must be the same in all three cases, so the diff may only use a lead that
            // names its own last frame.
            const int known = int(random.bounded(3));
            if (known == 1)
                lead = {keptFrame, keptFrame.commonLead(frame)};
            else if (known == 2)
                lead = {user::AlarmLogFrame::take(keptCopy), frame.size()};
            QStringList seen;
            for (const ActiveAlarmChange &change : diff.next(frame, lead))
                seen << describe(change);
            QCOMPARE(seen, reference(kept, decoded));
            // These are replaced only after the comparison above, which still needs the list of
            // the step before. Keeping the frame itself, not just its records, lets the next step
            // ask it for the common lead.
            kept = decoded;
            keptFrame = frame;
            keptCopy = std::move(copy);
            QCOMPARE(diff.entries(), firsts(decoded));
            // This looks at all decoded records, not at the first of each log id: a triggered
            // repeat counts even when the record that decides is idle.
            const bool anyTriggered = std::any_of(
                decoded.begin(), decoded.end(), [](const AlarmLog &a) { return a.state == AlarmTriggered; });
            QCOMPARE(diff.anyTriggered(), anyTriggered);
        }
    }
}

// The last test is defined below, which is fine because the class above already declares it.
QTEST_GUILESS_MAIN(TstActiveAlarmListDiff)
void TstActiveAlarmListDiff::leadFoundAsTheFrameCameIn()
{
    // Lists large enough to come in a buffer of their own, through the connection's parser
    // in pieces: what it found alike as a list came in stands in for comparing the bytes
    // again, and must give what comparing them gives.
    QList<AlarmLog> alarms;
    // 4000 records of 46 bytes make more than 184000 bytes, so each list needs at least four of
    // the pieces below.
    for (int i = 0; i < 4000; ++i)
        alarms.append(entry(i + 1));
    QList<AlarmLog> changedLate = alarms;
    // Record 3991 begins 183544 bytes into the parameters, so nearly all of the list is equal. The
    // change in record 3 comes after 96 bytes and leaves almost nothing equal.
    changedLate[3990] = entry(3991, AlarmAcknowledged, QStringLiteral("op"));
    QList<AlarmLog> changedEarly = alarms;
    changedEarly[2] = entry(3, AlarmAcknowledged);
    // One parser takes all the lists in turn, as a connection would, so it can compare each with
    // the one before while it comes in.
    msg::MessageParser parser;
    auto arrive = [&parser](const QList<AlarmLog> &list) {
        msg::Message sent = received(list);
        const QByteArray bytes(sent.getBuffer(), sent.getBufferSize());
        // The last piece is shorter, and the message must be whole once it has been added, as the
        // single parse call after the loop expects.
        for (int at = 0; at < bytes.size(); at += 50000)
            parser.appendBinaryData(bytes.constData() + at, std::min(50000, int(bytes.size()) - at));
        msg::Message in;
        const bool whole = parser.parseNextMessage(in);
        Q_ASSERT(whole);
        return user::AlarmLogFrame::take(in);
    };
    // Counts the equal bytes from the start, up to the end of the shorter frame. This is the
    // answer commonLead() has to give, however it gets it.
    auto plainLead = [](const user::AlarmLogFrame &a, const user::AlarmLogFrame &b) {
        int at = 0;
        while (at < std::min(a.size(), b.size()) && a.bytes()[at] == b.bytes()[at])
            ++at;
        return at;
    };
    user::AlarmLogFrame last = arrive(alarms);
    // Each list is compared with its predecessor, which covers equal lists, a late difference, an
    // early one, and a return to the unchanged list.
    for (const QList<AlarmLog> &list : {alarms, changedLate, changedEarly, alarms, alarms}) {
        const user::AlarmLogFrame next = arrive(list);
        QCOMPARE(last.commonLead(next), plainLead(last, next));
        // Asked the other way round, the answer must not depend on which of the two frames came in
        // later.
        QCOMPARE(next.commonLead(last), plainLead(last, next));
        // The findings with that lead are those without any.
        ActiveAlarmListDiff led;
        ActiveAlarmListDiff plain;
        // Both diffs start from the same frame, so the lead passed in the next call is the only
        // difference between them.
        led.next(last);
        plain.next(last);
        QStringList ledFindings;
        for (const ActiveAlarmChange &change : led.next(next, {last, last.commonLead(next)}))
            ledFindings << describe(change);
        QStringList plainFindings;
        for (const ActiveAlarmChange &change : plain.next(next))
            plainFindings << describe(change);
        QCOMPARE(ledFindings, plainFindings);
        last = next;
    }
    // What was known of a frame since freed says nothing of another one.
    const user::AlarmLogFrame orphan = arrive(changedLate);
    // This gives up the frame that orphan was compared with on arrival.
    last = user::AlarmLogFrame();
    // This frame is built from a list and never went through the parser. Its equal bytes with
    // orphan have to be counted afresh, even if its memory happens to lie where the freed frame
    // was.
    const user::AlarmLogFrame other = user::AlarmLogFrame::fromList(alarms);
    QCOMPARE(orphan.commonLead(other), plainLead(orphan, other));
}

#include "tst_activealarmlistdiff.moc"
