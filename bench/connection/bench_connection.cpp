// Request/answer round trips over real TLS on loopback: the library's client
// connection (Ambassador, its receive path up to a listener that counts the
// answers) against a bare TLS server, and as the floor a bare QSslSocket
// client against the same server, writing the same frames and cutting the
// answers out of one fixed buffer by their length fields: the least any
// client of the protocol does over the same link. Both keep the same number
// of requests in flight. The server runs in a process of its own (this
// program started with "--serve"), so the two are timed as the client
// process's CPU time alone, every thread, in turn, turn after turn; the
// figure is the median of the turns' ratios.
#include "QorvexApi/connection/ambassador.h"
#include "QorvexApi/connection/imessagelistener.h"
#include "QorvexApi/message/message.h"
#include "QorvexApi/user/connectionacceptedmessage.h"
#include "QorvexApi/user/firstmessage.h"
#include "QorvexApi/user/tagrequestmessage.h"
#include "QorvexApi/user/tagstatemessage.h"
#include "bench/support/mediantimereporter.h"
#include "bench/support/processmeters.h"
#include "support/testcertificates.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

using namespace vorn::ruvo;

namespace {

constexpr int TagsPerAnswer = 212; // about 5 KiB of tag states
constexpr int RoundTrips = 2000;
constexpr int InFlight = 16;
constexpr int Turns = 75;
constexpr int WarmUpTurns = 3;

tvtest::TestCertificates *certificates = nullptr;

QByteArray frameOf(msg::Message &m)
{
    return QByteArray(m.getBuffer(), m.getBufferSize());
}

QByteArray requestFrame()
{
    user::TagRequestMessage request;
    QList<int> ids;
    for (int i = 0; i < TagsPerAnswer; ++i)
        ids << i;
    request.setTagIds(ids);
    return frameOf(request);
}

QByteArray answerFrame()
{
    user::TagStateMessage answer;
    QList<pEtiketItem_t> states;
    for (int i = 0; i < TagsPerAnswer; ++i) {
        pEtiketItem_t item{};
        item.tagId = static_cast<quint32>(i);
        item.typeCode = 2;
        item.time = 1700000000u;
        states << item;
    }
    answer.setTagData(states);
    answer.setSenderId(0);
    return frameOf(answer);
}

// Receives a stream of frames into one fixed buffer and cuts whole frames out
// of it where they lie, by their length fields; only the piece of a frame not
// yet whole moves to the front. Frames here are far smaller than the buffer.
class FrameCutter
{
public:
    // Reads what `socket` holds and calls `frame(id)` for each whole frame.
    template <typename Frame>
    void readFrom(QIODevice &socket, Frame frame)
    {
        for (;;) {
            const qint64 n = socket.read(mBytes + mFill, Capacity - mFill);
            if (n <= 0)
                return;
            mFill += static_cast<int>(n);
            int at = 0;
            while (mFill - at >= msg::Message::HeaderOffset + 2) {
                const char *p = mBytes + at;
                const int size =
                    qFromLittleEndian<qint32>(p + msg::Message::LengthOffset) + msg::Message::SizeOfMsgFrame;
                if (mFill - at < size)
                    break;
                frame(qFromLittleEndian<qint16>(p + msg::Message::HeaderOffset));
                at += size;
            }
            mFill -= at;
            if (at > 0 && mFill > 0)
                std::memmove(mBytes, mBytes + at, static_cast<size_t>(mFill));
        }
    }

private:
    static constexpr int Capacity = 64 * 1024;
    char mBytes[Capacity];
    int mFill = 0;
};

// Keeps InFlight requests outstanding until RoundTrips answers came back.
class RoundTripCounter
{
public:
    template <typename Send>
    void run(Send send)
    {
        mAnswers = 0;
        mSent = 0;
        while (mSent < InFlight) {
            send();
            ++mSent;
        }
        mSend = send;
        mLoop.exec();
    }
    void answered()
    {
        if (++mAnswers == RoundTrips) {
            mLoop.quit();
        } else if (mSent < RoundTrips) {
            ++mSent;
            mSend();
        }
    }

private:
    QEventLoop mLoop;
    std::function<void()> mSend;
    int mAnswers = 0;
    int mSent = 0;
};

// The server both clients talk to, in a process of its own: greets as the
// server does, then answers every tag request with the same tag-state frame.
class BareServer : public QTcpServer
{
public:
    BareServer(QSslCertificate certificate, QSslKey key)
        : mCertificate(std::move(certificate))
        , mKey(std::move(key))
    {
        mAnswer = answerFrame();
        user::FirstMessage greeting;
        user::ConnectionAcceptedMessage accepted;
        accepted.setFedId(1);
        mGreeting = frameOf(greeting) + frameOf(accepted);
        listen(QHostAddress::LocalHost, 0);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        auto received = std::make_shared<FrameCutter>();
        socket->setSocketDescriptor(descriptor);
        socket->setPrivateKey(mKey);
        socket->setLocalCertificate(mCertificate);
        QObject::connect(socket, &QSslSocket::encrypted, socket,
                         [this, socket] { socket->write(mGreeting); });
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
            received->readFrom(*socket, [this, socket](int id) {
                if (id == user::TagRequestMessage::MessageId)
                    socket->write(mAnswer);
            });
        });
        socket->startServerEncryption();
    }

