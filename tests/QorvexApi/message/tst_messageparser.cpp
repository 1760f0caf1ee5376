#include "QorvexApi/buffer/abstractdatabuffer.h"
#include "QorvexApi/message/message.h"
#include "QorvexApi/message/messageparser.h"

#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

using vorn::ruvo::msg::Message;
using vorn::ruvo::msg::MessageParser;

namespace {

QByteArray int32Bytes(int v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), 4);
}

// A frame with the given msgId and parameterCount parameter bytes of 0x5a.
QByteArray frame(short msgId, int parameterCount = 0)
{
    QByteArray f;
    f.append(char(0x13));
    f.append(int32Bytes(26 + parameterCount));
    f.append(reinterpret_cast<const char *>(&msgId), 2);
    f.append(QByteArray(24, char(0x01)));
    f.append(QByteArray(parameterCount, char(0x5a)));
    f.append(char(0xec));
    return f;
}

// A start byte and a length that cannot be a frame, padded to 32 bytes.
QByteArray falseStart(int length, char filler = 0)
{
    QByteArray f;
    f.append(char(0x13));
    f.append(int32Bytes(length));
    f.append(QByteArray(27, filler));
    return f;
}

} // namespace

using Pieces = QList<QByteArray>;
using Counts = QList<int>;

class TestMessageParser : public QObject
{
    Q_OBJECT

private:
    void framesTaken(bool inPlace);

private slots:
    void frames_data();
    void frames();
    // The same pieces written straight into the store where it can take them.
    void framesWrittenInPlace_data() { frames_data(); }
    void framesWrittenInPlace() { framesTaken(true); }
    void compactionNearThreshold();
    void storeReadEmptyStartsAtItsFront();
    void clearDropsAnIncompleteFrame();
    void largeFrameKeepsItsBytes();
    void largeFrameKnowsItsLeadOnTheLast_data();
    void largeFrameKnowsItsLeadOnTheLast();
    void noLeadOnAFrameNobodyKeeps();
    void framesInStorageLetGo_data();
    void framesInStorageLetGo();
    void storageLetGoIsKept_data();
    void storageLetGoIsKept();
    void storageKeptIsBounded();
    void framesLetGoOnAnotherThread();
    void reusedMessageLeavesFramesAlone();
    void repeatedFrameWithAWrongEndIsJunk();
    void largeFrameStorageFollowsItsBytes();
    void appendRefusesEmptyAndOversized();
    void findStartOfNextMessage();
    void refusedFrameAtABoundary_data();
    void refusedFrameAtABoundary();
};

