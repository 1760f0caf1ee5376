// Feeds arbitrary bytes to the frame parser in pieces and decodes every frame
// it cuts out, sending it on again with a new header as a relay would.
#include "QorvexApi/message/genericmessage.h"
#include "QorvexApi/message/message.h"
#include "QorvexApi/message/messageparser.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using vorn::ruvo::msg::GenericMessage;
using vorn::ruvo::msg::Message;
using vorn::ruvo::msg::MessageParser;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// `plain` took the same bytes through appendBinaryData only: the frames cut, and the junk
// skipped before each, must be the same whichever way the bytes came in.
void takeFrames(MessageParser &parser, MessageParser &plain)
{
    Message m;
    Message same;
    for (;;) {
        const bool got = parser.parseNextMessage(m);
        check(plain.parseNextMessage(same) == got);
        check(plain.getDirtyByteCount() == parser.getDirtyByteCount());
        if (!got)
            break;
        const int size = m.getBufferSize();
        check(same.getBufferSize() == size &&
              std::memcmp(same.getBuffer(), m.getBuffer(), size_t(size)) == 0);
        check(size >= Message::MinMessageSize);
        check(static_cast<unsigned char>(m.getBuffer()[0]) == Message::StartOfMessageCell);
        check(static_cast<unsigned char>(m.getBuffer()[size - 1]) == Message::EndOfMessageCell);

        GenericMessage generic(m);
        std::string text;
        generic.readString(text);
        generic.readInt();

        Message relayed(m);
        relayed.readMessage();
        relayed.setSenderId(relayed.getSenderId() + 1);
        check(relayed.getBufferSize() == size);
        int length;
        std::memcpy(&length, relayed.getBuffer() + 1, 4);
        check(length == size - Message::SizeOfMsgFrame);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    if (size < 1)
        return 0;
    // The first byte sets the piece size, so frames arrive split anywhere.
    const size_t piece = 1 + data[0] % 64;
    ++data;
    --size;
    // One parser for all inputs, emptied between them as a connection does.
    static MessageParser parser;
    static MessageParser plain;
    parser.clear();
    plain.clear();
    while (size > 0) {
        const size_t n = size < piece ? size : piece;
        // Odd pieces are written straight into the store where it takes them, as a
        // connection reads them.
        char *space = (n & 1) ? parser.appendSpace(static_cast<int>(n)) : nullptr;
        if (space) {
            std::memcpy(space, data, n);
            parser.appendedInPlace(static_cast<int>(n));
        } else {
            parser.appendBinaryData(reinterpret_cast<const char *>(data), static_cast<int>(n));
        }
        plain.appendBinaryData(reinterpret_cast<const char *>(data), static_cast<int>(n));
        check(plain.bufferedBytes() == parser.bufferedBytes());
        takeFrames(parser, plain);
        data += n;
        size -= n;
    }
    return 0;
}
