// Frame parser and header decode over a long stream of frames, fed in socket
// sized pieces, against memcpy of the same bytes in the same pieces.
#include "QorvexApi/message/message.h"
#include "QorvexApi/message/messageparser.h"
#include "bench/support/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using vorn::ruvo::msg::Message;
using vorn::ruvo::msg::MessageParser;

namespace {

constexpr int StreamBytes = 16 * 1024 * 1024;
constexpr int PieceBytes = 16 * 1024;

// Builds whole frames back to back and stops before one that would pass StreamBytes, so the stream
// never ends inside a frame. For 5120-byte frames that gives 3276 frames, 16773120 bytes, with
// 4096 bytes of the limit unused. frameSize must be large enough for the header and the end byte.
std::vector<char> makeStream(int frameSize)
{
    std::vector<char> stream;
    Message header;
    header.setMsgId(19);
    header.setSenderId(0);
    header.setReceiverId(3);
    header.setTime(1700000000000LL);
    const char *bytes = header.getBuffer();
    while (static_cast<int>(stream.size()) + frameSize <= StreamBytes) {
        const size_t at = stream.size();
        stream.insert(stream.end(), bytes, bytes + Message::ParameterOffset);
        // Growing by the rest of the frame fills the payload with one byte value; the last of
        // these bytes is replaced by the end mark below.
        stream.resize(at + static_cast<size_t>(frameSize), '\x5a');
        const int length = frameSize - Message::SizeOfMsgFrame;
        // The length field follows the one start byte and counts the frame without its framing
        // bytes. It is patched per stream because the copied header came from a message without
        // this payload.
        std::memcpy(&stream[at + 1], &length, 4);
        stream[at + static_cast<size_t>(frameSize) - 1] = static_cast<char>(Message::EndOfMessageCell);
    }
    return stream;
}

// The parser outlives the iterations; since the stream ends on a frame boundary, no partial frame
// carries over into the next pass.
void parserThroughput(benchmark::State &state)
{
    const std::vector<char> stream = makeStream(static_cast<int>(state.range(0)));
    MessageParser parser;
    Message message;
    long long frames = 0;
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += PieceBytes) {
            const size_t n = std::min(stream.size() - at, static_cast<size_t>(PieceBytes));
            parser.appendBinaryData(stream.data() + at, static_cast<int>(n));
            // One piece can complete many frames or none: 512 frames of 32 bytes, three or so of
            // 5120, while a 256 KiB frame needs 16 pieces.
            while (parser.parseNextMessage(message)) {
                benchmark::DoNotOptimize(message.getMsgId());
                ++frames;
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void memcpyThroughput(benchmark::State &state)
{
    const std::vector<char> stream = makeStream(static_cast<int>(state.range(0)));
    std::vector<char> target(PieceBytes);
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += PieceBytes) {
            const size_t n = std::min(stream.size() - at, static_cast<size_t>(PieceBytes));
            char *dst = target.data();
            // Letting the pointer escape here, with the clobber after the copy, keeps the compiler
            // from dropping copies whose result is never read.
            benchmark::DoNotOptimize(dst);
            std::memcpy(dst, stream.data() + at, n);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}

// Must stay above the registrations, which read it during static initialisation in order of
// definition.
const std::vector<int64_t> frameSizes = {32, 5 * 1024, 256 * 1024};

} // namespace

BENCHMARK(parserThroughput)->ArgsProduct({frameSizes})->Unit(benchmark::kMillisecond);
BENCHMARK(memcpyThroughput)->ArgsProduct({frameSizes})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    tvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nparser / memcpy throughput (goal for 5 KiB frames: >= 0.10)\n");
    for (int64_t size : frameSizes) {
        // Rebuilds the registered benchmark name, such as parserThroughput/5120, by which the
        // results are looked up.
        const std::string arg = "/" + std::to_string(size);
        reporter.printRatio(std::to_string(size) + "-byte frames", "parserThroughput" + arg,
                            "memcpyThroughput" + arg, "bytes_per_second");
    }
    benchmark::Shutdown();
    return 0;
}