void TestMessageParser::frames_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<Counts>("framesAfterPiece");
    QTest::addColumn<QList<short>>("ids");
    QTest::addColumn<int>("dirty");
    QTest::addColumn<int>("leftOver");

    const QByteArray a = frame(1);
    const QByteArray b = frame(2, 300);
    QTest::newRow("31 bytes of a frame") << Pieces{a.left(31)} << Counts{0} << QList<short>{} << 0 << 31;
    QTest::newRow("two frames in one piece") << Pieces{a + b} << Counts{2} << QList<short>{1, 2} << 0 << 0;
    QTest::newRow("three pieces") << Pieces{b.left(3), b.mid(3, 100), b.mid(103)} << Counts{0, 0, 1}
                                  << QList<short>{2} << 0 << 0;
    QTest::newRow("frame and a half")
        << Pieces{a + b.left(40), b.mid(40)} << Counts{1, 1} << QList<short>{1, 2} << 0 << 0;
    QTest::newRow("junk before") << Pieces{"abcde" + a} << Counts{1} << QList<short>{1} << 5 << 0;
    QTest::newRow("junk between") << Pieces{a + QByteArray(7, char(0xec)) + b} << Counts{2}
                                  << QList<short>{1, 2} << 7 << 0;
    QTest::newRow("false start: no end byte")
        << Pieces{falseStart(26) + a} << Counts{1} << QList<short>{1} << 32 << 0;
    QTest::newRow("false start: negative length")
        << Pieces{falseStart(-1) + a} << Counts{1} << QList<short>{1} << 32 << 0;
    // Shorter than a header, even with an end byte where it points.
    QByteArray tiny = falseStart(10);
    tiny[15] = char(0xec);
    QTest::newRow("false start: length below header")
        << Pieces{tiny + a} << Counts{1} << QList<short>{1} << 32 << 0;
    // An absurd length is junk at once instead of a wait for 2 GiB.
    QTest::newRow("false start: length past the maximum")
        << Pieces{falseStart(MessageParser::MaxFrameLength + 1) + a} << Counts{1} << QList<short>{1} << 32
        << 0;
    QTest::newRow("rejection leaves fewer than 32 bytes")
        << Pieces{falseStart(26), a} << Counts{0, 1} << QList<short>{1} << 32 << 0;
    QTest::newRow("waits for the announced length")
        << Pieces{frame(1, 1000).left(65)} << Counts{0} << QList<short>{} << 0 << 65;
    QTest::newRow("only junk keeps its last byte")
        << Pieces{QByteArray(40, 'j')} << Counts{0} << QList<short>{} << 39 << 1;
    QTest::newRow("junk ending in a start byte")
        << Pieces{QByteArray(39, 'j') + char(0x13)} << Counts{0} << QList<short>{} << 39 << 1;
    // A stray start byte reads the frame behind it as a length of 0x1a13:
    // the frame is found once that many bytes have come and proved it junk.
    QTest::newRow("stray start byte before a frame")
        << Pieces{char(0x13) + a, QByteArray(0x1a13, 'p')} << Counts{0, 1} << QList<short>{1}
        << 1 + 0x1a13 - 1 << 1;
    // Frames too large to wait in the store are collected in a buffer of their own; what
    // comes out must not differ.
    const QByteArray large = frame(3, 100000);
    QTest::newRow("large frame in pieces")
        << Pieces{large.left(1000), large.mid(1000, 60000), large.mid(61000)} << Counts{0, 0, 1}
        << QList<short>{3} << 0 << 0;
    QTest::newRow("large frame waits")
        << Pieces{a + large.left(70000)} << Counts{1} << QList<short>{1} << 0 << 70000;
    QTest::newRow("large frame and a frame in one piece")
        << Pieces{large.left(70000), large.mid(70000) + a + b.left(9)} << Counts{0, 2} << QList<short>{3, 1}
        << 0 << 9;
    // Collected from the piece that begins it, whole or not, and whatever follows it there.
    QTest::newRow("large frame whole in one piece with a frame after it")
        << Pieces{large + a + b.left(9)} << Counts{2} << QList<short>{3, 1} << 0 << 9;
    QTest::newRow("large frame after a frame's rest")
        << Pieces{b.left(40), b.mid(40) + large.left(5000), large.mid(5000)} << Counts{0, 1, 1}
        << QList<short>{2, 3} << 0 << 0;
    QTest::newRow("large frame, a piece shorter than its header first")
        << Pieces{large.left(3), large.mid(3, 70000), large.mid(70003)} << Counts{0, 0, 1} << QList<short>{3}
        << 0 << 0;
    QByteArray noEnd = large;
    noEnd[noEnd.size() - 1] = 'x';
    QTest::newRow("large false start whole in one piece")
        << Pieces{noEnd + a} << Counts{1} << QList<short>{1} << noEnd.size() << 0;
    QTest::newRow("large false start: no end byte") << Pieces{noEnd.left(70000), noEnd.mid(70000) + a}
                                                    << Counts{0, 1} << QList<short>{1} << noEnd.size() << 0;
    // The bytes of a false start are searched again: a frame inside them is found.
    QByteArray hidden = frame(4, 100000);
    hidden.replace(500, a.size(), a);
    hidden[hidden.size() - 1] = 'x';
    QTest::newRow("large false start hiding a frame")
        << Pieces{hidden.left(70000), hidden.mid(70000), b} << Counts{0, 1, 1} << QList<short>{1, 2}
        << hidden.size() - a.size() << 0;
}

void TestMessageParser::frames()
{
    framesTaken(false);
}

void TestMessageParser::framesTaken(bool inPlace)
{
    QFETCH(Pieces, pieces);
    QFETCH(Counts, framesAfterPiece);
    QFETCH(QList<short>, ids);
    QFETCH(int, dirty);
    QFETCH(int, leftOver);

    MessageParser parser;
    Message m;
    QList<short> seen;
    int dirtyTotal = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        const QByteArray &piece = pieces[i];
        char *space = inPlace ? parser.appendSpace(piece.size()) : nullptr;
        if (space) {
            std::memcpy(space, piece.constData(), size_t(piece.size()));
            QVERIFY(parser.appendedInPlace(piece.size()));
        } else {
            QVERIFY(parser.appendBinaryData(piece.constData(), piece.size()));
        }
        int taken = 0;
        for (;;) {
            const bool got = parser.parseNextMessage(m);
            dirtyTotal += parser.getDirtyByteCount();
            if (!got)
                break;
            ++taken;
            seen << short(m.getMsgId());
            // The message holds exactly the frame, serialised flag set.
            QVERIFY(m.isSerialised());
            QCOMPARE(quint8(m.getBuffer()[0]), quint8(0x13));
            QCOMPARE(quint8(m.getBuffer()[m.getBufferSize() - 1]), quint8(0xec));
        }
        QCOMPARE(taken, framesAfterPiece[i]);
    }
    QCOMPARE(seen, ids);
    QCOMPARE(dirtyTotal, dirty);
    QCOMPARE(parser.bufferedBytes(), leftOver);
}

