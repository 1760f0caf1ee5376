// Feeds arbitrary parameter bytes, behind a well-formed header, to the decoder
// of every message id of the catalogue, then re-sends what was decoded.
// Input: first byte picks the id (index into the catalogue), the rest are the
// parameters.

#include "QorvexApi/message/message.h"
#include "QorvexApi/user/messages.h"

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

using namespace vorn::ruvo::user;
using vorn::ruvo::msg::Message;

namespace {

// Turns each input into one frame and runs it through one decoder. The first byte picks a row of
// Catalogue, frameWith wraps the remaining bytes in a header carrying that row's id, and the row's
// function decodes the frame as its message class and serialises the result. The id and the class
// are paired only by the row, so a wrong pair would still compile and test the wrong decoder.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

template <class M>
void exercise(const Message &raw)
{
    M decoded(raw);
    (void)decoded.toString();
    (void)decoded.getBufferSize(); // serialise what was decoded again
    M copy(decoded);
    // Changing the copy before serialising it covers a message that was decoded, copied and then
    // edited, not just one sent on as it came.
    copy.setTime(1);
    (void)copy.getBufferSize();
}

// Chosen over the general template for this class: it reads the file data too, but makes no copy.
template <>
void exercise<FileTransferMessage>(const Message &raw)
{
    FileTransferMessage decoded(raw);
    (void)decoded.getFileData();
    (void)decoded.toString();
    (void)decoded.getBufferSize();
}

template <>
void exercise<PageResponseMessage>(const Message &raw)
{
    PageResponseMessage decoded(raw);
    (void)decoded.pageData();
    (void)decoded.getBufferSize();
}

// For classes that are only decoded and serialised: M needs no toString, copy or setTime here.
template <class M>
void exerciseBare(const Message &raw)
{
    M decoded(raw);
    (void)decoded.getBufferSize();
}

struct Entry
{
    int id;
    void (*run)(const Message &);
};

// The first byte selects a position, not an id, and the ids have gaps: byte 4 runs id 6. Inserting
// a row shifts what existing inputs select.
const Entry Catalogue[] = {
    {1, exercise<FirstMessage>},
    {2, exercise<ClockUpdateMessage>},
    {3, exercise<ConnectionRequestMessage>},
    {4, exercise<ConnectionAcceptedMessage>},
    {6, exercise<ErrorInfoMessage>},
    {7, exercise<FederateConnectedMessage>},
    {8, exercise<FederateDisconnectedMessage>},
    {9, exerciseBare<FederationInfoRequestMessage>},
    {10, exercise<FederationInfoResponseMessage>},
    {11, exercise<TestMessage>},
    {13, exercise<GenelDurumMessage>},
    {14, exercise<DepoDurumuMessage>},
    {15, exercise<TagStateMessage>},
    {16, exercise<TagRequestMessage>},
    {17, exercise<UserAuthRequestMessage>},
    {18, exercise<UserAuthAcceptMessage>},
    {19, exerciseBare<ActiveAlarmsRequestMessage>},
    {20, exercise<ActiveAlarmsMessage>},
    {21, exercise<DataWriteRequestMessage>},
    {22, exercise<DataWriteAckMessage>},
    {23, exercise<TagTrendRequestMessage>},
    {24, exercise<TagTrendResponseMessage>},
    {25, exerciseBare<RegisteredAlarmsRequestMessage>},
    {26, exercise<RegisteredAlarmsMessage>},
    {27, exercise<AcknowledgeAlarmMessage>},
    {28, exercise<ReporterAuthRequestMessage>},
    {29, exercise<ReporterAuthAcceptMessage>},
    {30, exercise<ReportRequestMessage>},
    {31, exercise<ReportResponseMessage>},
    {32, exerciseBare<ProdatRequestMessage>},
    {33, exercise<ProdatResponseMessage>},
    {34, exercise<FileTransferMessage>},
    {35, exercise<DbqTextRequestMessage>},
    {36, exercise<DbqTextResponseMessage>},
    {37, exercise<PageRequestMessage>},
    {38, exercise<PageResponseMessage>},
    {39, exercise<FileRequestMessage>},
    {100, exercise<JsonDataMessage>},
};

QByteArray frameWith(int msgId, const uint8_t *params, size_t size)
{
    // Zero filled, so header bytes not set below are 0.
    QByteArray f(Message::ParameterOffset, '\0');
    f[0] = char(Message::StartOfMessageCell);
    // The length follows the real parameter size, so decoders meet odd contents rather than a
    // wrong length.
    qToLittleEndian<qint32>(qint32(Message::SizeOfMsgDataFrame + size), f.data() + 1);
    qToLittleEndian<qint16>(qint16(msgId), f.data() + 5);
    qToLittleEndian<qint64>(-1, f.data() + 23);
    f.append(reinterpret_cast<const char *>(params), int(size));
    f.append(char(Message::EndOfMessageCell));
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    // One byte is enough: it picks the row and leaves the parameters empty.
    if (size < 1 || size > 1 << 20)
        return 0;
    const Entry &entry = Catalogue[data[0] % (sizeof(Catalogue) / sizeof(Catalogue[0]))];
    const QByteArray frame = frameWith(entry.id, data + 1, size - 1);
    Message raw;
    raw.setBuffer(frame.constData(), frame.size());
    entry.run(raw);
    return 0;
}
