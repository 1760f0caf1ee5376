/*
 * Pins down the byte layout of message frames and when a message rebuilds its frame. A frame is
 * the byte 13, a four-byte length, a 26-byte header, the parameters and the byte ec, numbers low
 * byte first; the length counts header and parameters, so an empty message takes 32 bytes. Tests
 * either set fields and compare the resulting bytes, or hand bytes to setBuffer and read the
 * fields back. Typed parameters are decoded by building a subclass from a received Message.
 */
#include "QorvexApi/message/genericmessage.h"
#include "QorvexApi/message/message.h"

#include <QtTest>

#include <string>

using vorn::ruvo::msg::GenericMessage;
using vorn::ruvo::msg::Message;

namespace {

// The bytes are copied, so the result stays a snapshot when the message changes later. The size is
// asked for after getBuffer, so that it belongs to the frame just fetched.
QByteArray frameOf(Message &m)
{
    const char *data = m.getBuffer();
    return QByteArray(data, m.getBufferSize());
}

// A message class in the catalogue's pattern, counting its serialisations.
class CountingMessage : public Message
{
public:
    CountingMessage() { setMsgId(9); }
    // Turns a received Message into the typed one: the base copy brings the frame, and readMessage
    // decodes the parameters from it. The call has to stand in this constructor, because during
    // the base constructor the readParameters override is not yet reachable.
    explicit CountingMessage(const Message &m)
        : Message(m)
    {
        readMessage();
    }
    // Clearing the serialised mark makes the next frame include the new text. mValue is a plain
    // field without such a setter, so tests assign it before the first frame is taken.
    void setText(const std::string &text)
    {
        mText = text;
        setSerialised(false);
    }
    std::string mText;
    int mValue = 0;
    // Goes up once per writeParameters call, which lets a test tell a rebuilt frame from a kept
    // one.
    int writes = 0;

protected:
    void writeParameters() override
    {
        ++writes;
        dataBuffer()->writeInt(mValue);
        dataBuffer()->writeString(mText);
    }
    // Must read in the order writeParameters writes, int before string, since the tests build
    // frames with nothing between the parameters to tell them apart.
    void readParameters() override
    {
        mValue = dataBuffer()->readInt();
        dataBuffer()->readString(mText);
    }
};

// Header of every field set: msgId 0x0102, sender 3, receiver -2, node
// 0x0a0b0c0d, time 0x0000018b55667788 (a time of 2023), transaction 42.
const QByteArray fullHeader = QByteArray::fromHex("0201"
                                                  "0300"
                                                  "feff"
                                                  "0d0c0b0a"
                                                  "887766558b010000"
                                                  "2a00000000000000");

void setFullHeader(Message &m)
{
    m.setMsgId(0x0102);
    m.setSenderId(3);
    m.setReceiverId(-2);
    m.setNodeId(0x0a0b0c0d);
    m.setTime(0x0000018b55667788LL);
    m.setTransactionId(42);
}

// Builds the expected frame by hand, independently of Message. The length is appended from the
// int's own memory, which puts the low byte first on a little-endian host: 8 bytes of parameters
// give 34, or 22 00 00 00.
QByteArray receivedFrame(const QByteArray &parameters)
{
    QByteArray f;
    f.append(char(0x13));
    const int length = 26 + parameters.size();
    f.append(reinterpret_cast<const char *>(&length), 4);
    f.append(fullHeader);
    f.append(parameters);
    f.append(char(0xec));
    return f;
}

} // namespace

class TestMessage : public QObject
{
    Q_OBJECT

private slots:
    void defaultMessageIsThirtyTwoBytes();
    void headerWithEveryField();
    void serialisesOnlyAfterAChange_data();
    void serialisesOnlyAfterAChange();
    void receivedFrameIsKeptAsIs();
    void resentFrameKeepsItsParameters();
    void headerIdsAreSixteenBits();
    void copiesOwnTheirFrame();
    void subclassRoundTrip();
    void frameShorterThanHeaderReadsSentinels();
    void overlongParameterMarksTheFrame();
    void genericMessage_data();
    void genericMessage();
};

// Header fields never set are -1, so all 26 header bytes are ff; the length 1a is 26.
void TestMessage::defaultMessageIsThirtyTwoBytes()
{
    Message m;
    QCOMPARE(m.getName(), std::string("AbstractMessage"));
    const QByteArray expected = QByteArray::fromHex("13"
                                                    "1a000000") +
                                QByteArray(26, char(0xff)) + "\xec";
    QCOMPARE(frameOf(m).toHex(), expected.toHex());
    QVERIFY(m.isSerialised());
    QCOMPARE(QString::fromStdString(m.toBytes()).left(15), QString("Bytes{13,1a,00,"));
}

void TestMessage::headerWithEveryField()
{
    Message m;
    setFullHeader(m);
    QCOMPARE(frameOf(m).toHex(), receivedFrame(QByteArray()).toHex());
}