void TestMessageParser::refusedFrameAtABoundary_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("refused");
    const int tooLong = MessageParser::MaxFrameLength + 5;
    const QByteArray a = frame(1);
    QTest::newRow("first frame too long") << falseStart(tooLong) + a << tooLong;
    QTest::newRow("frame too long after a frame") << a + falseStart(tooLong) + a << tooLong;
    // Inside junk a large "length" is no frame at all: nothing to say.
    QTest::newRow("large length inside junk") << QByteArray("xyz") + falseStart(tooLong) + a << 0;
    QTest::newRow("largest length taken") << a + falseStart(MessageParser::MaxFrameLength) << 0;
    QTest::newRow("negative length") << a + falseStart(-7) << 0;
}

void TestMessageParser::refusedFrameAtABoundary()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, refused);
    MessageParser parser;
    QVERIFY(parser.appendBinaryData(bytes.constData(), bytes.size()));
    Message m;
    while (parser.parseNextMessage(m)) {
    }
    QCOMPARE(parser.refusedFrameLength(), refused);
    parser.clear();
    QCOMPARE(parser.refusedFrameLength(), 0);
}

void TestMessageParser::compactionNearThreshold()
{
    // A first frame leaves the reader index 10 bytes short of the threshold;
    // the 40-byte frame after it passes it and the store is compacted while
    // half of a third frame is held.
    const QByteArray big = frame(1, MessageParser::CompactThreshold - 10 - 32);
    QCOMPARE(big.size(), MessageParser::CompactThreshold - 10);
    const QByteArray forty = frame(2, 8);
    const QByteArray third = frame(3, 50);
    MessageParser parser;
    Message m;
    const QByteArray first = big + forty + third.left(20);
    QVERIFY(parser.appendBinaryData(first.constData(), first.size()));
    QVERIFY(parser.parseNextMessage(m));
    QCOMPARE(m.getMsgId(), 1);
    QVERIFY(parser.parseNextMessage(m));
    QCOMPARE(m.getMsgId(), 2);
    QCOMPARE(m.getBufferSize(), 40);
    QVERIFY(!parser.parseNextMessage(m));
    QCOMPARE(parser.bufferedBytes(), 20);
    QVERIFY(parser.appendBinaryData(third.constData() + 20, third.size() - 20));
    QVERIFY(parser.parseNextMessage(m));
    QCOMPARE(m.getMsgId(), 3);
    QCOMPARE(QByteArray(m.getBuffer(), m.getBufferSize()), third);
    QCOMPARE(parser.getDirtyByteCount(), 0);
}

// Frame after frame read straight into the store and taken whole: each read lands where the
// first did, in memory still in the cache, not a frame further along the store each time.
void TestMessageParser::storeReadEmptyStartsAtItsFront()
{
    const QByteArray bytes = frame(7, 5000);
    MessageParser parser;
    Message m;
    char *first = nullptr;
    for (int i = 0; i < 4; ++i) {
        char *space = parser.appendSpace(bytes.size());
        QVERIFY(space);
        if (!first)
            first = space;
        QCOMPARE(static_cast<void *>(space), static_cast<void *>(first));
        std::memcpy(space, bytes.constData(), static_cast<size_t>(bytes.size()));
        QVERIFY(parser.appendedInPlace(bytes.size()));
        QVERIFY(parser.parseNextMessage(m));
        QCOMPARE(QByteArray(m.getBuffer(), m.getBufferSize()), bytes);
        QCOMPARE(parser.bufferedBytes(), 0);
    }
}

void TestMessageParser::clearDropsAnIncompleteFrame()
{
    // Without clearing, the half frame left by a closed connection would make
    // the parser wait for its announced length in front of the new bytes.
    for (int parameters : {5000, 100000}) { // in the store, and in a buffer of its own
        const QByteArray half = frame(1, parameters).left(100);
        const QByteArray fresh = frame(2);
        MessageParser parser;
        Message m;
        parser.appendBinaryData(half.constData(), half.size());
        QVERIFY(!parser.parseNextMessage(m));
        parser.clear();
        QCOMPARE(parser.bufferedBytes(), 0);
        parser.appendBinaryData(fresh.constData(), fresh.size());
        QVERIFY(parser.parseNextMessage(m));
        QCOMPARE(m.getMsgId(), 2);
        QCOMPARE(parser.getDirtyByteCount(), 0);
    }
}

