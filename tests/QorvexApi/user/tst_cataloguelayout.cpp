// Byte-exact parameter layouts of the messages that the client and the server
// really exchange. Each row builds a message with the public setters and
// compares the bytes between header and end mark with the layout by hand.

#include "framehelpers.h"

#include "QorvexApi/user/messages.h"

#include <QtTest>

using namespace vorn::ruvo::user;
using namespace framehelpers;

namespace {

// The spaces in the literals only group bytes by field and are dropped before decoding, so "0500
// 6900" gives the four bytes 05 00 69 00.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The text sent for a query that nobody has filled in. The comparison is byte by byte, so the
// four-space indent, the alphabetical key order and the final newline all count. Not every default
// is zero: reservedVal is -1 and intervaltip is 2.
const char *const DefaultQueryJson = "{\n"
                                     "    \"alarmfilter\": {\n"
                                     "        \"alarmclass\": \"\",\n"
                                     "        \"itemIdList\": [\n"
                                     "        ]\n"
                                     "    },\n"
                                     "    \"contentType\": 0,\n"
                                     "    \"datarange\": {\n"
                                     "        \"ftip\": 0,\n"
                                     "        \"higherBound\": 0,\n"
                                     "        \"limitVal\": 0,\n"
                                     "        \"lowerBound\": 0\n"
                                     "    },\n"
                                     "    \"limitRowCount\": 0,\n"
                                     "    \"queryname\": \"\",\n"
                                     "    \"reptypedef\": {\n"
                                     "        \"periodTip\": 0,\n"
                                     "        \"repTip\": 0,\n"
                                     "        \"targetDatetime\": \"0\",\n"
                                     "        \"timeFactor\": 0\n"
                                     "    },\n"
                                     "    \"reservedVal\": -1,\n"
                                     "    \"tagfilter\": {\n"
                                     "        \"ftip\": 0,\n"
                                     "        \"itemIdList\": [\n"
                                     "        ],\n"
                                     "        \"keywords\": \"\",\n"
                                     "        \"parentChannel\": \"\",\n"
                                     "        \"parentStation\": \"\"\n"
                                     "    },\n"
                                     "    \"timeinterval\": {\n"
                                     "        \"endTime\": \"0\",\n"
                                     "        \"intervaltip\": 2,\n"
                                     "        \"startTime\": \"0\",\n"
                                     "        \"timePeriod\": \"0\",\n"
                                     "        \"timeValue\": \"0\"\n"
                                     "    },\n"
                                     "    \"vtype\": 0\n"
                                     "}\n";

// A report query as the report window builds it: 64-bit values and the time
// unit as decimal strings, the float limit widened to double.
const char *const ReportQueryJson = "{\n"
                                    "    \"alarmfilter\": {\n"
                                    "        \"alarmclass\": \"K\",\n"
                                    "        \"itemIdList\": [\n"
                                    "            9\n"
                                    "        ]\n"
                                    "    },\n"
                                    "    \"contentType\": 3,\n"
                                    "    \"datarange\": {\n"
                                    "        \"ftip\": 3,\n"
                                    "        \"higherBound\": 0,\n"
                                    "        \"limitVal\": 0.10000000149011612,\n"
                                    "        \"lowerBound\": 0\n"
                                    "    },\n"
                                    "    \"limitRowCount\": 100,\n"
                                    "    \"queryname\": \"q\",\n"
                                    "    \"reptypedef\": {\n"
                                    "        \"periodTip\": 2,\n"
                                    "        \"repTip\": 21,\n"
                                    "        \"targetDatetime\": \"-1\",\n"
                                    "        \"timeFactor\": 0\n"
                                    "    },\n"
                                    "    \"reservedVal\": 60,\n"
                                    "    \"tagfilter\": {\n"
                                    "        \"ftip\": 0,\n"
                                    "        \"itemIdList\": [\n"
                                    "            5,\n"
                                    "            6\n"
                                    "        ],\n"
                                    "        \"keywords\": \"\",\n"
                                    "        \"parentChannel\": \"\",\n"
                                    "        \"parentStation\": \"\"\n"
                                    "    },\n"
                                    "    \"timeinterval\": {\n"
                                    "        \"endTime\": \"9007199254740993\",\n"
                                    "        \"intervaltip\": 2,\n"
                                    "        \"startTime\": \"1700000000123\",\n"
                                    "        \"timePeriod\": \"3\",\n"
                                    "        \"timeValue\": \"0\"\n"
                                    "    },\n"
                                    "    \"vtype\": 1\n"
                                    "}\n";

// Builds the query whose JSON is ReportQueryJson, so a change here needs the same change in that
// text. Fields not set here, such as timeFactor and higherBound, appear there with their defaults.
// filterKind and reservedInt get values other than zero so that they would show up in the
// comparison if they ever reached the JSON.
ReportQueryData reportQuery()
{
    ReportQueryData q;
    q.queryname = QStringLiteral("q");
    q.contentType = 3;
    q.reptypedef.periodTip = 2;
    q.reptypedef.repTip = 21;
    q.reptypedef.targetDatetime = -1;
    q.timeinterval.startTime = 1700000000123LL;
    // This is 2^53 + 1. Passed through a JSON number it would become 9007199254740992, so the
    // expected string also proves that the value never goes through a double.
    q.timeinterval.endTime = 9007199254740993LL; // not exact as a double
    q.timeinterval.timePeriod = 3;
    q.tagfilter.itemIdList = {5, 6};
    q.alarmfilter.itemIdList = {9};
    q.alarmfilter.alarmclass = QStringLiteral("K");
    q.alarmfilter.filterKind = 1; // memory only
    q.datarange.ftip = 3;
    // The nearest float to 0.1 is slightly larger than the nearest double, hence
    // 0.10000000149011612 in the expected text and not 0.1.
    q.datarange.limitVal = 0.1f;
    q.reservedVal = 60;
    q.limitRowCount = 100;
    q.vtype = 1;
    q.reservedInt = 7; // memory only
    return q;
}

// Each call starts from a newly constructed message, so a row sees only what its own fill sets. M
// has to be named by the caller because nothing in the arguments reveals it; Fill is deduced,
// which lets the rows pass generic lambdas.
template <class M, class Fill>
QByteArray params(Fill fill)
{
    M m;
    fill(m);
    return paramsOf(m);
}

} // namespace

