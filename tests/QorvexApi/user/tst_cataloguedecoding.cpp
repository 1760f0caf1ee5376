// Decoding of cut, lying and hostile frames, and the sender-side guards:
// texts too long for the wire, packed transfer data, the login digest.

#include "framehelpers.h"

#include "QorvexApi/user/messages.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

using namespace vorn::ruvo::user;
using namespace framehelpers;

// QtTest keeps row values in QVariants, so a callable can be a table column only if its
// std::function type is declared as a metatype.
Q_DECLARE_METATYPE(std::function<void()>)
Q_DECLARE_METATYPE(std::function<bool()>)

namespace {

// Spaces only group the digits by field and are removed before parsing. Bytes stand in wire order,
// so "0500" is the little-endian 16-bit value 5.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The announced length is passed apart from the value so that a row can let them disagree. The
// fixed part takes 4 * 4 + 2 = 18 bytes, and a record with an empty value is exactly that long.
QByteArray tagStateRecord(int id, const QByteArray &value, int announcedLength)
{
    return le<qint32>(id) + le<qint32>(2) + le<qint32>(0) + le<qint32>(100) +
           le<qint16>(qint16(announcedLength)) + value;
}

// The fixed part is 42 bytes: 4 + 4 + 8 + 2 + 8 + 8 + 8. The 16-bit state therefore sits at bytes
// 16 and 17, which one row overwrites by index; keep those offsets in step with this layout. The
// 64-bit constant is the bit pattern of the double 1.5.
QByteArray alarmRecord(int logId, const QByteArray &user)
{
    return le<qint32>(logId) + le<qint32>(9) + le<quint64>(0x3ff8000000000000ULL) + le<qint16>(1) +
           le<qint64>(10) + le<qint64>(-1) + le<qint64>(-1) + wireString(user) + wireString("m");
}

// 20 bytes per sample. The time is derived from the tag, so a sample read from the wrong offset
// shows: tag 4 must come with time 4000.
QByteArray trendSample(int tag)
{
    return le<qint32>(tag) + le<qint64>(1000 * tag) + le<quint64>(0x3ff8000000000000ULL);
}

// `enabled` is written with its full 16 bits although the decoded field has only 8, which lets a
// row send a value that does not survive the narrowing.
QByteArray alarmDefinitionRecord(int id, qint16 enabled)
{
    return le<qint32>(id) + wireString("n") + wireString("") + wireString("c") + le<qint16>(enabled) +
           le<qint16>(1) + le<qint16>(0) + le<qint32>(44) + hex("01 02 03") + le<quint64>(0) +
           le<quint64>(0) + le<quint64>(0);
}

// Ids start at 10000, so for counts up to 90000 each has five digits and adds the same length to
// the query's text.
ReportQueryData queryWithIds(int count)
{
    ReportQueryData q;
    for (int i = 0; i < count; ++i)
        q.tagfilter.itemIdList.append(10000 + i);
    return q;
}

} // namespace

