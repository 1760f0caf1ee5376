#include "core/tagstateintake.h"
#include "core/tagvaluetable.h"

#include "support/onestepperturn.h"

#include <QSignalSpy>

#include <QtTest>

#include <functional>

// A frame of a whole plant's tag states goes into the table in slices: the event loop runs
// while it is part-way in, and the table, the signals and the debug lines come out as if
// every frame had gone in whole, in the order the frames came.
namespace {

pEtiketItem_t state(quint32 id, unsigned char value)
{
    pEtiketItem_t item;
    item.tagId = id;
    item.typeCode = 0; // int16, high byte first
    item.time = 1700000000 + value;
    item.rawValue[1] = value;
    return item;
}

// Every id of the table, some twice (the later wins), and ids without a slot.
QVector<pEtiketItem_t> plantFrame(unsigned char value)
{
    QVector<pEtiketItem_t> states;
    for (quint32 id = 0; id < quint32(TagValueTable::TagCount); ++id)
        states.append(state(id, value));
    states.append(state(5, value + 1));
    states.append(state(70000, value));
    return states;
}

bool sameTable(const TagValueTable &a, const TagValueTable &b)
{
    for (quint32 id = 0; id < quint32(TagValueTable::TagCount); ++id) {
        if (*a.peek(id) != *b.peek(id))
            return false;
    }
    return true;
}

// Counts the turns of the event loop that find the intake part-way through its frames.
class LoopProbe
{
public:
    explicit LoopProbe(const TagStateIntake &intake)
        : m_intake(intake)
    {
        post();
    }
    int turnsWhileBusy() const { return m_turns; }

private:
    void post()
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                if (!m_intake.isBusy())
                    return;
                ++m_turns;
                post();
            },
            Qt::QueuedConnection);
    }
    const TagStateIntake &m_intake;
    QObject m_context;
    int m_turns = 0;
};

} // namespace

class TstTagStateIntake : public QObject
{
    Q_OBJECT
private slots:
    void framesGoInAsIfWhole_data();
    void framesGoInAsIfWhole();
    void linesReadTheWholeFrameBack();
    void supersededStatesWaitNoMore();
};

void TstTagStateIntake::framesGoInAsIfWhole_data()
{
    QTest::addColumn<QList<QVector<pEtiketItem_t>>>("frames");
    QTest::addColumn<bool>("sliced");
    const QVector<pEtiketItem_t> poll{state(5, 9), state(6, 9), state(64000, 9)};
    QTest::newRow("a poll's frame, at once") << QList<QVector<pEtiketItem_t>>{poll} << false;
    QTest::newRow("a plant's frame") << QList<QVector<pEtiketItem_t>>{plantFrame(1)} << true;
    // A poll's answer that comes while a plant's frame is going in waits behind it.
    QTest::newRow("a poll's frame behind a plant's")
        << QList<QVector<pEtiketItem_t>>{plantFrame(1), poll} << true;
    QTest::newRow("two plant frames") << QList<QVector<pEtiketItem_t>>{plantFrame(1), plantFrame(2)} << true;
}

void TstTagStateIntake::framesGoInAsIfWhole()
{
    QFETCH(QList<QVector<pEtiketItem_t>>, frames);
    QFETCH(bool, sliced);
    const OneStepPerTurn oneStep;
    TagValueTable whole;
    for (const QVector<pEtiketItem_t> &frame : qAsConst(frames)) {
        for (const pEtiketItem_t &item : frame)
            whole.apply(item);
    }

    TagValueTable table;
    TagStateIntake intake(table);
    QSignalSpy applied(&intake, &TagStateIntake::frameApplied);
    LoopProbe probe(intake);
    // The later frames arrive once the first is under way.
    intake.take(frames.first());
    QCoreApplication::processEvents();
    for (int i = 1; i < frames.size(); ++i)
        intake.take(frames.at(i));
    if (!sliced) {
        QVERIFY(!intake.isBusy());
        QCOMPARE(applied.count(), 1);
    }
    QTRY_VERIFY(!intake.isBusy());
    // Frames that came while others waited went in with them.
    QVERIFY(applied.count() >= 1 && applied.count() <= frames.size());
    if (sliced)
        QVERIFY2(probe.turnsWhileBusy() > 10, qPrintable(QString::number(probe.turnsWhileBusy())));
    QVERIFY(sameTable(table, whole));
}