void TestMessageParser::largeFrameKeepsItsBytes()
{
    // Parameters that differ byte by byte, so that a byte out of place shows.
    QByteArray large = frame(5, 200000);
    for (int i = 31; i < large.size() - 1; ++i)
        large[i] = char(i * 7 + 3);
    MessageParser parser;
    Message m;
    for (int at = 0; at < large.size(); at += 16384) {
        QVERIFY(!parser.parseNextMessage(m));
        parser.appendBinaryData(large.constData() + at, std::min(16384, large.size() - at));
    }
    QVERIFY(parser.parseNextMessage(m));
    QCOMPARE(m.getMsgId(), 5);
    QVERIFY(m.isSerialised());
    QCOMPARE(QByteArray(m.getBuffer(), m.getBufferSize()), large);
    QCOMPARE(parser.bufferedBytes(), 0);
    // Sent on with a new header, it keeps its parameters.
    m.setSenderId(9);
    QCOMPARE(m.getBufferSize(), large.size());
    QCOMPARE(QByteArray(m.getBuffer() + 31, large.size() - 31), large.mid(31));
}

namespace {

// A large frame whose parameters differ byte by byte, so that a byte out of place shows.
QByteArray patterned(short msgId, int parameterCount)
{
    QByteArray f = frame(msgId, parameterCount);
    for (int i = Message::ParameterOffset; i < f.size() - 1; ++i)
        f[i] = char(i * 7 + 3);
    return f;
}

// How many parameter bytes two frames begin with alike.
int parameterLead(const QByteArray &a, const QByteArray &b)
{
    const int length = std::min(a.size(), b.size()) - Message::SizeOfAllFrame;
    int at = 0;
    while (at < length && a[Message::ParameterOffset + at] == b[Message::ParameterOffset + at])
        ++at;
    return at;
}

// Hands `bytes` in, cut after each of `cuts` (offsets into it), and takes every frame out.
QList<std::shared_ptr<Message>> deliver(MessageParser &parser, const QByteArray &bytes,
                                        const QList<int> &cuts)
{
    QList<std::shared_ptr<Message>> taken;
    int at = 0;
    QList<int> ends = cuts;
    ends.append(bytes.size());
    for (int end : ends) {
        end = std::min(end, int(bytes.size()));
        if (end > at)
            parser.appendBinaryData(bytes.constData() + at, end - at);
        at = std::max(at, end);
        auto message = std::make_shared<Message>();
        while (parser.parseNextMessage(*message)) {
            taken.append(message);
            message = std::make_shared<Message>();
        }
    }
    return taken;
}

} // namespace

void TestMessageParser::largeFrameKnowsItsLeadOnTheLast_data()
{
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<QList<int>>("cuts");
    QTest::addColumn<int>("repeats");
    const QByteArray last = patterned(20, 200000);
    const int p = Message::ParameterOffset;
    QByteArray headerOnly = last; // the header's fields are not parameters
    headerOnly[20] = char(headerOnly[20] + 1);
    QList<QPair<const char *, QByteArray>> nexts{{"equal", last}, {"another header", headerOnly}};
    for (int at : {0, 1, 4095, 4096, 65600, 199999}) {
        QByteArray changed = last;
        changed[p + at] = char(changed[p + at] + 1);
        nexts.append({"differs at parameter byte", changed});
    }
    // Longer and shorter: the last frame's parameters with more after them, and fewer.
    QByteArray longer = patterned(20, 250000);
    longer.replace(0, last.size() - 1, last.left(last.size() - 1));
    longer.replace(1, 4, int32Bytes(26 + 250000));
    nexts.append({"longer", longer});
    QByteArray shorter = last.left(p + 150000) + char(0xec);
    shorter.replace(1, 4, int32Bytes(26 + 150000));
    nexts.append({"shorter", shorter});
    // Cut inside the header, right at the parameters, inside a block of comparison, at the
    // end byte; each piece compared as it comes.
    const QList<QList<int>> cutLists{{}, {3}, {p}, {p + 1, p + 4100}, {70000, 70001, 140000}, {200000 + p}};
    int row = 0;
    // The last frame came once, or twice, its receiver keeping the first and dropping the
    // repeat (as the alarm lists do) or keeping the newest: after a repeat, the next one is
    // compared before it is kept.
    const char *const kinds[] = {"", "after a repeat dropped, ", "after a repeat kept, "};
    for (int repeats = 0; repeats < 3; ++repeats) {
        for (const auto &next : nexts) {
            for (const QList<int> &cuts : cutLists)
                QTest::addRow("%s%s %d", kinds[repeats], next.first, row++) << next.second << cuts << repeats;
        }
    }
}