// Most rows pass hand-built parameter bytes through decode<M>(), which wraps them in an otherwise
// well-formed frame, so only the parameters can be at fault. Tests on the sending side fill a
// message through its setters instead.
class TestCatalogueDecoding : public QObject
{
    Q_OBJECT

private slots:
    // A frame that ends before a field gives that field and every later one
    // the buffer's sentinel; the fields before it keep what was read.
    void truncatedFrames_data()
    {
        // Each row carries its own check, because the message types and their getters differ from
        // row to row.
        QTest::addColumn<std::function<void()>>("check");

        // Three bytes are there where the version needs eight. The result is all ones, not a
        // number made from the three.
        QTest::newRow("2 version cut") << std::function<void()>(
            [] { QCOMPARE(decode<ClockUpdateMessage>(hex("010203")).projectVersion(), ~quint64(0)); });
        // The two bytes give id 5 and nothing follows: both versions read as -1 and the name as
        // empty, not as an error.
        QTest::newRow("4 after federate id") << std::function<void()>([] {
            const auto m = decode<ConnectionAcceptedMessage>(hex("0500"));
            QCOMPARE(m.getFedId(), short(5));
            QCOMPARE(m.getVornApiVersion(), short(-1));
            QCOMPARE(m.getServerVersion(), short(-1));
            QVERIFY(m.getProjectName().isEmpty());
        });
        // Here the third 16-bit field is present and really holds ffff. It reads as -1, just like
        // a missing one, so the getter's value alone cannot tell a cut frame from a sent -1.
        QTest::newRow("4 server version ffff") << std::function<void()>([] {
            QCOMPARE(decode<ConnectionAcceptedMessage>(hex("0500 6900 ffff 0000")).getServerVersion(),
                     short(-1));
        });
        QTest::newRow("18 ends after page selector") << std::function<void()>([] {
            UserAuthAcceptMessage full;
            full.setAuthState(true);
            full.setProjectVersion(77);
            full.setClientWebviewText(QStringLiteral("Web"));
            full.setDisablePageSelector(true);
            // The sum, 59 bytes, ends right after the page selector: 2 + 3 is the length prefix
            // and "Web", the last 1 the selector itself. Changing the text or the fields before it
            // means changing this sum.
            const QByteArray named = paramsOf(full).left(1 + 2 + 24 + 8 + 18 + 2 + 3 + 1);
            const auto m = decode<UserAuthAcceptMessage>(named);
            QVERIFY(m.getAuthState());
            QCOMPARE(m.getProjectVersion(), quint64(77));
            QCOMPARE(m.getClientWebviewText(), QStringLiteral("Web"));
            QVERIFY(m.getDisablePageSelector());
        });
        // A count of zero must still leave the reader on the level behind the list. A sent level
        // of ffff gives 65535, the same as a level that is missing.
        QTest::newRow("20 empty list and level") << std::function<void()>([] {
            auto m = decode<ActiveAlarmsMessage>(hex("00000000 0300"));
            QVERIFY(m.getAlarmData().isEmpty());
            QCOMPARE(m.getAlarmLevel(), quint16(3));
            QCOMPARE(decode<ActiveAlarmsMessage>(hex("00000000 ffff")).getAlarmLevel(), quint16(65535));
        });
        QTest::newRow("20 state ffff is -1") << std::function<void()>([] {
            QByteArray record = alarmRecord(1, "u");
            // Bytes 16 and 17 hold the state, after 4 + 4 + 8 bytes. Both set to ff must come out
            // as a signed -1, not 65535.
            record[16] = char(0xff);
            record[17] = char(0xff);
            const auto list =
                decode<ActiveAlarmsMessage>(le<qint32>(1) + record + hex("0000")).getAlarmData();
            QCOMPARE(list.size(), 1);
            QCOMPARE(list[0].state, -1);
            QCOMPARE(list[0].value, 1.5);
            QCOMPARE(list[0].time2, -1LL);
            QVERIFY(!list[0].flag);
        });
        // The length says 8 but only 3 bytes follow. The value is refused as a whole with a null
        // pointer, while the tag id read before it stays usable.
        QTest::newRow("21 value past the end") << std::function<void()>([] {
            auto m = decode<DataWriteRequestMessage>(hex("07000000 0800 010203"));
            QCOMPARE(m.getTagID(), 7);
            QVERIFY(m.getData() == nullptr);
        });
        // "[1]" is well-formed JSON but an array, so the query is marked invalid. An empty object
        // is valid and leaves the fields at their defaults.
        QTest::newRow("23 text that is no object") << std::function<void()>([] {
            QVERIFY(!decode<TagTrendRequestMessage>(wireString("[1]")).getQueryData().valid);
            const ReportQueryData q = decode<TagTrendRequestMessage>(wireString("{}")).getQueryData();
            QVERIFY(q.valid);
            QCOMPARE(q.timeinterval.intervaltip, 0);
        });
        // getDataSize() returns the announced count as it came, here -5, and so is no bound for a
        // loop over the samples.
        QTest::newRow("24 negative count") << std::function<void()>([] {
            const auto m = decode<TagTrendResponseMessage>(le<qint32>(-5));
            QVERIFY(m.getTrendData().isEmpty());
            QCOMPARE(m.getDataSize(), -5);
        });
        // Two whole samples and two stray bytes stand behind a count of 1000. The list ends at two
        // while getDataSize() still says 1000; loop over the list's own size.
        QTest::newRow("24 count beyond the frame") << std::function<void()>([] {
            const auto m = decode<TagTrendResponseMessage>(le<qint32>(1000) + trendSample(3) +
                                                           trendSample(4) + hex("0102"));
            QCOMPARE(m.getTrendData().size(), 2);
            QCOMPARE(m.getTrendData()[1].tagId, 4);
            QCOMPARE(m.getTrendData()[1].time, 4000LL);
            QCOMPARE(m.getDataSize(), 1000);
        });
        // No field of the record is written as -1, so limit_tag_id can only have that value from
        // its default. The count of 1000 also uses up the frame, which leaves no bytes for the
        // level.
        QTest::newRow("26 definitions keep their defaults") << std::function<void()>([] {
            auto m = decode<RegisteredAlarmsMessage>(le<qint32>(1000) + alarmDefinitionRecord(5, 256));
            const auto list = m.getAlarmData();
            QCOMPARE(list.size(), 1);
            QCOMPARE(list[0].Id, 5);
            QCOMPARE(list[0].enabled, qint8(0)); // int16 256 read back into 8 bits
            QCOMPARE(list[0].ackrequired, qint8(1));
            QCOMPARE(list[0].alarm_level, qint8(2));
            QCOMPARE(list[0].limit_tag_id, -1);
            QCOMPARE(list[0].readRight1, 0LL);
            QVERIFY(list[0].subscribers.isEmpty());
            QCOMPARE(m.getAlarmLevel(), quint16(65535)); // level past the end
        });
        // A blob of size 0 must still move the reader past its size field. Otherwise the name's
        // length, 3, and its bytes 61 2e 63 would be read from the wrong place.
        QTest::newRow("34 empty blob, name still read") << std::function<void()>([] {
            auto m = decode<FileTransferMessage>(hex("04000000 0100 01000000 00000000 00000000 0300 612e63"));
            QCOMPARE(m.getResponseType(), ComxDataResponse);
            QVERIFY(m.packedFileData().isEmpty());
            QVERIFY(m.getFileData().isEmpty());
            QCOMPARE(m.getFileName(), QStringLiteral("a.c"));
        });
        // The size field ff000000 announces 255 bytes and two follow. Nothing is kept of such a
        // blob, not even the two bytes present.
        QTest::newRow("34 blob longer than the frame") << std::function<void()>([] {
            auto m = decode<FileTransferMessage>(hex("01000000 0100 01000000 00000000 ff000000 0102"));
            QVERIFY(m.packedFileData().isEmpty());
            QVERIFY(m.getFileData().isEmpty());
        });
        // A missing value must not pass for a real 0. NaN is unequal even to itself, hence isnan()
        // and not a comparison.
        QTest::newRow("36 no value") << std::function<void()>(
            [] { QVERIFY(std::isnan(decode<DbqTextResponseMessage>(QByteArray()).getResponseData())); });
        // With no parameters a field that was read would show the sentinel; the 0 shows that
        // decoding leaves the page id alone.
        QTest::newRow("37 page id is not on the wire")
            << std::function<void()>([] { QCOMPARE(decode<PageRequestMessage>(QByteArray()).pageID(), 0); });
        // The count is reported as sent, but no items exist behind it, so index 0 must give 0 and
        // not touch memory.
        QTest::newRow("10 negative array count") << std::function<void()>([] {
            const auto m = decode<FederationInfoResponseMessage>(le<qint16>(-3));
            QCOMPARE(m.getFedNodeIdCount(), -3);
            QCOMPARE(m.getFedNodeId(0), 0);
        });
    }