// QTest runs layout_data() first and then layout() once per row. The other two slots stand alone
// because they check part of a packed block or several messages and frames in one go.
class TestCatalogueLayout : public QObject
{
    Q_OBJECT

private slots:
    // Both columns are computed while the table is being built, so a setter that fails an
    // assertion stops the run here and not in layout(). The number that opens a row name is the
    // key of the same class in the round-trip catalogue. A new row should use different values for
    // neighbouring fields, since equal ones would hide a swap.
    void layout_data()
    {
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QByteArray>("expected");

        // A string is a 16-bit little-endian byte count followed by its bytes without a
        // terminator: 0800 for the eight characters of 10.0.0.7.
        QTest::newRow("1 greeting") << params<FirstMessage>([](auto &m) { m.setFedIP("10.0.0.7"); })
                                    << hex("0800 31302e302e302e37");
        // With no version set the message still carries its eight bytes, all zero; the parameter
        // is not left out.
        QTest::newRow("2 keep-alive") << params<ClockUpdateMessage>([](auto &) {}) << hex("0000000000000000");
        // Eight different bytes show that integers go out with the lowest byte first:
        // 0x0102030405060708 starts with 08.
        QTest::newRow("2 version") << params<ClockUpdateMessage>([](auto &m) {
            m.setProjectVersion(0x0102030405060708ULL);
        }) << hex("0807060504030201");
        // The widths differ: the type id takes one byte (ff) and the kit id two (ffff).
        QTest::newRow("3 request") << params<ConnectionRequestMessage>([](auto &m) {
            m.setFedTypeId(-1);
            m.setFedKitId(-1);
        }) << hex("ff ffff");
        // Three 16-bit numbers and a string. 9141 is 0x23B5 and so appears as b5 23.
        QTest::newRow("4 accepted") << params<ConnectionAcceptedMessage>([](auto &m) {
            m.setFedId(5);
            m.setVornApiVersion(105);
            m.setServerVersion(9141);
            m.setProjectName(QStringLiteral("P"));
        }) << hex("0500 6900 b523 0100 50");
        // A 32-bit count of one, then the item: tag id, type code, status and time in four bytes
        // each, and the raw value behind its own 16-bit length of 8. The time 1700000000 is
        // 0x6553F100, written 00 f1 53 65.
        QTest::newRow("15 tag states") << params<TagStateMessage>([](auto &m) {
            pEtiketItem_t t;
            t.tagId = 0x01020304;
            t.typeCode = 7;
            t.status = -1;
            t.time = 1700000000u;
            // The bytes 1 to 8 differ from one another, so a reversed or shifted raw value cannot
            // pass.
            for (int i = 0; i < 8; ++i)
                t.rawValue[i] = static_cast<unsigned char>(i + 1);
            m.setTagData({t});
        }) << hex("01000000 04030201 07000000 ffffffff 00f15365 0800 0102030405060708");
        // An empty list is its 32-bit count of zero and nothing more.
        QTest::newRow("15 empty") << params<TagStateMessage>([](auto &) {}) << hex("00000000");
        // 256 goes out as 00 01 00 00, which pins both the four-byte width and the byte order of
        // each id.
        QTest::newRow("16 tag request") << params<TagRequestMessage>([](auto &m) {
            m.setTagIds({1, 256});
        }) << hex("02000000 01000000 00010000");
        // The wire order is project, user, password, whatever the order of the setter calls. The
        // setters are called in another order here, and the bytes still begin with 105.
        QTest::newRow("17 login") << params<UserAuthRequestMessage>([](auto &m) {
            m.setUserName("ali");
            m.setPassWord("ab");
            m.setProjectID("105");
        }) << hex("0300 313035 0300 616c69 0200 6162");
        // After the flag that disables the page selector comes a tail that no setter in this row
        // names: five bytes of 01, five 32-bit ones and five strings. Those strings are expected
        // to equal the webview text, "j" here. Each of the ten texts before it has its own letter,
        // a to j, so two swapped fields change the bytes.
        QTest::newRow("18 login answer")
            << params<UserAuthAcceptMessage>([](auto &m) {
                   m.setAuthState(true);
                   m.setSessionID("s");
                   m.setProjectVersion(2);
                   m.setRights(3);
                   m.setRights2(4);
                   m.setRoles(5);
                   m.setClientCfaultTimeout(30);
                   m.setClientCfaultBgColor("a");
                   m.setClientCfaultTxtColor("b");
                   m.setClientAccDenBgColor("c");
                   m.setClientAccDenTxtColor("d");
                   m.setClientAlarmsIcon("e");
                   m.setClientReportsIcon("f");
                   m.setClientWebviewIcon("g");
                   m.setClientAlarmsText("h");
                   m.setClientReportsText("i");
                   m.setClientWebviewText("j");
                   m.setDisablePageSelector(true);
               })
            << hex("01 0100 73 0200000000000000 0300000000000000 0400000000000000 05000000 1e000000"
                   "0100 61 0100 62 0100 63 0100 64 0100 65 0100 66 0100 67 0100 68 0100 69 0100 6a 01"
                   "0101010101 01000000 01000000 01000000 01000000 01000000"
                   "0100 6a 0100 6a 0100 6a 0100 6a 0100 6a");
        // The list comes first and the level last, as 0300. Within the alarm the state takes two
        // bytes, the three times eight each, and the unset acknowledge message is the 0000 after
        // "u". The double 1.5 is 0x3FF8000000000000, lowest byte first.
        QTest::newRow("20 active alarms")
            << params<ActiveAlarmsMessage>([](auto &m) {
                   AlarmLog a;
                   a.logId = 1;
                   a.alarmId = 2;
                   a.value = 1.5;
                   a.state = AlarmAcknowledged;
                   a.time1 = -1;
                   a.time2 = 16;
                   a.time3 = -1;
                   a.acknowledger = QStringLiteral("u");
                   a.flag = true; // not on the wire
                   // The message is given a pointer to a local that is gone when params()
                   // serialises, so this row depends on the message keeping the alarm's contents
                   // and not the pointer.
                   m.setAlarmData({&a});
                   m.setAlarmLevel(3);
               })
            << hex("01000000 01000000 02000000 000000000000f83f 0200 ffffffffffffffff 1000000000000000"
                   "ffffffffffffffff 0100 75 0000 0300");
        // The tag id is followed by a 16-bit length and the raw bytes, which are passed through in
        // the order given.
        QTest::newRow("21 value write") << params<DataWriteRequestMessage>([](auto &m) {
            m.setTagID(7);
            const char raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            m.setData(raw, 8);
        }) << hex("07000000 0800 0102030405060708");
        // Without data the length is still written, as zero, so the parameters shrink to six
        // bytes.
        QTest::newRow("21 no data") << params<DataWriteRequestMessage>([](auto &m) { m.setTagID(7); })
                                    << hex("07000000 0000");
        // A trend request without a query does not send an empty string; it sends the complete
        // JSON of a default query.
        QTest::newRow("23 default trend query")
            << params<TagTrendRequestMessage>([](auto &) {}) << wireString(QByteArray(DefaultQueryJson));
        QTest::newRow("27 acknowledge") << params<AcknowledgeAlarmMessage>([](auto &m) {
            m.setAlarmID(12);
            m.setAckMessage("ok");
        }) << hex("0c000000 0200 6f6b");
        // The expected bytes are those of the row above, so the flag leaves no trace in the
        // layout.
        QTest::newRow("27 modifying flag stays home") << params<AcknowledgeAlarmMessage>([](auto &m) {
            m.setAlarmID(12);
            m.setAckMessage("ok");
            m.setIsModifying(true);
        }) << hex("0c000000 0200 6f6b");
        QTest::newRow("30 report query")
            << params<ReportRequestMessage>([](auto &m) { m.setQueryData(reportQuery()); })
            << wireString(QByteArray(ReportQueryJson));
        // Report data is a byte array with a 32-bit length, unlike the 16-bit one of strings:
        // 03000000 and then "abc".
        QTest::newRow("31 report answer")
            << params<ReportResponseMessage>([](auto &m) { m.setReportData("abc"); })
            << hex("03000000 616263");
        QTest::newRow("32 project request") << params<ProdatRequestMessage>([](auto &) {}) << QByteArray();
        // Compression level 1 has to match what the message uses, because the packed bytes are
        // compared as they are. The length in the row below is taken from this result, since the
        // packed size depends on the zlib in use.
        const QByteArray packed = qCompress(QByteArray(1000, '\0'), 1);
        // Response type, checksum (two bytes, 0xBEEF as ef be), total parts and current part come
        // before the packed data. Its 32-bit length counts the packed bytes, not the original
        // 1000, and the file name follows at the end.
        QTest::newRow("34 transfer part") << params<FileTransferMessage>([](auto &m) {
            m.setResponseType(ProjectDataResponse);
            m.setChecksum(0xBEEF);
            m.setTotalPartCount(3);
            m.setCurrentPartNo(2);
            m.setFileData(QByteArray(1000, '\0'));
            m.setFileName("a.xx");
        })
                                          << hex("01000000 efbe 03000000 02000000") +
                                                 le<qint32>(packed.size()) + packed + hex("0400 612e7878");
        // On the wire the tag comes before the time factor: 07000000 for tag 7, then 64000000 for
        // 100. Type and unit take one byte each.
        QTest::newRow("35 database query") << params<DbqTextRequestMessage>([](auto &m) {
            pQueryValueRequest_t r;
            r.reportType = 1;
            r.reportUnit = 2;
            r.timeFactor = 100;
            r.reportTag = 7;
            m.setRequest(r);
        }) << hex("01 02 07000000 64000000");
        // The value is a bare little-endian double of eight bytes, with no length in front.
        QTest::newRow("36 database value")
            << params<DbqTextResponseMessage>([](auto &m) { m.setResponseData(1.5); })
            << hex("000000000000f83f");
        QTest::newRow("39 file request") << params<FileRequestMessage>([](auto &m) {
            m.setResponseType(FileDataResponse);
            m.setFileName("a.sca");
        }) << hex("03000000 0500 612e736361");
        // The inner message id is a 32-bit number, 0x66 or 102 for this request, and the unset
        // JSON text follows as an empty string.
        QTest::newRow("100 list saved queries")
            << params<JsonDataMessage>([](auto &m) { m.setJsonMsgId(JsonDataMessage::ListReportQueries); })
            << hex("66000000 0000");
    }

