// tessavane-expressions: evaluates the "#{...}" expressions of page texts for
// the client, in a process of its own, so that an expression's time and memory
// can be bounded whatever it runs: the client starts it beside itself and
// talks to it over standard input and output (expressionwire.h).

#include "evaluationwatch.h"
#include "expressionengine.h"
#include "expressionwire.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// Garbage of earlier texts the engine keeps: past this the worker ends after
// its answer, and the client starts a fresh one.
constexpr qint64 KeptMemoryLimitBytes = 256ll * 1024 * 1024;

bool writeAll(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The next request's payload; false at the end of the input or on a broken frame.
bool readRequest(QByteArray &buffer, QByteArray *payload, bool *broken)
{
    char chunk[65536];
    for (;;) {
        if (ExpressionWire::takeFrame(buffer, payload, broken))
            return true;
        if (*broken)
            return false;
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer.append(chunk, int(n));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // A client gone while an answer is written ends the worker by the failed write.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    ExpressionEngine engine;
    if (!engine.isReady()) {
        std::fprintf(stderr, "tessavane-expressions: the script engine could not be prepared: %s\n",
                     qPrintable(engine.preparationError()));
        return 1;
    }
    EvaluationWatch watch(&engine);
    const qint64 started = EvaluationWatch::residentBytes();
    if (!writeAll(ExpressionWire::textDone()))
        return 0;
    QByteArray buffer;
    QByteArray payload;
    bool broken = false;
    while (readRequest(buffer, &payload, &broken)) {
        QList<ExpressionWire::Input> inputs;
        QList<int> passedOver;
        bool eachAtOnce = false;
        int limitMs = 0;
        if (!ExpressionWire::readRequest(payload, &inputs, &limitMs, &passedOver, &eachAtOnce))
            return ExpressionWire::ExitBroken;
        QByteArray answers;
        bool written = true;
        engine.evaluateText(inputs, limitMs, passedOver, watch, [&](const ExpressionWire::Output &output) {
            answers += ExpressionWire::answer(output);
            if (eachAtOnce) {
                written = written && writeAll(answers);
                answers.clear();
            }
        });
        bool ending = false;
        if (EvaluationWatch::residentBytes() - started > KeptMemoryLimitBytes) {
            engine.collectGarbage();
            ending = EvaluationWatch::residentBytes() - started > KeptMemoryLimitBytes;
        }
        if (!written || !writeAll(answers + ExpressionWire::textDone(ending)) || ending)
            return 0;
    }
    return broken ? ExpressionWire::ExitBroken : 0;
}