void TstTagStateIntake::linesReadTheWholeFrameBack()
{
    const OneStepPerTurn oneStep;
    TagValueTable table;
    TagStateIntake intake(table);
    bool wanted = true;
    intake.setLines([&wanted] { return wanted; },
                    [&table](const pEtiketItem_t &item) {
                        QVariant value;
                        table.read(&value, item.tagId);
                        return QStringLiteral("%1=%2").arg(item.tagId).arg(TagValueTable::valueText(value));
                    });
    QSignalSpy applied(&intake, &TagStateIntake::frameApplied);
    QSignalSpy lines(&intake, &TagStateIntake::linesReady);
    const QVector<pEtiketItem_t> frame = plantFrame(3);
    intake.take(frame);
    QTRY_COMPARE(lines.count(), 1);
    QCOMPARE(applied.count(), 1);
    const QStringList got = lines.first().first().toStringList();
    QCOMPARE(got.size(), frame.size());
    // Read back once the frame is in: tag 5's first state shows the later one's value.
    QCOMPARE(got.at(5), QStringLiteral("5=4"));
    QCOMPARE(got.at(6), QStringLiteral("6=3"));
    QCOMPARE(got.at(TagValueTable::TagCount), QStringLiteral("5=4"));

    // Without the overlay no lines are made.
    wanted = false;
    intake.take(plantFrame(4));
    QTRY_COMPARE(applied.count(), 2);
    QVERIFY(!intake.isBusy());
    QCOMPARE(lines.count(), 1);
}

// A server faster than the intake: frame after frame comes while the first is going in.
// What waits stays one state per tag, a tag's older states never go in, and a frame's
// tags that no later frame carries still do.
void TstTagStateIntake::supersededStatesWaitNoMore()
{
    const OneStepPerTurn oneStep;
    auto range = [](quint32 from, quint32 to, unsigned char value) {
        QVector<pEtiketItem_t> states;
        for (quint32 id = from; id < to; ++id)
            states.append(state(id, value));
        return states;
    };
    TagValueTable table;
    TagStateIntake intake(table);
    QSignalSpy applied(&intake, &TagStateIntake::frameApplied);
    intake.take(plantFrame(1));
    QCoreApplication::processEvents();
    QVERIFY(intake.isBusy());
    int mostWaiting = 0;
    for (unsigned char value = 10; value < 50; ++value) {
        intake.take(plantFrame(value));
        mostWaiting = std::max(mostWaiting, intake.waitingStates());
    }
    intake.take(range(100, 10000, 60)); // carries tags the next one does not
    intake.take(range(5000, 20000, 61));
    mostWaiting = std::max(mostWaiting, intake.waitingStates());
    QVERIFY2(mostWaiting <= TagValueTable::TagCount, qPrintable(QString::number(mostWaiting)));
    QTRY_VERIFY(!intake.isBusy());
    QVERIFY(applied.count() >= 1);

    TagValueTable whole;
    for (const auto &frame : {plantFrame(49), range(100, 10000, 60), range(5000, 20000, 61)}) {
        for (const pEtiketItem_t &item : frame)
            whole.apply(item);
    }
    QVERIFY(sameTable(table, whole));
    QCOMPARE(table.peek(4999)->rawValue[1], (unsigned char)60);
    QCOMPARE(table.peek(5000)->rawValue[1], (unsigned char)61);
    QCOMPARE(table.peek(30000)->rawValue[1], (unsigned char)49);
}

QTEST_MAIN(TstTagStateIntake)
#include "tst_tagstateintake.moc"