    // Comparing the spaced hex texts instead of the raw arrays makes a failure show readable
    // bytes.
    void layout()
    {
        QFETCH(QByteArray, actual);
        QFETCH(QByteArray, expected);
        QCOMPARE(actual.toHex(' '), expected.toHex(' '));
    }

    // The packed form is Qt's: the unpacked size big-endian, then zlib.
    void transferPartHeader()
    {
        // The size 1000 is 0x000003E8. Only these first four bytes are compared, so the check does
        // not depend on how zlib packs the rest.
        FileTransferMessage m;
        m.setFileData(QByteArray(1000, '\0'));
        QCOMPARE(m.packedFileData().left(4), hex("000003e8"));
    }

    // Both messages get the values 1 to 4 in the same fields. The first writes node, type, id, kit
    // and an empty address (the final 0000); the second writes node, id, type, kit and has no
    // address. A shared layout for the two would therefore break one of them.
    void federateMessagesDifferInOrder()
    {
        FederateConnectedMessage connected;
        FederateDisconnectedMessage disconnected;
        connected.setFedNodeId(1);
        connected.setFedTypeId(2);
        connected.setFedId(3);
        connected.setFedKitId(4);
        disconnected.setFedNodeId(1);
        disconnected.setFedTypeId(2);
        disconnected.setFedId(3);
        disconnected.setFedKitId(4);
        QCOMPARE(paramsOf(connected).toHex(' '), hex("01000000 02 0300 0400 0000").toHex(' '));
        QCOMPARE(paramsOf(disconnected).toHex(' '), hex("01000000 0300 02 0400").toHex(' '));
    }

    // A setter that leaves the serialised flag alone keeps the old frame
    // until something else makes it stale; one that clears it does not.
    void settersAndTheSerialisedFrame()
    {
        ConnectionAcceptedMessage m;
        m.setServerVersion(1);
        // This first serialising stores a frame with server version 1, which the next setter
        // leaves in place.
        const QByteArray first = paramsOf(m);
        m.setServerVersion(2);
        QCOMPARE(paramsOf(m), first);
        // Setting the id makes the frame stale, so the next one is written from the current
        // members: id 9, API version 0, server version 2 (set earlier but held back until now) and
        // an empty name.
        m.setFedId(9);
        QCOMPARE(paramsOf(m), hex("0900 0000 0200 0000"));
    }
};

// No application object is created, as none of the slots needs an event loop. The moc file is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestCatalogueLayout)
#include "tst_cataloguelayout.moc"