void TestMessageParser::largeFrameKnowsItsLeadOnTheLast()
{
    QFETCH(QByteArray, next);
    QFETCH(QList<int>, cuts);
    QFETCH(int, repeats);
    const bool repeated = repeats > 0;
    const QByteArray last = patterned(20, 200000);
    MessageParser parser;
    // The last frame as its receiver keeps it: taken out of its message.
    std::shared_ptr<const vorn::core::buffer::AbstractDataBuffer> kept;
    for (int i = 0; i <= std::min(repeats, 1); ++i) {
        const auto first = deliver(parser, last, {100000});
        QCOMPARE(first.size(), 1);
        if (i == 0 || repeats == 2)
            kept = first.front()->takeParameterFrame();
    }
    const auto taken = deliver(parser, next, cuts);
    QCOMPARE(taken.size(), 1);
    QCOMPARE(parser.bufferedBytes(), 0);
    Message &message = *taken.front();
    // The same message as any other way in, and what it knows of the last frame is true.
    QCOMPARE(message.getMsgId(), 20);
    // Copies see the same frame, made of their own when their bytes are asked for.
    Message copy(message);
    Message sentOn(message);
    QCOMPARE(QByteArray(copy.getBuffer(), copy.getBufferSize()), next);
    const int lead = parameterLead(next, last);
    // Known only of a frame collected in its own buffer (a piece shorter than a header first
    // sends it through the store) that begins like the last one.
    const bool known = lead > 0 && cuts != QList<int>{3};
    if (known) {
        QCOMPARE(message.knownLeadFrame().lock(), kept);
        QCOMPARE(message.knownLeadBytes(), lead);
    } else {
        QCOMPARE(message.knownLeadBytes(), 0);
    }
    // A reader of the parameters alone gets them; a frame that repeats the last one's after
    // a repeat shares them instead of a copy.
    const int parameters = next.size() - Message::SizeOfAllFrame;
    const bool shared = known && repeated && next.size() == last.size() && lead == parameters;
    const std::shared_ptr<const vorn::core::buffer::AbstractDataBuffer> frame = message.takeParameterFrame();
    QCOMPARE(QByteArray(frame->getBuffer() + Message::ParameterOffset,
                        frame->getWriterIndex() - Message::SizeOfAllFrame),
             next.mid(Message::ParameterOffset, parameters));
    QCOMPARE(frame == kept, shared);
    // Sent on with a new header, it keeps the rest of its header and its parameters.
    sentOn.setSenderId(9);
    QCOMPARE(QByteArray(sentOn.getBuffer() + Message::ParameterOffset, parameters),
             next.mid(Message::ParameterOffset, parameters));
    QCOMPARE(QByteArray(sentOn.getBuffer() + 11, 20), next.mid(11, 20));
}

void TestMessageParser::noLeadOnAFrameNobodyKeeps()
{
    const QByteArray last = patterned(20, 100000);
    MessageParser parser;
    // Dropped by its receiver: nothing is compared with it, nothing is said of it.
    QCOMPARE(deliver(parser, last, {}).size(), 1);
    auto taken = deliver(parser, last, {50000});
    QCOMPARE(taken.size(), 1);
    QVERIFY(!taken.front()->knownLeadFrame().lock());
    QCOMPARE(taken.front()->knownLeadBytes(), 0);
    // Kept, but the next large frame has another id; and a frame re-serialised forgets.
    const auto kept = taken.front()->takeBuffer();
    taken = deliver(parser, patterned(21, 100000), {50000});
    QCOMPARE(taken.size(), 1);
    QVERIFY(!taken.front()->knownLeadFrame().lock());
    taken = deliver(parser, last, {50000});
    QCOMPARE(taken.front()->knownLeadFrame().lock(), kept);
    QCOMPARE(taken.front()->knownLeadBytes(), 100000);
    taken.front()->setSenderId(9);
    QCOMPARE(taken.front()->getBufferSize(), last.size());
    QCOMPARE(taken.front()->knownLeadBytes(), 0);
}

void TestMessageParser::framesInStorageLetGo_data()
{
    QTest::addColumn<int>("keeps");
    QTest::addColumn<int>("seed");
    // The receiver keeps the last frame (an alarm list compared with the next), or the last
    // two (one still being compared while the next comes).
    for (int keeps : {1, 2}) {
        for (int seed : {1, 2, 3})
            QTest::addRow("keeps %d, seed %d", keeps, seed) << keeps << seed;
    }
}