    void truncatedFrames()
    {
        QFETCH(std::function<void()>, check);
        // A QCOMPARE that fails inside the row's lambda records the failure but returns from the
        // lambda only. Anything added after this call would still run.
        check();
    }

    // A tag state's raw value fills an 8-byte field that starts zeroed; a
    // longer value is cut to 8 and the rest skipped, so the next record is
    // read from the right place.
    void tagStateRawValue_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("announced");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("4 bytes") << hex("01020304") << 4 << hex("0102030400000000");
        QTest::newRow("8 bytes") << hex("0102030405060708") << 8 << hex("0102030405060708");
        // The first 8 bytes are kept and the last 4 skipped. Without the skip the next record
        // would start at 09 0a 0b 0c and get a wrong id.
        QTest::newRow("12 bytes") << hex("0102030405060708090a0b0c") << 12 << hex("0102030405060708");
        QTest::newRow("length 0") << QByteArray() << 0 << hex("0000000000000000");
        // A negative length counts as no value; the reader must not step backwards by it.
        QTest::newRow("negative length") << QByteArray() << -2 << hex("0000000000000000");
    }

    void tagStateRawValue()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, announced);
        QFETCH(QByteArray, expected);

        // The second record is the probe for the first: its id 2 and its byte aa come out right
        // only if exactly the announced bytes of the first value were consumed.
        const QByteArray params =
            le<qint32>(2) + tagStateRecord(1, value, announced) + tagStateRecord(2, hex("aa"), 1);
        const QList<pEtiketItem_t> states = decode<TagStateMessage>(params).getTagData();
        QCOMPARE(states.size(), 2);
        // All 8 bytes are compared, padding included, and as hex so that a failure prints
        // something readable.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(states[0].rawValue), 8).toHex(), expected.toHex());
        QCOMPARE(states[1].tagId, 2u);
        QCOMPARE(states[1].rawValue[0], static_cast<unsigned char>(0xaa));
    }

    // Tag states read where they lie, into a vector kept from frame to frame,
    // are the states the message decodes: whole records only, every raw-value
    // form, and nothing left over from the vector's last frame.
    void tagStatesReadInPlace_data()
    {
        QTest::addColumn<QByteArray>("frame");

        const QByteArray two =
            tagStateRecord(1, hex("0102030405060708"), 8) + tagStateRecord(2, hex("aa"), 1);
        QTest::newRow("two states") << frameWith(TagStateMessage::MessageId, le<qint32>(2) + two);
        QTest::newRow("no states") << frameWith(TagStateMessage::MessageId, le<qint32>(0));
        QTest::newRow("negative count") << frameWith(TagStateMessage::MessageId, le<qint32>(-5) + two);
        // Two whole records and five stray bytes stand behind the largest count an int can hold.
        // Sizing the vector by the count would ask for about two billion states.
        QTest::newRow("count beyond the records")
            << frameWith(TagStateMessage::MessageId, le<qint32>(INT_MAX) + two + hex("0102030405"));
        QTest::newRow("value past the end")
            << frameWith(TagStateMessage::MessageId,
                         le<qint32>(2) + tagStateRecord(1, "1234", 4) + tagStateRecord(2, "12", 8));
        QTest::newRow("long and empty values")
            << frameWith(TagStateMessage::MessageId,
                         le<qint32>(3) + tagStateRecord(1, hex("0102030405060708090a0b0c"), 12) +
                             tagStateRecord(2, QByteArray(), -2) + tagStateRecord(3, QByteArray(), 0));
        QTest::newRow("no parameters") << frameWith(TagStateMessage::MessageId, QByteArray());
        // Twelve bytes end inside the header, after the first byte of the node field at offset 11,
        // so there is no parameter part at all.
        QTest::newRow("shorter than a header")
            << frameWith(TagStateMessage::MessageId, QByteArray()).left(12);
    }

    void tagStatesReadInPlace()
    {
        QFETCH(QByteArray, frame);

        // The expectation comes from the ordinary decoder, so this test shows only that both ways
        // of reading agree. Whether the values themselves are right is checked by the raw-value
        // and list-count tests.
        const QList<pEtiketItem_t> expected = TagStateMessage(received(frame)).getTagData();
        pEtiketItem_t old{};
        old.tagId = 99;
        // An id of 99 appears in no row. A vector that was not shrunk fails the size check, and a
        // state that was not overwritten fails the comparison.
        QVector<pEtiketItem_t> states(300, old); // what an earlier, larger frame left
        Message in = received(frame);
        TagStateMessage::readTagData(in, states);
        QCOMPARE(states.size(), expected.size());
        for (int i = 0; i < states.size(); ++i)
            QVERIFY2(states.at(i) == expected.at(i), qPrintable(QString::number(i)));
    }

    // A list count never makes the decoder read or allocate past the bytes
    // that are there: it stops at the first record that is not whole.
    void listCountsBoundedByFrame_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("whole");

        // Five bytes are fewer than any of the records they follow, so they must never count as
        // one more.
        const QByteArray cut = hex("0102030405");
        QTest::newRow("15 tag states")
            << 15 << tagStateRecord(1, "12345678", 8) + tagStateRecord(2, "", 0) + cut << 2;
        // The second record has its whole fixed part but only 2 of the 8 announced value bytes, so
        // it is dropped and one remains.
        QTest::newRow("15 value past the end")
            << 15 << tagStateRecord(1, "1234", 4) + tagStateRecord(2, "12", 8) << 1;
        QTest::newRow("16 tag ids") << 16 << le<qint32>(1) + le<qint32>(2) + le<qint32>(3) + hex("0102") << 3;
        QTest::newRow("20 active alarms") << 20 << alarmRecord(1, "u") + alarmRecord(2, "") + cut << 2;
        // With an empty user the record is 42 + 2 + 3 = 47 bytes. Cut to 45, it ends halfway
        // through the length prefix of its last string, so only the first alarm is whole.
        QTest::newRow("20 string past the end")
            << 20 << alarmRecord(1, "u") + alarmRecord(2, "").left(45) << 1;
        QTest::newRow("24 trend samples") << 24 << trendSample(1) + trendSample(2) + cut << 2;
        QTest::newRow("26 alarm definitions")
            << 26 << alarmDefinitionRecord(1, 1) + alarmDefinitionRecord(2, 0) << 2;
    }

    void listCountsBoundedByFrame()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, records);
        QFETCH(int, whole);

        // 1000 is wrong but harmless to allocate, so it tests where reading stops. INT_MAX also
        // tests that no memory is reserved by the count and that no size computed from it
        // overflows.
        for (int count : {1000, INT_MAX}) {
            const QByteArray params = le<qint32>(count) + records;
            // Stays -1 for an id without a case below, so a new row whose case was forgotten fails
            // instead of passing unnoticed.
            int decoded = -1;
            switch (id) {
            case 15:
                decoded = decode<TagStateMessage>(params).getTagData().size();
                break;
            case 16:
                decoded = decode<TagRequestMessage>(params).getTagIds().size();
                break;
            case 20:
                decoded = decode<ActiveAlarmsMessage>(params).getAlarmData().size();
                break;
            case 24:
                decoded = decode<TagTrendResponseMessage>(params).getTrendData().size();
                break;
            case 26:
                decoded = decode<RegisteredAlarmsMessage>(params).getAlarmData().size();
                break;
            }
            QCOMPARE(decoded, whole);
        }
    }

    // Texts longer than a wire string can announce are refused whole: the
    // sender is told before sending, and the frame never carries a count cut
    // to 16 bits in front of the whole text.
    void oversizedTexts_data()
    {
        QTest::addColumn<std::function<bool()>>("fits");
        QTest::addColumn<std::function<bool()>>("writeError");
        QTest::addColumn<bool>("expectFits");

        const std::string longText(40000, 'x');
        // 32767 is the largest length that the signed 16-bit prefix of a wire string can announce.
        const std::string limitText(32767, 'x');
        auto row = [](const char *name, auto make, bool expectFits) {
            // Rows run after this function has returned, so the message must outlive it. Both
            // lambdas share ownership of one heap copy, and copying them into the test table does
            // not copy the message.
            auto m = std::make_shared<decltype(make())>(make());
            QTest::newRow(name) << std::function<bool()>([m] { return m->fitsOnWire(); })
                                << std::function<bool()>([m] { return m->hasWriteError(); }) << expectFits;
        };
        row(
            "23 long id list",
            [] {
                TagTrendRequestMessage m;
                m.setQueryData(queryWithIds(5000));
                return m;
            },
            false);
        row(
            "30 long id list",
            [] {
                ReportRequestMessage m;
                m.setQueryData(queryWithIds(5000));
                return m;
            },
            false);
        row(
            "30 ordinary query",
            [] {
                ReportRequestMessage m;
                m.setQueryData(queryWithIds(50));
                return m;
            },
            true);
        row(
            "100 long text",
            [longText] {
                JsonDataMessage m;
                m.setJsonMsgId(JsonDataMessage::SaveReportQuery);
                m.setJsonData(longText);
                return m;
            },
            false);
        // The limit itself still fits: exactly 32767 bytes must be accepted, or the check is off
        // by one.
        row(
            "100 text at the limit",
            [limitText] {
                JsonDataMessage m;
                m.setJsonData(limitText);
                return m;
            },
            true);
        row(
            "27 long acknowledgement",
            [longText] {
                AcknowledgeAlarmMessage m;
                m.setAckMessage(longText);
                return m;
            },
            false);
        // The limit counts bytes, not characters: 20000 characters would pass, but the 40000 bytes
        // they take do not.
        row(
            "39 long file name",
            [] {
                FileRequestMessage m;
                m.setFileName(QString(20000, QChar(0x00e7))); // 2 bytes each in UTF-8
                return m;
            },
            false);
    }

    void oversizedTexts()
    {
        QFETCH(std::function<bool()>, fits);
        QFETCH(std::function<bool()>, writeError);
        QFETCH(bool, expectFits);
        QCOMPARE(fits(), expectFits);
        // The two answers must be exact opposites: a text that does not fit has to leave the write
        // error set as well, for senders that look only at that.
        QCOMPARE(writeError(), !expectFits);
    }

    void queryFitsOnWireAtTheLimit()
    {
        ReportQueryData q = queryWithIds(100);
        const int base = q.toJsonString().toUtf8().size();
        // Each 'n' is one byte in UTF-8 and needs no JSON escape, so the padding adds exactly
        // 32767 - base bytes. The comparison after it confirms this sum before the limit itself is
        // tested; one more 'n' then makes 32768.
        q.queryname = QString(32767 - base, QLatin1Char('n'));
        QCOMPARE(q.toJsonString().toUtf8().size(), 32767);
        QVERIFY(q.fitsOnWire());
        q.queryname += QLatin1Char('n');
        QVERIFY(!q.fitsOnWire());
    }

    // Transfer parts and pages share the packed form and its guard.
    void packedData_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("34 transfer part") << 34;
        QTest::newRow("38 page") << 38;
    }

    void packedData()
    {
        QFETCH(int, id);
        // Builds the parameters around the packed bytes for either message. A transfer part has 14
        // bytes of fixed fields in front (4 + 2 + 4 + 4) and an empty file name behind; a page has
        // only the size and the blob.
        auto unpack = [id](const QByteArray &packed) {
            const QByteArray params = id == 34 ? hex("00000000 0000 01000000 00000000") +
                                                     le<qint32>(packed.size()) + packed + hex("0000")
                                               : le<qint32>(packed.size()) + packed;
            if (id == 34) {
                auto m = decode<FileTransferMessage>(params);
                const QByteArray first = m.getFileData();
                // The marker text equals no expected result and is not empty, so a second read
                // that differs fails every check below.
                if (m.getFileData() != first) // unpacked anew, same result
                    return QByteArray("unstable");
                return first;
            }
            auto m = decode<PageResponseMessage>(params);
            return m.pageData();
        };

        // The leading zero bytes would cut the result short if any step treated the data as a C
        // string.
        const QByteArray data = QByteArray(1000, '\0') + "payload";
        QCOMPARE(unpack(qCompress(data, 1)), data);
        QVERIFY(unpack(hex("00000010 0102030405")).isEmpty()); // not a zlib stream
        QVERIFY(unpack(hex("000001")).isEmpty());              // shorter than its size field

        // A valid stream behind a size above the limit is refused before
        // anything is allocated for it.
        QByteArray lying = qCompress(QByteArray("hello"), 1);
        // qCompress() puts the unpacked size in front of the stream as four big-endian bytes.
        // Overwriting them changes the claim and leaves the stream itself valid.
        qToBigEndian<quint32>(quint32(MaxUnpackedSize + 1), lying.data());
        QVERIFY(unpack(lying).isEmpty());
        // A size that does not match the stream marks it corrupt, whichever
        // way it lies: a low one must not let the stream grow without bound.
        qToBigEndian<quint32>(64 * 1024, lying.data());
        QVERIFY(unpack(lying).isEmpty());
        // The opposite lie: 4194304 bytes of one letter pack into very little, and the size in
        // front then claims 1000.
        QByteArray bomb = qCompress(QByteArray(4 * 1024 * 1024, 'a'), 9);
        qToBigEndian<quint32>(1000, bomb.data());
        QVERIFY(unpack(bomb).isEmpty());
    }

    void packedDataRoundTrip()
    {
        FileTransferMessage part;
        part.setFileData(QByteArray(1000, '\0'));
        QCOMPARE(part.getFileData(), QByteArray(1000, '\0'));
        // A copy must give the same unpacked data, also after the original has already been
        // unpacked once.
        FileTransferMessage copy(part);
        QCOMPARE(copy.getFileData(), QByteArray(1000, '\0'));

        PageResponseMessage page;
        page.setPageData("<page/>");
        QCOMPARE(page.pageData(), QByteArray("<page/>"));
    }

    // The login digest works like the password: no text shows it.
    void loginDigestNeverShown()
    {
        const std::string digest = "5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8";
        UserAuthRequestMessage m;
        m.setProjectID("105");
        m.setUserName("ali");
        m.setPassWord(digest);
        QCOMPARE(m.toString(), std::string("ProjectID: 105, UserName: ali"));
        // Through the base type the text must be the same, since code that logs messages may know
        // them only as Message.
        const vorn::ruvo::msg::Message &asBase = m;
        QCOMPARE(asBase.toString(), std::string("ProjectID: 105, UserName: ali"));
        const std::string dump = m.toBytes();
        QCOMPARE(dump.find(digest), std::string::npos);
        // A dump may print bytes as numbers, so the digest is also searched for as comma-separated
        // hex, where its start "5b" would read "35,62".
        QCOMPARE(dump.find(QByteArray::fromStdString(digest).toHex(',').toStdString()), std::string::npos);
        // Hiding applies to text output only; the getter must still return the digest unchanged.
        QCOMPARE(m.getPassWord(), digest);

        // A server receives the frame as a plain message: its dump hides it too.
        vorn::ruvo::msg::Message &plain = m;
        QCOMPARE(plain.toBytes(), std::string("Bytes{hidden}"));
    }

    // Setting adds to the list and does not look for duplicates: 2 + 3 gives 5 although a and b
    // are passed twice. A sender that wants only the new alarms needs a fresh message.
    void setAlarmDataAppends()
    {
        ActiveAlarmsMessage active;
        AlarmLog a, b, c;
        active.setAlarmData({&a, &b});
        active.setAlarmData({&a, &b, &c});
        QCOMPARE(active.getAlarmData().size(), 5);

        RegisteredAlarmsMessage registered;
        pAlarmItem_t d, e;
        registered.setAlarmData({&d, &e});
        registered.setAlarmData({&d, &e});
        QCOMPARE(registered.getAlarmData().size(), 4);
    }

    // Setting the count an array already has keeps its items; any other
    // count gives that many zero or empty items.
    void arrayCounts()
    {
        TestMessage m;
        m.setIntArrayParamCount(2);
        m.setIntArrayParam(1, 42);
        m.setIntArrayParamCount(2);
        QCOMPARE(m.getIntArrayParam(1), 42);
        // Going from 2 to 3 does not extend the array but starts it anew, so the 42 at index 1 is
        // gone. Set the count before the items.
        m.setIntArrayParamCount(3);
        QCOMPARE(m.getIntArrayParam(1), 0);
        QCOMPARE(m.getIntArrayParamCount(), 3);
        m.setIntArrayParam(7, 1); // outside: ignored
        QCOMPARE(m.getIntArrayParam(7), 0);
        // A negative count is taken as 0, so the getter never returns the -4 that was set.
        m.setStringArrayParamCount(-4);
        QCOMPARE(m.getStringArrayParamCount(), 0);
        m.deallocate();
        QCOMPARE(m.getIntArrayParamCount(), 0);

        FederationInfoResponseMessage info;
        QCOMPARE(info.toString(),
                 std::string("FedNodeId: {}, FedTypeId: {}, FedId: {}, FedKitId: {}, FedIP: {}"));
    }

    // Classes with the base's parameter operations send a received frame's
    // parameters on unchanged.
    void bareMessagesKeepReceivedParameters()
    {
        // The ten bytes stand for parameters the class does not interpret. They have to survive
        // being received, copied and changed in the header.
        const ProdatRequestMessage m(received(frameWith(32, hex("0102030405060708090a"))));
        ProdatRequestMessage resent(m);
        // The time belongs to the frame's header; writing it must not shift or reset the
        // parameters behind it.
        resent.setTime(5);
        QCOMPARE(paramsOf(resent), hex("0102030405060708090a"));
    }

    void metaTypesRegistered()
    {
        registerMetaTypes();
        // Queued signals and slots find their argument types by name, so each name must be known
        // once registerMetaTypes() has run.
        for (const char *name : {"AlarmLog", "QList<AlarmLog>", "ReportQueryData", "QList<TagLog>"})
            QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
        // The name and the C++ type must lead to one and the same id, or a value stored under one
        // would not be recognised under the other.
        QCOMPARE(QMetaType::type("QList<AlarmLog>"), qMetaTypeId<QList<AlarmLog>>());
    }
};

// No application object is created, so tests added here cannot rely on an event loop or on queued
// calls.
QTEST_APPLESS_MAIN(TestCatalogueDecoding)
#include "tst_cataloguedecoding.moc"