private:
    QSslCertificate mCertificate;
    QSslKey mKey;
    QByteArray mAnswer;
    QByteArray mGreeting;
};

// The server's process: started by the benchmark with the folder of its
// certificates and the benchmark's process id, it prints its port and serves
// until it is ended, or the benchmark is gone.
int serve(const QString &certificateFolder, qint64 benchmarkPid)
{
    const QDir folder(certificateFolder);
    BareServer server(tvtest::TestCertificates::certificate(folder.filePath(QStringLiteral("server.pem"))),
                      tvtest::TestCertificates::key(folder.filePath(QStringLiteral("server.key"))));
    if (!server.isListening())
        return 1;
    std::printf("%d\n", int(server.serverPort()));
    std::fflush(stdout);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [benchmarkPid] {
        if (::kill(static_cast<pid_t>(benchmarkPid), 0) != 0)
            QCoreApplication::quit();
    });
    watch.start(1000);
    return QCoreApplication::exec();
}

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return done();
}

// One way of making round trips: connected once, then run turn after turn.
class Client
{
public:
    virtual ~Client() = default;
    virtual bool connect(quint16 port) = 0;
    virtual void roundTrips() = 0;
};

// The library's client connection with a listener that counts the answers:
// the connection's receive path (parser, sliced hand-on, the message handed
// to the listener), not the client core's dispatch behind it.
class LibraryClient : public Client, public net::IMessageListener
{
public:
    LibraryClient()
    {
        const QByteArray request = requestFrame();
        mRequest.setBuffer(request.constData(), request.size());
        mAmbassador.addTrustedCaCertificates({certificates->caCertificate()});
        mAmbassador.addMessageListener(this);
    }
    bool connect(quint16 port) override
    {
        mAmbassador.connectToHost(QStringLiteral("127.0.0.1"), port);
        return waitFor([this] { return mAmbassador.isAccepted(); });
    }
    void roundTrips() override
    {
        mCounter.run([this] { mAmbassador.sendMessage(mRequest); });
    }

    void onMessageReceived(msg::Message &m) override
    {
        if (m.getMsgId() == user::TagStateMessage::MessageId)
            mCounter.answered();
    }
    void onMessageWritten(const msg::Message &) override {}
    void onMessageDataSent(int) override {}

private:
    amb::Ambassador mAmbassador;
    msg::Message mRequest;
    RoundTripCounter mCounter;
};

class BareClient : public Client
{
public:
    BareClient()
    {
        mRequest = requestFrame();
        QSslConfiguration configuration = mSocket.sslConfiguration();
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates()
                                        << certificates->caCertificate());
        mSocket.setSslConfiguration(configuration);
        QObject::connect(&mSocket, &QSslSocket::readyRead, [this] {
            mReceived.readFrom(mSocket, [this](int id) {
                if (id == user::TagStateMessage::MessageId)
                    mCounter.answered();
            });
        });
    }
    bool connect(quint16 port) override
    {
        mSocket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        return waitFor([this] { return mSocket.isEncrypted(); });
    }
    void roundTrips() override
    {
        mCounter.run([this] { mSocket.write(mRequest); });
    }