void TestMessageParser::framesInStorageLetGo()
{
    // A list sent again and again with a few bytes changed each time, now and then longer or
    // shorter, alternating with an earlier list or repeating the last: collected in the
    // storage of frames let go, each frame holds its own bytes, and what it knows of the last
    // one is what comparing them gives, whichever of the two differs first from what that
    // storage held.
    QFETCH(int, keeps);
    QFETCH(int, seed);
    QRandomGenerator random{quint32(seed)};
    const int p = Message::ParameterOffset;
    QByteArray list = patterned(20, 120000);
    QList<QByteArray> sent;
    MessageParser parser;
    QList<std::shared_ptr<const vorn::core::buffer::AbstractDataBuffer>> kept;
    int leadsKnown = 0;
    for (int step = 0; step < 120; ++step) {
        const int kind = int(random.bounded(10));
        QByteArray next = list;
        if (kind == 0 && sent.size() >= 2) {
            next = sent.at(sent.size() - 2); // turn about
        } else if (kind == 1) {
            // as the last
        } else if (kind == 2) {
            const int parameters = 100000 + int(random.bounded(40000));
            next = patterned(20, parameters);
            next.replace(p, std::min(list.size(), next.size()) - p - 1,
                         list.mid(p, std::min(list.size(), next.size()) - p - 1));
        } else {
            // Changes at one to three places, some at the same place as the last list's.
            const int changes = 1 + int(random.bounded(3));
            for (int c = 0; c < changes; ++c) {
                const int at = p + int(random.bounded(next.size() - p - 1));
                next[at] = char(next[at] + 1 + int(random.bounded(3)));
            }
        }
        list = next;
        const QList<int> cuts{int(random.bounded(p + 1, next.size())), int(random.bounded(next.size()))};
        auto taken = deliver(parser, next, cuts);
        QCOMPARE(taken.size(), 1);
        Message &message = *taken.front();
        const auto known = message.knownLeadFrame().lock();
        const int knownBytes = message.knownLeadBytes();
        const auto frame = message.takeParameterFrame();
        QCOMPARE(QByteArray(frame->getBuffer() + p, frame->getWriterIndex() - Message::SizeOfAllFrame),
                 next.mid(p, next.size() - Message::SizeOfAllFrame));
        if (known) {
            QVERIFY(!kept.isEmpty());
            QCOMPARE(known, kept.last());
            QCOMPARE(knownBytes, parameterLead(next, sent.last()));
            ++leadsKnown;
        }
        sent.append(next);
        kept.append(frame);
        while (kept.size() > keeps)
            kept.removeFirst();
    }
    QVERIFY(leadsKnown > 60);
}

void TestMessageParser::storageLetGoIsKept_data()
{
    // Steps: "A<n>" / "B<n>" a frame of n parameter bytes of id 20 / 21, let go at once by its
    // receiver; "a" a small frame of id 20; "clear". After each step: the ids whose storage is
    // kept, and whether the step's frame came in storage kept for it.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("reused");
    QTest::newRow("the same id") << QStringList{"A100000", "A100000", "A100000"} << QStringList{"A", "A", "A"}
                                 << "011";
    QTest::newRow("another id between") << QStringList{"A100000", "B100000", "A100000", "B100000"}
                                        << QStringList{"A", "AB", "AB", "AB"} << "0011";
    QTest::newRow("a small frame of the id")
        << QStringList{"A100000", "B100000", "a", "A100000"} << QStringList{"A", "AB", "B", "AB"} << "0000";
    QTest::newRow("clear") << QStringList{"A100000", "B100000", "clear", "A100000"}
                           << QStringList{"A", "AB", "", "A"} << "0000";
    QTest::newRow("longer, then shorter")
        << QStringList{"A100000", "A150000", "A140000"} << QStringList{"A", "A", "A"} << "001";
    // A peak's storage is given back, not reused for far smaller frames.
    QTest::newRow("after a peak") << QStringList{"A8000000", "A300000", "A300000", "A300000"}
                                  << QStringList{"A", "A", "A", "A"} << "0011";
}

void TestMessageParser::storageLetGoIsKept()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, kept);
    QFETCH(QString, reused);
    MessageParser parser;
    QMap<QChar, long long> capacities;
    QMap<QChar, const char *> storage;
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        const QChar id = step.at(0).toUpper();
        if (step == "clear") {
            parser.clear();
        } else if (step == "a") {
            QCOMPARE(deliver(parser, frame(20, 100), {}).size(), 1);
        } else {
            const int parameters = step.mid(1).toInt();
            const QByteArray bytes = patterned(id == 'A' ? 20 : 21, parameters);
            auto taken = deliver(parser, bytes, {bytes.size() / 3});
            QCOMPARE(taken.size(), 1);
            const auto frame = taken.front()->takeParameterFrame();
            taken.clear();
            QCOMPARE(QByteArray(frame->getBuffer(), frame->getWriterIndex()), bytes);
            // Storage is never far larger than the frame it holds.
            QVERIFY2(frame->getCapacity() <= 2LL * bytes.size(),
                     qPrintable(QString::number(frame->getCapacity())));
            QCOMPARE(frame->getBuffer() == storage.value(id), reused.at(i) == '1');
            capacities[id] = frame->getCapacity();
            storage[id] = frame->getBuffer();
        }
        long long expected = 0;
        for (QChar k : kept.at(i))
            expected += capacities.value(k);
        QCOMPARE(parser.keptBytes(), expected);
        for (auto it = storage.begin(); it != storage.end(); ++it) {
            if (!kept.at(i).contains(it.key()))
                it.value() = nullptr; // given back: an address now means nothing
        }
    }
}