// The setter number selects a case of the switch in serialisesOnlyAfterAChange; -1 matches none,
// so that row takes the frame twice without a change.
void TestMessage::serialisesOnlyAfterAChange_data()
{
    QTest::addColumn<int>("setter");
    QTest::addColumn<bool>("reserialises");
    QTest::newRow("none") << -1 << false;
    QTest::newRow("msgId") << 0 << true;
    QTest::newRow("senderId") << 1 << true;
    QTest::newRow("receiverId") << 2 << true;
    QTest::newRow("nodeId") << 3 << true;
    QTest::newRow("time") << 4 << true;
    QTest::newRow("transactionId") << 5 << true; // the frame carries it too
    QTest::newRow("parameter setter") << 6 << true;
}

void TestMessage::serialisesOnlyAfterAChange()
{
    QFETCH(int, setter);
    QFETCH(bool, reserialises);
    CountingMessage m;
    const QByteArray first = frameOf(m);
    QCOMPARE(m.writes, 1);
    switch (setter) {
    case 0:
        m.setMsgId(77);
        break;
    case 1:
        m.setSenderId(77);
        break;
    case 2:
        m.setReceiverId(77);
        break;
    case 3:
        m.setNodeId(77);
        break;
    case 4:
        m.setTime(77);
        break;
    case 5:
        m.setTransactionId(77);
        break;
    case 6:
        m.setText("seventy-seven");
        break;
    }
    const QByteArray second = frameOf(m);
    QCOMPARE(m.writes, reserialises ? 2 : 1);
    // 77 differs from each field's starting value, so a rebuilt frame must also differ in its
    // bytes.
    QCOMPARE(second != first, reserialises);
    // Whatever changed, the frame decodes to the message's fields.
    Message back;
    back.setBuffer(second.constData(), second.size());
    CountingMessage decoded(back);
    QCOMPARE(decoded.getMsgId(), m.getMsgId());
    QCOMPARE(decoded.getTransactionId(), m.getTransactionId());
    QCOMPARE(decoded.mText, m.mText);
}

void TestMessage::receivedFrameIsKeptAsIs()
{
    const QByteArray frame = receivedFrame(QByteArray::fromHex("0500000003006162"));
    CountingMessage m;
    m.setBuffer(frame.constData(), frame.size());
    QCOMPARE(m.getMsgId(), 0x0102);
    QCOMPARE(m.getReceiverId(), -2);
    QCOMPARE(m.getTime(), 0x0000018b55667788LL);
    QCOMPARE(m.getTransactionId(), 42LL);
    QCOMPARE(frameOf(m), frame);
    // A received frame counts as serialised already, so handing it out again must not call
    // writeParameters.
    QCOMPARE(m.writes, 0);
    QCOMPARE(m.mValue, 0); // parameters are decoded only by readMessage
    m.readMessage();
    QCOMPARE(m.mValue, 5);
}

// A plain Message cannot interpret these ten bytes, yet changing a header field rebuilds the
// frame. They must be carried over unchanged, or forwarding a message would lose its content.
void TestMessage::resentFrameKeepsItsParameters()
{
    const QByteArray params = QByteArray::fromHex("00112233445566778899");
    const QByteArray frame = receivedFrame(params);
    Message m;
    m.setBuffer(frame.constData(), frame.size());
    m.setTime(1000);
    const QByteArray out = frameOf(m);
    // 32 bytes of framing and header plus 10 of parameters. The header starts at offset 5, which
    // puts the time at 15, the parameters at 31 and the end byte at 41; 1000 is 03e8, so e8 comes
    // first.
    QCOMPARE(out.size(), 42);
    QCOMPARE(out.mid(1, 4).toHex(), QByteArray("24000000")); // 36
    QCOMPARE(out.mid(15, 8).toHex(), QByteArray("e803000000000000"));
    QCOMPARE(out.mid(31, 10), params);
    QCOMPARE(quint8(out.at(41)), quint8(0xec));
}

void TestMessage::headerIdsAreSixteenBits()
{
    Message m;
    m.setMsgId(40000);
    const QByteArray frame = frameOf(m);
    Message back;
    back.setBuffer(frame.constData(), frame.size());
    // 40000 does not fit a signed 16-bit field and comes back as 40000 - 65536 = -25536.
    QCOMPARE(back.getMsgId(), -25536);
}

void TestMessage::copiesOwnTheirFrame()
{
    CountingMessage a;
    a.setText("one");
    a.mValue = 1;
    setFullHeader(a);
    const QByteArray frameA = frameOf(a);
    Message copy(a);
    QVERIFY(copy.isSerialised());
    QCOMPARE(frameOf(copy), frameA);
    Message assigned;
    assigned = copy;
    copy.setTime(5);
    // The result is dropped on purpose: the call makes the copy rebuild its frame, which would
    // overwrite the bytes of assigned if the two shared a buffer.
    frameOf(copy);
    QCOMPARE(frameOf(assigned), frameA);
    QCOMPARE(assigned.getTransactionId(), 42LL);
}

