// Request/answer round trips over real TLS on loopback, on the client's path:
// the library's client connection (Ambassador) against a bare TLS server, and
// as the floor a bare QSslSocket client against the same server, writing the
// same frames and cutting the answers out of the stream by their length
// fields: the least any client of the protocol does over the same link. Both
// keep the same number of requests in flight. The two are timed in turn, turn
// after turn, as the process's CPU time (every thread; the server runs in the
// same thread and costs both the same); the figure is the median of the
// turns' ratios. The library's own server half answering the library's client
// is timed in the same turns, for comparison.
#include "QorvexApi/connection/ambassador.h"
#include "QorvexApi/connection/imessagelistener.h"
#include "QorvexApi/message/message.h"
#include "QorvexApi/server/clientacceptor.h"
#include "QorvexApi/server/clientmanager.h"
#include "QorvexApi/server/serverlisteners.h"
#include "QorvexApi/server/serverprocess.h"
#include "QorvexApi/user/connectionacceptedmessage.h"
#include "QorvexApi/user/firstmessage.h"
#include "QorvexApi/user/tagrequestmessage.h"
#include "QorvexApi/user/tagstatemessage.h"
#include "bench/support/mediantimereporter.h"
#include "bench/support/processmeters.h"
#include "support/testcertificates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace vorn::ruvo;

namespace {

constexpr int TagsPerAnswer = 212; // about 5 KiB of tag states
constexpr int RoundTrips = 400;
constexpr int InFlight = 16;
constexpr int Turns = 25;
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

// Cuts whole frames off the front of `bytes` by their length fields and calls
// `frame(id)` for each.
template <typename Frame>
void cutFrames(QByteArray &bytes, Frame frame)
{
    int at = 0;
    while (bytes.size() - at >= msg::Message::HeaderOffset + 2) {
        const char *p = bytes.constData() + at;
        const int size =
            qFromLittleEndian<qint32>(p + msg::Message::LengthOffset) + msg::Message::SizeOfMsgFrame;
        if (bytes.size() - at < size)
            break;
        frame(qFromLittleEndian<qint16>(p + msg::Message::HeaderOffset));
        at += size;
    }
    bytes.remove(0, at);
}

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

// The server both clients talk to: greets as the server does, then answers
// every tag request with the same tag-state frame.
class BareServer : public QTcpServer
{
public:
    BareServer()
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
        auto received = std::make_shared<QByteArray>();
        socket->setSocketDescriptor(descriptor);
        socket->setPrivateKey(certificates->serverKey());
        socket->setLocalCertificate(certificates->serverCertificate());
        QObject::connect(socket, &QSslSocket::encrypted, socket,
                         [this, socket] { socket->write(mGreeting); });
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            cutFrames(*received, [this, socket](int id) {
                if (id == user::TagRequestMessage::MessageId)
                    socket->write(mAnswer);
            });
        });
        socket->startServerEncryption();
    }

private:
    QByteArray mAnswer;
    QByteArray mGreeting;
};

// The library's own server half, answering the same way.
class LibraryServer : public net::IFederateConnectedListener, public net::IMessageReceivedListener
{
public:
    LibraryServer()
    {
        const QByteArray frame = answerFrame();
        mAnswer.setBuffer(frame.constData(), frame.size());
        mAcceptor.setCertificateFiles(certificates->serverCertificatePath(), certificates->serverKeyPath());
        mAcceptor.addFederateConnectedListener(this);
        mAcceptor.addMessageReceivedListener(this);
        mAcceptor.startListen(0, QHostAddress::LocalHost);
    }
    ~LibraryServer() { qDeleteAll(srvr::ClientManager::instance()->sessionKeys().values()); }
    int port() const { return mAcceptor.getPort(); }

    void onFederateConnected(srvr::ServerProcess *process) override
    {
        user::FirstMessage greeting;
        user::ConnectionAcceptedMessage accepted;
        accepted.setFedId(1);
        process->sendMessage(greeting);
        process->sendMessage(accepted);
    }
    void onMessageReceived(srvr::ServerProcess *process, msg::Message &m) override
    {
        if (m.getMsgId() == user::TagRequestMessage::MessageId)
            process->sendMessage(mAnswer);
    }

private:
    srvr::ClientAcceptor mAcceptor;
    msg::Message mAnswer;
};

bool waitFor(const std::function<bool()> &done)
{
    // The server runs in this thread too: wait in the event loop, not blocking.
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
            mReceived.append(mSocket.readAll());
            cutFrames(mReceived, [this](int id) {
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
    QByteArray mReceived;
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

// Turns of RoundTrips round trips of each client, in turn, the order swapped
// every turn; counters hold the medians.
void BM_RoundTripsInTurn(benchmark::State &state)
{
    BareServer bareServer;
    LibraryServer libraryServer;
    LibraryClient library;
    BareClient bare;
    LibraryClient bothHalves;
    if (!library.connect(bareServer.serverPort()) || !bare.connect(bareServer.serverPort()) ||
        !bothHalves.connect(static_cast<quint16>(libraryServer.port()))) {
        state.SkipWithError("TLS handshake failed");
        return;
    }
    const auto cpuOf = [](Client &client) {
        const double t0 = tvbench::processCpuSeconds();
        client.roundTrips();
        return tvbench::processCpuSeconds() - t0;
    };
    for (auto _ : state) {
        std::vector<double> ratios, bothRatios, libraryUs, bareUs;
        for (int turn = 0; turn < WarmUpTurns + Turns; ++turn) {
            double l, b;
            if (turn % 2 == 0) {
                l = cpuOf(library);
                b = cpuOf(bare);
            } else {
                b = cpuOf(bare);
                l = cpuOf(library);
            }
            const double both = cpuOf(bothHalves);
            if (turn < WarmUpTurns)
                continue;
            // Rates: round trips per CPU second, so the ratio is the bare time over ours.
            ratios.push_back(b / l);
            bothRatios.push_back(b / both);
            libraryUs.push_back(l / RoundTrips * 1e6);
            bareUs.push_back(b / RoundTrips * 1e6);
        }
        state.counters["ratio"] = median(ratios);
        state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        state.counters["both_halves_ratio"] = median(bothRatios);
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
        std::printf(
            "\nlibrary client / bare QSslSocket client, round trips per process CPU second, %d turns in "
            "turn (goal: >= 0.80)\n",
            Turns);
        std::printf("  5 KiB tag-state answers: %.3f (turns %.3f-%.3f); %.1f us against %.1f us a round trip "
                    "(spread %.0f %% and %.0f %%)\n",
                    c("ratio"), c("ratio_min"), c("ratio_max"), c("library_us"), c("bare_us"),
                    c("library_spread"), c("bare_spread"));
        std::printf("  library client and server half / bare pair: %.3f\n", c("both_halves_ratio"));
    }
    benchmark::Shutdown();
    return 0;
}