void TestMessageParser::storageKeptIsBounded()
{
    // Frames of many ids let go: what is kept stays within 32 MiB, and a newer frame of an
    // id takes the place of the older one near the bound.
    const long long cap = 32LL * 1024 * 1024;
    auto parser = std::make_unique<MessageParser>();
    for (short id = 100; id < 140; ++id) {
        const QByteArray bytes = patterned(id, 1024 * 1024);
        QCOMPARE(deliver(*parser, bytes, {1000}).size(), 1);
        QVERIFY(parser->keptBytes() <= cap);
    }
    QVERIFY(parser->keptBytes() > cap - 2 * 1024 * 1024);
    // Two frames of an id held, then let go: the newer one's storage is kept for the next.
    const QByteArray bytes = patterned(100, 1024 * 1024);
    auto older = deliver(*parser, bytes, {1000});
    auto newer = deliver(*parser, bytes, {1000});
    QCOMPARE(older.size() + newer.size(), 2);
    const char *const newerStorage = newer.front()->getBuffer();
    older.clear();
    newer.clear();
    QVERIFY(parser->keptBytes() <= cap);
    auto next = deliver(*parser, bytes, {1000});
    QCOMPARE(next.size(), 1);
    QVERIFY(next.front()->getBuffer() == newerStorage);
    next.clear();
    // Frames held through clear() are freed when let go, not kept from before it.
    auto taken = deliver(*parser, patterned(101, 1024 * 1024), {1000});
    QCOMPARE(taken.size(), 1);
    parser->clear();
    QCOMPARE(parser->keptBytes(), 0);
    taken.clear();
    QCOMPARE(parser->keptBytes(), 0);
    // A frame let go after its parser's end touches nothing of it (the sanitizer build
    // would show it).
    taken = deliver(*parser, patterned(100, 1024 * 1024), {1000});
    QCOMPARE(taken.size(), 1);
    parser.reset();
    taken.clear();
}

void TestMessageParser::framesLetGoOnAnotherThread()
{
    // A receiver hands each frame to a worker, which lets it go there while the next frames
    // are being collected (possibly into the storage it gives back): every frame keeps its
    // own bytes as long as it is held, and the parser may end while the worker still holds
    // some.
    using Frame = std::shared_ptr<const vorn::core::buffer::AbstractDataBuffer>;
    QMutex mutex;
    QWaitCondition wake;
    QList<QPair<Frame, QByteArray>> handed;
    bool done = false;
    std::atomic<bool> changed{false};
    std::thread worker([&] {
        QMutexLocker lock(&mutex);
        while (!done || !handed.isEmpty()) {
            if (handed.isEmpty()) {
                wake.wait(&mutex);
                continue;
            }
            auto held = handed.takeFirst();
            lock.unlock();
            if (QByteArray(held.first->getBuffer(), held.first->getWriterIndex()) != held.second)
                changed = true;
            held.first.reset();
            lock.relock();
        }
    });
    auto parser = std::make_unique<MessageParser>();
    QByteArray lists[2] = {patterned(20, 100000), patterned(21, 120000)};
    bool taken = true;
    bool whole = true;
    for (int step = 0; step < 200 && taken && whole; ++step) {
        QByteArray &bytes = lists[step % 2];
        bytes[Message::ParameterOffset + (step * 7919) % 100000] = char(step);
        auto messages = deliver(*parser, bytes, {50000});
        taken = messages.size() == 1;
        if (!taken)
            break;
        const Frame frame = messages.front()->takeParameterFrame();
        whole = QByteArray(frame->getBuffer(), frame->getWriterIndex()) == bytes;
        QMutexLocker lock(&mutex);
        handed.append({frame, bytes});
        wake.wakeOne();
    }
    parser.reset();
    {
        QMutexLocker lock(&mutex);
        done = true;
        wake.wakeOne();
    }
    worker.join();
    QVERIFY(taken);
    QVERIFY(whole);
    QVERIFY(!changed);
}

void TestMessageParser::reusedMessageLeavesFramesAlone()
{
    // One message reused for every frame, as a connection does: a large frame it held and
    // moved on from is not written over by the next frame, so what the parser knows of the
    // last frame of the id, and of the storage kept for the next, stays true.
    const int p = Message::ParameterOffset;
    const QByteArray l1 = patterned(20, 100000);
    QByteArray l2 = l1;
    l2[p + 50000] = char(l2[p + 50000] + 1);
    QByteArray l3 = l1;
    l3[p + 60000] = char(l3[p + 60000] + 1);
    QByteArray l4 = l3;
    l4[p + 5] = char(l4[p + 5] + 1);
    QByteArray small = frame(7, 20);
    small.replace(p, 20, l4.mid(p, 20));
    MessageParser parser;
    Message message;
    const auto feed = [&](const QByteArray &bytes) {
        parser.appendBinaryData(bytes.constData(), 40000);
        QVERIFY(!parser.parseNextMessage(message));
        parser.appendBinaryData(bytes.constData() + 40000, bytes.size() - 40000);
        QVERIFY(parser.parseNextMessage(message));
        QCOMPARE(QByteArray(message.getBuffer(), message.getBufferSize()), bytes);
    };
    feed(l1);
    feed(l2);
    parser.appendBinaryData(small.constData(), small.size());
    QVERIFY(parser.parseNextMessage(message));
    QCOMPARE(message.getMsgId(), 7);
    feed(l3);
    const auto kept = message.takeBuffer();
    feed(l4);
    QCOMPARE(parameterLead(l4, l3), 5);
    QVERIFY2(message.knownLeadBytes() <= parameterLead(l4, l3),
             qPrintable(QString::number(message.knownLeadBytes())));
    QCOMPARE(QByteArray(kept->getBuffer(), kept->getWriterIndex()), l3);
}

