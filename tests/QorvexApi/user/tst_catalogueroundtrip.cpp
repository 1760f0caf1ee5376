// Every message class of the catalogue: a new message holds zero or empty
// parameters; a message with every parameter set comes back equal after
// serialising and decoding; copies, assignment and dublicate carry it all.

#include "framehelpers.h"

#include "QorvexApi/user/messages.h"

#include <QtTest>

#include <functional>
#include <map>

using namespace vorn::ruvo::user;
using namespace framehelpers;

namespace {

// True when every parameter of `a` differs from that of `b`: proves a case
// really sets each field, so a field that is lost on the way shows up.
template <class P, class Field>
bool differs(const P &a, const P &b)
{
    // A case cannot give the tail a value of its own, so it counts as different here; otherwise it
    // could fail a case that has set everything it can. The constexpr branch also keeps
    // Field::equal from being instantiated for it.
    if constexpr (std::is_same_v<Field, wire::Whole<UserAuthReservedTail>>)
        return true; // no member of its own
    else
        return !Field::equal(a, b);
}

// The pointer exists only so that the compiler can deduce the field types. It is never
// dereferenced, and the caller passes null. The fold stops at the first field that is equal, and
// an empty list gives true.
template <class P, class... Fields>
bool allDiffer(wire::FieldList<Fields...> *, const P &a, const P &b)
{
    return (true && ... && differs<P, Fields>(a, b));
}

// Takes one class through its states: new, filled, serialised, decoded and copied. A failing
// QCOMPARE or QVERIFY returns from this function only, so a caller that did more work after it
// would carry on; the test slot calls it last. A negative defaultParamSize skips the size check,
// and defaultAllZero is false for classes whose defaults are not all zero bytes.
template <class M>
void checkRoundTrip(const std::function<void(M &)> &fill, int defaultParamSize, bool defaultAllZero)
{
    using P = typename M::Parameters;

    M fresh;
    QCOMPARE(fresh.getMsgId(), M::MessageId);
    QCOMPARE(fresh.getName(), std::string(M::MessageName));
    const QByteArray defaultFrame = frameOf(fresh);
    const QByteArray defaultParams = paramsOf(defaultFrame);
    if (defaultParamSize >= 0)
        QCOMPARE(defaultParams.size(), defaultParamSize);
    // The size was checked separately, so this compares with zeros of whatever length came out and
    // looks at content alone.
    if (defaultAllZero)
        QCOMPARE(defaultParams, QByteArray(defaultParams.size(), '\0'));
    // Decoding the default frame covers empty strings and lists, which the filled message below
    // does not.
    const M decodedDefault(received(defaultFrame));
    QVERIFY(decodedDefault.sameParameters(fresh));

    M full;
    fill(full);
    // This has to hold before the round trip means anything. A field left at its default would
    // compare equal after decoding even if it had been dropped on the way.
    QVERIFY2(allDiffer(static_cast<typename P::Wire *>(nullptr), full.parameters(), fresh.parameters()),
             "the case leaves a parameter at its default");
    QVERIFY(full.fitsOnWire());
    full.setReceiverId(0);
    // The transaction id is not among the parameters, so sameParameters() would not notice its
    // loss. It is compared separately below, and a negative value shows that the sign survives.
    full.setTransactionId(-77);
    const QByteArray frame = frameOf(full);
    // The write error can only be judged after frameOf() has serialised the message, whereas
    // fitsOnWire() is asked beforehand.
    QVERIFY(!full.hasWriteError());

    const M decoded(received(frame));
    QCOMPARE(decoded.getMsgId(), M::MessageId);
    QCOMPARE(decoded.getName(), std::string(M::MessageName));
    QCOMPARE(decoded.getTransactionId(), -77LL);
    QVERIFY(decoded.sameParameters(full));
    // Serialising a copy of the decoded message must give the original bytes again. This catches a
    // value that compares equal but would be written differently.
    M again(decoded);
    QCOMPARE(paramsOf(again), paramsOf(frame));

    // At this point full has already been serialised. The copy and the assigned message must
    // therefore match both in their parameters and in the bytes they produce, while dublicate is
    // checked on parameters alone.
    M copied(full);
    QVERIFY(copied.sameParameters(full));
    QCOMPARE(paramsOf(copied), paramsOf(frame));
    M assigned;
    assigned = full;
    QVERIFY(assigned.sameParameters(full));
    QCOMPARE(paramsOf(assigned), paramsOf(frame));
    M duplicated;
    duplicated.dublicate(full);
    QVERIFY(duplicated.sameParameters(full));
}

// Classes with the base's parameter operations: a bare 32-byte frame.
template <class M>
void checkBare()
{
    // There are no parameters to compare, so the frame length, the id and the name are the whole
    // check. A parameter added to such a class would make the frame longer than SizeOfAllFrame and
    // fail here.
    M fresh;
    QCOMPARE(fresh.getMsgId(), M::MessageId);
    QCOMPARE(fresh.getName(), std::string(M::MessageName));
    const QByteArray frame = frameOf(fresh);
    QCOMPARE(frame.size(), int(vorn::ruvo::msg::Message::SizeOfAllFrame));
    const M decoded(received(frame));
    QCOMPARE(decoded.getMsgId(), M::MessageId);
    QCOMPARE(decoded.getName(), std::string(M::MessageName));
}

// Hides the message type behind a plain std::function<void()>, so that checks for different
// classes fit in one map. The arguments are captured by value because the function runs long after
// this call has returned.
template <class M>
std::function<void()> roundTrip(std::function<void(M &)> fill, int defaultParamSize,
                                bool defaultAllZero = true)
{
    return [=] {
        checkRoundTrip<M>(fill, defaultParamSize, defaultAllZero);
    };
}

// Nothing needs capturing, as the message type is fixed by the template argument.
template <class M>
std::function<void()> bare()
{
    return [] {
        checkBare<M>();
    };
}

// Gives the query fields that travel in the JSON values other than their defaults; intervaltip is
// 4, for instance, because its default is already 2. Non-ASCII names test the text encoding.
// filterKind and reservedInt are left alone, since they are not part of the JSON.
ReportQueryData sampleQuery()
{
    ReportQueryData q;
    q.queryname = QStringLiteral("Günlük özet");
    q.contentType = 1;
    // The last value lies outside the 32-bit range and is negative, so a narrowed or unsigned date
    // would not come back the same.
    q.reptypedef = {2, 21, 3, -5000000000LL};
    q.timeinterval.intervaltip = 4;
    q.timeinterval.startTime = 1700000000123LL;
    q.timeinterval.endTime = 1700000999999LL;
    q.timeinterval.timeValue = -3;
    q.timeinterval.timePeriod = 5;
    q.tagfilter.ftip = 1;
    q.tagfilter.itemIdList = {1, 2, 63999};
    q.tagfilter.parentChannel = QStringLiteral("Kanal");
    q.tagfilter.parentStation = QStringLiteral("İstasyon");
    q.tagfilter.keywords = QStringLiteral("pump");
    q.alarmfilter.itemIdList = {7};
    q.alarmfilter.alarmclass = QStringLiteral("Critical");
    // 0.1f has no exact binary form. It passes through the JSON as a wider number and must return
    // as the very same float.
    q.datarange = {4, 0.1f, -2.5f, 1e6f};
    q.reservedVal = 10000;
    q.limitRowCount = 500;
    q.vtype = 1;
    return q;
}

// The raw bytes start at A0, above 7F, so treating them as signed numbers or as text on the way
// would damage them.
pEtiketItem_t tagState(quint32 id, qint32 status)
{
    pEtiketItem_t t;
    t.tagId = id;
    t.typeCode = 7;
    t.status = status;
    t.time = 1700000000u;
    for (int i = 0; i < pEtiketItem_t::RawValueSize; ++i)
        t.rawValue[i] = static_cast<unsigned char>(0xA0 + i);
    return t;
}

// Sets both texts, including one with a non-ASCII letter, and mixes a real time, -1 and a small
// number. The flag member stays unset because it does not travel on the wire.
AlarmLog alarm(int logId)
{
    AlarmLog a;
    a.logId = logId;
    a.alarmId = 12;
    a.value = -4.25;
    a.state = AlarmTriggered;
    a.time1 = 1700000000001LL;
    a.time2 = -1;
    a.time3 = 5;
    a.acknowledger = QStringLiteral("operatör");
    a.ackMessage = QStringLiteral("checked");
    return a;
}

// The three switches hold 1, 0 and -1 and the two check values have opposite signs, so fields that
// are swapped or cut to a bool become visible. The doubles are exact in binary.
pAlarmItem_t alarmDefinition(int id)
{
    pAlarmItem_t d;
    d.Id = id;
    d.alarm_name = QStringLiteral("Level high");
    d.alarm_desc = QStringLiteral("Tank 3 level");
    d.alarm_class = QStringLiteral("Process");
    d.enabled = 1;
    d.ackrequired = 0;
    d.islogging = -1;
    d.tagID = 301;
    d.alarm_type = 2;
    d.alarm_level = 3;
    d.comp_type = 4;
    d.limitVal = 90.5;
    d.checkVal1 = 1.0;
    d.checkVal2 = -1.0;
    return d;
}

// Maps each message id to its check. The number after the fill is the parameter size of a new
// message, where an empty string counts two bytes for its length. Since the map is ordered, the
// test rows run by id. A new message class needs an entry here, or it goes untested.
std::map<int, std::function<void()>> catalogue()
{
    std::map<int, std::function<void()>> c;
    c[1] = roundTrip<FirstMessage>([](auto &m) { m.setFedIP("10.0.0.7"); }, 2);
    // The top bit is set, so the version must be carried as all 64 bits.
    c[2] = roundTrip<ClockUpdateMessage>([](auto &m) { m.setProjectVersion(0xFEDCBA9876543210ULL); }, 8);
    c[3] = roundTrip<ConnectionRequestMessage>(
        [](auto &m) {
            m.setFedTypeId(-1);
            m.setFedKitId(-1);
        },
        3);
    // Eight bytes by default: three 16-bit numbers and the two length bytes of an empty name.
    c[4] = roundTrip<ConnectionAcceptedMessage>(
        [](auto &m) {
            m.setFedId(5);
            m.setVornApiVersion(105);
            m.setServerVersion(-2);
            m.setProjectName(QStringLiteral("Arıtma"));
        },
        8);
    // -128 and 127 are the two ends of a signed byte, and the default size of 2 confirms one byte
    // for each field.
    c[6] = roundTrip<ErrorInfoMessage>(
        [](auto &m) {
            m.setErrorTypeID(-128);
            m.setErrorInfoID(127);
        },
        2);
    // 4 + 1 + 2 + 2 bytes for the ids and 2 for the empty address make 11. The disconnect message
    // below has no address and comes to 9.
    c[7] = roundTrip<FederateConnectedMessage>(
        [](auto &m) {
            m.setFedNodeId(-9);
            m.setFedTypeId(3);
            m.setFedId(400);
            m.setFedKitId(-400);
            m.setFedIP("::1");
        },
        11);
    c[8] = roundTrip<FederateDisconnectedMessage>(
        [](auto &m) {
            m.setFedNodeId(9);
            m.setFedTypeId(-3);
            m.setFedId(401);
            m.setFedKitId(402);
        },
        9);
    c[9] = bare<FederationInfoRequestMessage>();
    // A new message is five 16-bit counts of zero, 10 bytes. In the fill each count is set before
    // the elements, which are addressed by index. Of the three ids only the last is set, and the
    // second address is empty, so unset and empty elements must hold their place in the list.
    c[10] = roundTrip<FederationInfoResponseMessage>(
        [](auto &m) {
            m.setFedNodeIdCount(2);
            m.setFedNodeId(0, 11);
            m.setFedNodeId(1, -12);
            m.setFedTypeIdCount(1);
            m.setFedTypeId(0, -7);
            m.setFedIdCount(3);
            m.setFedId(2, 300);
            m.setFedKitIdCount(1);
            m.setFedKitId(0, 9);
            m.setFedIPCount(2);
            m.setFedIP(0, "a");
            m.setFedIP(1, "");
        },
        10);
    // The single values take 1 + 2 + 4 + 8 + 4 + 8 + 1 + 2 = 30 bytes, with the string empty, and
    // the eight empty arrays add a 16-bit count each, which gives 46.
    c[11] = roundTrip<TestMessage>(
        [](auto &m) {
            m.setByteParam(-2);
            m.setShortParam(-300);
            m.setIntParam(70000);
            m.setLongParam(-5000000000LL);
            m.setFloatParam(1.5f);
            m.setDoubleParam(-0.125);
            m.setBooleanParam(true);
            m.setStringParam("text");
            m.setByteArrayParamCount(2);
            m.setByteArrayParam(1, -1);
            m.setShortArrayParamCount(1);
            m.setShortArrayParam(0, 7);
            m.setIntArrayParamCount(2);
            m.setIntArrayParam(0, -1);
            m.setLongArrayParamCount(1);
            m.setLongArrayParam(0, 1LL << 40);
            m.setFloatArrayParamCount(1);
            m.setFloatArrayParam(0, 2.5f);
            m.setDoubleArrayParamCount(2);
            m.setDoubleArrayParam(1, 3.25);
            m.setBooleanArrayParamCount(3);
            m.setBooleanArrayParam(1, true);
            m.setStringArrayParamCount(2);
            m.setStringArrayParam(0, "x");
        },
        46);
    // Eleven fields in 12 bytes: the one set to -1000 needs two bytes, which leaves one for each
    // of the others.
    c[13] = roundTrip<GenelDurumMessage>(
        [](auto &m) {
            m.setZoneID(1);
            m.setKonumX(2);
            m.setKonumY(3);
            m.setAktifSilahTipi(4);
            m.setAktifMermiSayisi(5);
            m.setPilDurumu(6);
            m.setNabizDurumu(7);
            m.setSaglikDurumu(8);
            m.setVuranKitTipi(9);
            m.setVuranKitlID(-1000);
            m.setVurulanPanelID(-11);
        },
        12);
    // -77777 does not fit in 16 bits, so the level takes four of the six bytes and the id the
    // other two.
    c[14] = roundTrip<DepoDurumuMessage>(
        [](auto &m) {
            m.setDepoID(12);
            m.setSeviye(-77777);
        },
        6);
    c[15] = roundTrip<TagStateMessage>(
        [](auto &m) {
            m.setTagData({tagState(1, 0), tagState(63999, -1)});
        },
        4);
    c[16] = roundTrip<TagRequestMessage>([](auto &m) { m.setTagIds({0, 5, 63999, -1}); }, 4);
    c[17] = roundTrip<UserAuthRequestMessage>(
        [](auto &m) {
            m.setProjectID("105");
            m.setUserName("operatör");
            m.setPassWord("5bc321d213e91c51bdc9f308e3206873acf1293f");
        },
        6);
    // The default of 91 bytes is made up of 35 for the flag, empty session id, version, rights,
    // roles and timeout, 20 for ten empty texts, 1 for the selector flag and 35 for the tail. The
    // check for zeros is switched off for this class.
    c[18] = roundTrip<UserAuthAcceptMessage>(
        [](auto &m) {
            m.setAuthState(true);
            m.setSessionID("s-1");
            m.setProjectVersion(0x8000000000000001ULL);
            m.setRights(-1);
            m.setRights2(1LL << 62);
            m.setRoles(0x0F);
            m.setClientCfaultTimeout(30);
            m.setClientCfaultBgColor(QStringLiteral("#ff0000"));
            m.setClientCfaultTxtColor(QStringLiteral("#ffffff"));
            m.setClientAccDenBgColor(QStringLiteral("#000000"));
            m.setClientAccDenTxtColor(QStringLiteral("#00ff00"));
            m.setClientAlarmsIcon(QStringLiteral("alarm.png"));
            m.setClientReportsIcon(QStringLiteral("report.png"));
            m.setClientWebviewIcon(QStringLiteral("web.png"));
            m.setClientAlarmsText(QStringLiteral("Alarmlar"));
            m.setClientReportsText(QStringLiteral("Raporlar"));
            m.setClientWebviewText(QStringLiteral("Web"));
            m.setDisablePageSelector(true);
        },
        91, false);
    c[19] = bare<ActiveAlarmsRequestMessage>();
    // An empty list count of four bytes and a two-byte level give 6. The level 65535 is the
    // largest 16-bit value, and the two alarms differ in log id and state so that a repeated or
    // reordered entry shows.
    c[20] = roundTrip<ActiveAlarmsMessage>(
        [](auto &m) {
            AlarmLog a = alarm(1);
            AlarmLog b = alarm(2);
            b.state = AlarmAcknowledged;
            m.setAlarmData({&a, &b});
            m.setAlarmLevel(65535);
        },
        6);
    c[21] = roundTrip<DataWriteRequestMessage>(
        [](auto &m) {
            m.setTagID(4711);
            const char raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            m.setData(raw, 8);
        },
        6);
    c[22] = [] {
        // No parameters: the round trip is the bare frame written by its own writer.
        DataWriteAckMessage ack;
        QCOMPARE(frameOf(ack).size(), 32);
        QCOMPARE(DataWriteAckMessage(received(frameOf(ack))).getMsgId(), 22);
    };
    // The size is passed as -1 and the check for zeros is off because a new request already
    // carries the JSON text of a default query. Its exact bytes are pinned by the layout test.
    c[23] = roundTrip<TagTrendRequestMessage>(
        [](auto &m) {
            ReportQueryData q = sampleQuery();
            m.setQueryData(q);
        },
        -1, false);
    c[24] = roundTrip<TagTrendResponseMessage>(
        [](auto &m) {
            m.setTrendData({TagLog{0, 3, 1.5, 1000, 0, 0}, TagLog{0, 4, -2.0, 2000, 0, 0}});
        },
        4);
    c[25] = bare<RegisteredAlarmsRequestMessage>();
    c[26] = roundTrip<RegisteredAlarmsMessage>(
        [](auto &m) {
            pAlarmItem_t a = alarmDefinition(1);
            m.setAlarmData({&a});
            m.setAlarmLevel(2);
        },
        6);
    // The modifying flag is set although it is not serialised. The decoded message therefore lacks
    // it, and the case passes only as long as sameParameters() leaves it out of the comparison.
    c[27] = roundTrip<AcknowledgeAlarmMessage>(
        [](auto &m) {
            m.setAlarmID(12);
            m.setAckMessage("onaylandı");
            m.setIsModifying(true);
        },
        6);
    c[28] = roundTrip<ReporterAuthRequestMessage>([](auto &m) { m.setProjectID("105"); }, 2);
    c[29] = roundTrip<ReporterAuthAcceptMessage>(
        [](auto &m) {
            m.setAuthState(true);
            m.setSessionID("abc");
        },
        3);
    c[30] = roundTrip<ReportRequestMessage>([](auto &m) { m.setQueryData(sampleQuery()); }, -1, false);
    // The length 8 has to be given because the data starts with a zero byte; without it QByteArray
    // would stop there and be empty.
    c[31] = roundTrip<ReportResponseMessage>(
        [](auto &m) { m.setReportData(QByteArray("\x00\x01<xml/>", 8)); }, 4);
    c[32] = bare<ProdatRequestMessage>();
    c[33] = roundTrip<ProdatResponseMessage>([](auto &m) { m.setProjectData(QByteArray(300, 'p')); }, 4);
    // 4 + 2 + 4 + 4 bytes for the numbers, 4 for the data length and 2 for the name length make
    // 20. Empty data is thus written as length zero, without the four-byte size header that
    // qCompress would put in front.
    c[34] = roundTrip<FileTransferMessage>(
        [](auto &m) {
            m.setResponseType(ComxDataResponse);
            m.setChecksum(0xBEEF);
            m.setTotalPartCount(3);
            m.setCurrentPartNo(2);
            m.setFileData(QByteArray(1000, 'z'));
            m.setFileName(QStringLiteral("pompa.comx"));
        },
        20);
    // One byte each for type and unit and four each for tag and factor make 10. The type 200 does
    // not fit in a signed byte, so it must be read back as unsigned.
    c[35] = roundTrip<DbqTextRequestMessage>(
        [](auto &m) {
            pQueryValueRequest_t r;
            r.reportType = 200;
            r.reportUnit = 2;
            r.timeFactor = 100;
            r.reportTag = 7;
            m.setRequest(r);
        },
        10);
    c[36] = roundTrip<DbqTextResponseMessage>([](auto &m) { m.setResponseData(-273.15); }, 8);
    c[37] = [] {
        PageRequestMessage m;
        m.setPageID(9);
        QCOMPARE(paramsOf(m).size(), 0);
        QCOMPARE(PageRequestMessage(received(frameOf(m))).pageID(), 0); // not on the wire
    };
    c[38] = roundTrip<PageResponseMessage>([](auto &m) { m.setPageData(QByteArray("<page/>")); }, 4);
    c[39] = roundTrip<FileRequestMessage>(
        [](auto &m) {
            m.setResponseType(FileDataResponse);
            m.setFileName(QStringLiteral("sayfa 1.sca"));
        },
        6);
    // The four-byte inner id and an empty text give 6 bytes, the same shape as the 66000000 0000
    // row of the layout test.
    c[100] = roundTrip<JsonDataMessage>(
        [](auto &m) {
            m.setJsonMsgId(JsonDataMessage::SaveReportQuery);
            m.setJsonData("{\"a\": 1}");
        },
        6);
    return c;
}

} // namespace

class TestCatalogueRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    // A row stores only the id, as a std::function is not a type that QTest can hold in a column
    // without further registration. The slot looks the check up again by that id.
    void roundTrip_data()
    {
        QTest::addColumn<int>("id");
        for (const auto &entry : catalogue())
            QTest::newRow(QByteArray::number(entry.first).constData()) << entry.first;
    }

    // The map is built anew for each row and, being a temporary, lives until the end of the
    // statement, so it outlasts the call. at() would throw on an unknown id, but the ids come from
    // the same function.
    void roundTrip()
    {
        QFETCH(int, id);
        catalogue().at(id)();
    }
};

// The messages are built and decoded in memory, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestCatalogueRoundTrip)
#include "tst_catalogueroundtrip.moc"