private:
    QSslSocket mSocket;
    QByteArray mRequest;
    FrameCutter mReceived;
    RoundTripCounter mCounter;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double spreadPercent(const std::vector<double> &values)
{
    double mean = 0;
    for (double v : values)
        mean += v;
    mean /= double(values.size());
    double variance = 0;
    for (double v : values)
        variance += (v - mean) * (v - mean);
    return mean > 0 ? std::sqrt(variance / double(values.size())) / mean * 100 : 0;
}

// The server's process, started from this program; ended with the benchmark.
// Started detached, its port read from a file: nothing of it stays in this
// process's event loop.
class ServerProcess
{
public:
    ServerProcess()
    {
        QProcess process;
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--serve"), certificates->folder(),
                              QString::number(QCoreApplication::applicationPid())});
        const QString portFile = QDir(certificates->folder()).filePath(QStringLiteral("port"));
        process.setStandardOutputFile(portFile);
        if (!process.startDetached(&mPid))
            return;
        QElapsedTimer waited;
        waited.start();
        QFile file(portFile);
        while (mPort == 0 && waited.elapsed() < 10000) {
            QThread::msleep(20);
            if (file.open(QIODevice::ReadOnly)) {
                mPort = static_cast<quint16>(file.readLine().trimmed().toUInt());
                file.close();
            }
        }
    }
    ~ServerProcess()
    {
        if (mPid > 0)
            ::kill(static_cast<pid_t>(mPid), SIGTERM);
    }
    quint16 port() const { return mPort; }

private:
    qint64 mPid = 0;
    quint16 mPort = 0;
};

// Turns of RoundTrips round trips of each client, in turn, the order swapped
// every turn; counters hold the medians.
void BM_RoundTripsInTurn(benchmark::State &state)
{
    ServerProcess server;
    LibraryClient library;
    BareClient bare;
    if (server.port() == 0 || !library.connect(server.port()) || !bare.connect(server.port())) {
        state.SkipWithError("server not started or TLS handshake failed");
        return;
    }
    // The server's CPU is its own process's: this one's is the client's alone.
    const auto cpuOf = [](Client &client) {
        const double t0 = tvbench::processCpuSeconds();
        client.roundTrips();
        return tvbench::processCpuSeconds() - t0;
    };
    for (auto _ : state) {
        std::vector<double> ratios, libraryUs, bareUs;
        for (int turn = 0; turn < WarmUpTurns + Turns; ++turn) {
            double l, b;
            if (turn % 2 == 0) {
                l = cpuOf(library);
                b = cpuOf(bare);
            } else {
                b = cpuOf(bare);
                l = cpuOf(library);
            }
            if (turn < WarmUpTurns)
                continue;
            // Rates: round trips per CPU second, so the ratio is the bare time over ours.
            ratios.push_back(b / l);
            libraryUs.push_back(l / RoundTrips * 1e6);
            bareUs.push_back(b / RoundTrips * 1e6);
        }
        state.counters["ratio"] = median(ratios);
        state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        state.counters["library_us"] = median(libraryUs);
        state.counters["bare_us"] = median(bareUs);
        state.counters["library_spread"] = spreadPercent(libraryUs);
        state.counters["bare_spread"] = spreadPercent(bareUs);
    }
}

} // namespace

BENCHMARK(BM_RoundTripsInTurn)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    // The connection logs each event; keep the benchmark's output readable.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--serve"))
        return serve(arguments[2], arguments[3].toLongLong());
    tvtest::TestCertificates certs;
    if (!certs.isValid()) {
        std::fprintf(stderr, "no test certificates: %s\n", qPrintable(certs.errorString()));
        return 1;
    }
    certificates = &certs;
    benchmark::Initialize(&argc, argv);
    tvbench::MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto c = [&reporter](const char *name) {
        return reporter.counter(std::string("BM_RoundTripsInTurn:") + name);
    };
    if (c("ratio") >= 0) {
        std::printf("\nlibrary client / bare QSslSocket client, round trips per CPU second of the client's "
                    "process (the server in a process of its own), %d turns in turn (goal: >= 0.85)\n",
                    Turns);
        std::printf("  5 KiB tag-state answers: %.3f (turns %.3f-%.3f); %.1f us against %.1f us a round trip "
                    "(spread %.0f %% and %.0f %%)\n",
                    c("ratio"), c("ratio_min"), c("ratio_max"), c("library_us"), c("bare_us"),
                    c("library_spread"), c("bare_spread"));
    }
    benchmark::Shutdown();
    return 0;
}