void TestMessageParser::repeatedFrameWithAWrongEndIsJunk()
{
    // Parameters without a start byte: once the false frame is skipped, nothing in it looks
    // like a frame.
    const QByteArray last = frame(20, 100000);
    MessageParser parser;
    std::shared_ptr<const vorn::core::buffer::AbstractDataBuffer> kept;
    for (int i = 0; i < 2; ++i) {
        const auto first = deliver(parser, last, {50000});
        QCOMPARE(first.size(), 1);
        kept = first.front()->takeParameterFrame();
    }
    // Compared all the way, not kept, then found to be no frame: its bytes are searched on.
    QByteArray wrongEnd = last;
    wrongEnd[wrongEnd.size() - 1] = char(0x5a);
    const auto taken = deliver(parser, wrongEnd + frame(7, 2), {50000, int(wrongEnd.size())});
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken.front()->getMsgId(), 7);
    QCOMPARE(parser.bufferedBytes(), 0);
}

void TestMessageParser::largeFrameStorageFollowsItsBytes()
{
    // A header announcing the largest frame, then a little: storage for what came, not for
    // what was announced.
    QByteArray hostile = frame(20, 100000);
    hostile.replace(1, 4, int32Bytes(MessageParser::MaxFrameLength));
    MessageParser parser;
    const long long store = parser.storageBytes();
    QVERIFY(parser.appendBinaryData(hostile.constData(), 1000));
    QVERIFY(parser.appendBinaryData(hostile.constData() + 1000, hostile.size() - 1000));
    Message message;
    QVERIFY(!parser.parseNextMessage(message));
    QCOMPARE(parser.bufferedBytes(), hostile.size());
    QVERIFY2(parser.storageBytes() <= store + 4 * hostile.size(), QByteArray::number(parser.storageBytes()));
    // A frame that comes whole grows with it, at most doubling what came; one of the size of
    // the last of its id kept takes that much at once.
    parser.clear();
    const QByteArray large = patterned(20, 3000000);
    QList<std::shared_ptr<Message>> taken;
    for (int at = 0; at < large.size(); at += 262144) {
        QVERIFY(parser.appendBinaryData(large.constData() + at, std::min(262144, int(large.size()) - at)));
        QVERIFY(parser.storageBytes() <= store + 2LL * std::min(at + 262144, int(large.size())));
        auto message = std::make_shared<Message>();
        if (parser.parseNextMessage(*message))
            taken.append(message);
    }
    QCOMPARE(taken.size(), 1);
    const auto kept = taken.front()->takeParameterFrame();
    QCOMPARE(kept->getWriterIndex(), large.size());
    QVERIFY(parser.appendBinaryData(large.constData(), 262144));
    QVERIFY(parser.storageBytes() >= store + large.size());
    QVERIFY(parser.storageBytes() <= store + 2LL * large.size());
}

void TestMessageParser::appendRefusesEmptyAndOversized()
{
    MessageParser parser;
    QTest::ignoreMessage(QtDebugMsg, "assert(length > 0)");
    QVERIFY(!parser.appendBinaryData("x", 0));
    // Refused before any byte is read, so the pointer is never touched.
    QTest::ignoreMessage(QtDebugMsg, "assert( readableBytes() + length <= MaxStoreSize )");
    QVERIFY(!parser.appendBinaryData("x", MessageParser::MaxStoreSize + 1));
    // No room is made for what could not be taken either.
    QVERIFY(!parser.appendSpace(0));
    QVERIFY(!parser.appendSpace(MessageParser::MaxStoreSize + 1));
    QVERIFY(!parser.appendedInPlace(0));
    QCOMPARE(parser.bufferedBytes(), 0);
}

void TestMessageParser::findStartOfNextMessage()
{
    MessageParser parser;
    parser.appendBinaryData("ab\x13xy", 5);
    QVERIFY(parser.findStartOfNextMessage());
    QCOMPARE(parser.getDirtyByteCount(), 2);
    QCOMPARE(parser.bufferedBytes(), 3);
}

QTEST_GUILESS_MAIN(TestMessageParser)
#include "tst_messageparser.moc"