void TestMessage::subclassRoundTrip()
{
    CountingMessage out;
    setFullHeader(out);
    out.mValue = -7;
    out.setText("h\xc3\xa9llo");
    const QByteArray frame = frameOf(out);
    // 4 bytes for the int, 2 for the string's length and 6 for its text, as the accented letter
    // takes two bytes in UTF-8.
    QCOMPARE(frame.size(), 32 + 4 + 2 + 6);
    Message received;
    received.setBuffer(frame.constData(), frame.size());
    CountingMessage in(received);
    QCOMPARE(in.mValue, -7);
    QCOMPARE(in.mText, std::string("h\xc3\xa9llo"));
    QCOMPARE(in.getNodeId(), 0x0a0b0c0d);
}

void TestMessage::frameShorterThanHeaderReadsSentinels()
{
    const QByteArray full = receivedFrame(QByteArray());
    // Three bytes end inside the length, before any header field. Twelve hold the three 16-bit ids
    // and one byte of the node id, so msgId is readable while the node id and all after it fall
    // back to -1.
    for (int size : {3, 12}) {
        Message m;
        // An expected message that never arrives fails the test, so this also requires the short
        // read to be reported.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("assert"));
        m.setBuffer(full.constData(), size);
        if (size > 5)
            QCOMPARE(m.getMsgId(), 0x0102);
        else
            QCOMPARE(m.getMsgId(), -1);
        QCOMPARE(m.getNodeId(), -1);
        QCOMPARE(m.getTime(), -1LL);
        QCOMPARE(m.getTransactionId(), -1LL);
        QCOMPARE(m.getBufferSize(), size);
    }
}

void TestMessage::overlongParameterMarksTheFrame()
{
    CountingMessage m;
    m.setText(std::string(40000, 'x'));
    QTest::ignoreMessage(QtDebugMsg, "assert( length >= 0 && length <= 32767 )");
    // setText only stored the text, so the refusal is expected once the parameters are written.
    QVERIFY(m.hasWriteError());
    // The refused field is absent: the length still matches the bytes.
    const QByteArray frame = frameOf(m);
    QCOMPARE(frame.size(), 32 + 4);
    // 1e is 30: the header's 26 and the int's 4, with not even a length prefix left from the
    // refused string.
    QCOMPARE(frame.mid(1, 4).toHex(), QByteArray("1e000000"));
    m.setText("short");
    QVERIFY(!m.hasWriteError());

    GenericMessage g;
    QTest::ignoreMessage(QtDebugMsg, "assert( length >= 0 && length <= 32767 )");
    // One byte over the limit. Unlike setText, this writes at once, so the expected message has to
    // be announced before the call.
    g.writeString(std::string(32768, 'y'));
    QVERIFY(g.hasWriteError());
    g.resetWriterIndex();
    g.writeString("ok");
    QVERIFY(!g.hasWriteError());
}

void TestMessage::genericMessage_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("parameterBytes");
    QTest::newRow("no parameters") << receivedFrame(QByteArray()) << 0;
    QTest::newRow("an int") << receivedFrame(QByteArray::fromHex("05000000")) << 4;
    QByteArray lying = receivedFrame(QByteArray::fromHex("05000000"));
    // Replaces the low length byte, 30, with 100 while the frame still holds 36 bytes; no
    // parameter may then be readable.
    lying[1] = char(100); // announces more than it holds
    QTest::newRow("length past the frame") << lying << 0;
}

void TestMessage::genericMessage()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, parameterBytes);
    Message received;
    received.setBuffer(frame.constData(), frame.size());
    // Picks out the row with the false length: it alone has more than 32 bytes and expects no
    // parameters.
    if (parameterBytes == 0 && frame.size() > 32)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("assert"));
    GenericMessage g(received);
    QCOMPARE(g.getMsgId(), 0x0102);
    if (parameterBytes == 4) {
        QCOMPARE(g.readInt(), 5);
    }
    QTest::ignoreMessage(QtDebugMsg, "assert( hasReadableBytes(1) )");
    // With the parameters used up, a further byte read reports the assert and returns 120.
    QCOMPARE(int(g.readByte()), 120);

    // Written parameters travel in order and survive copying.
    GenericMessage out;
    out.writeInt(-3);
    out.writeString("abc");
    const double values[] = {1.25, -0.5};
    out.writeDoubleArray(values, 2);
    // Copied before any frame was taken from out, so the written parameters themselves have to
    // carry over.
    GenericMessage copy(out);
    const QByteArray bytes = frameOf(copy);
    // 4 for the int, 2 + 3 for the string, and 18 for the array, of which two doubles take 16.
    QCOMPARE(bytes.size(), 32 + 4 + 5 + 18);
    Message back;
    back.setBuffer(bytes.constData(), bytes.size());
    GenericMessage in(back);
    QCOMPARE(in.readInt(), -3);
    std::string text;
    in.readString(text);
    QCOMPARE(text, std::string("abc"));
    double read[2];
    QCOMPARE(in.readDoubleArray(read), 2);
    QCOMPARE(read[1], -0.5);
    // Goes back to the first parameter, not to the start of the frame, so the int reads as -3
    // again.
    in.resetReaderIndex();
    QCOMPARE(in.readInt(), -3);
}

QTEST_GUILESS_MAIN(TestMessage)
#include "tst_message.moc"
