// Request/answer round trips over real TLS on loopback: through the library
// (Ambassador against the server half) and, as the floor, the same bytes
// through a bare QSslSocket pair. Both keep the same number of requests in flight.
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
#include "bench/support/ratioreporter.h"
#include "support/testcertificates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace vorn::ruvo;

namespace {

constexpr int TagsPerAnswer = 212; // about 5 KiB of tag states
constexpr int RoundTrips = 400;
constexpr int InFlight = 16;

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

// ---- through the library ----

class AnsweringServer : public net::IFederateConnectedListener, public net::IMessageReceivedListener
{
public:
    AnsweringServer()
    {
        const QByteArray frame = answerFrame();
        mAnswer.setBuffer(frame.constData(), frame.size());
        mAcceptor.setCertificateFiles(certificates->serverCertificatePath(), certificates->serverKeyPath());
        mAcceptor.addFederateConnectedListener(this);
        mAcceptor.addMessageReceivedListener(this);
        mAcceptor.startListen(0, QHostAddress::LocalHost);
    }
    ~AnsweringServer() { qDeleteAll(srvr::ClientManager::instance()->sessionKeys().values()); }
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

class AnswerListener : public net::IMessageListener
{
public:
    explicit AnswerListener(RoundTripCounter &counter)
        : mCounter(counter)
    {}
    void onMessageReceived(msg::Message &m) override
    {
        if (m.getMsgId() == user::TagStateMessage::MessageId)
            mCounter.answered();
    }
    void onMessageWritten(const msg::Message &) override {}
    void onMessageDataSent(int) override {}

private:
    RoundTripCounter &mCounter;
};

void libraryRoundTrips(benchmark::State &state)
{
    AnsweringServer server;
    amb::Ambassador ambassador;
    ambassador.addTrustedCaCertificates({certificates->caCertificate()});
    RoundTripCounter counter;
    AnswerListener listener(counter);
    ambassador.addMessageListener(&listener);
    ambassador.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QElapsedTimer waited;
    waited.start();
    while (!ambassador.isAccepted() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!ambassador.isAccepted()) {
        state.SkipWithError("handshake failed");
        return;
    }

    const QByteArray requestBytes = requestFrame();
    msg::Message plain;
    plain.setBuffer(requestBytes.constData(), requestBytes.size());
    qint64 bytes = 0;
    for (auto _ : state) {
        counter.run([&] { ambassador.sendMessage(plain); });
        bytes += static_cast<qint64>(RoundTrips) * (requestBytes.size() + answerFrame().size());
    }
    state.SetItemsProcessed(state.iterations() * RoundTrips);
    state.SetBytesProcessed(bytes);
}

// ---- the floor: a bare QSslSocket pair ----

class BareServer : public QTcpServer
{
public:
    BareServer()
    {
        mAnswer = answerFrame();
        mRequestSize = requestFrame().size();
        listen(QHostAddress::LocalHost, 0);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setPrivateKey(certificates->serverKey());
        socket->setLocalCertificate(certificates->serverCertificate());
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            mPending += static_cast<int>(socket->readAll().size());
            while (mPending >= mRequestSize) {
                mPending -= mRequestSize;
                socket->write(mAnswer);
            }
        });
        socket->startServerEncryption();
    }

private:
    QByteArray mAnswer;
    int mRequestSize = 0;
    int mPending = 0;
};

void bareRoundTrips(benchmark::State &state)
{
    BareServer server;
    QSslSocket client;
    QSslConfiguration configuration = client.sslConfiguration();
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates()
                                    << certificates->caCertificate());
    client.setSslConfiguration(configuration);
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort());
    // The server runs in this thread too: wait in the event loop, not blocking.
    QElapsedTimer waited;
    waited.start();
    while (!client.isEncrypted() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!client.isEncrypted()) {
        state.SkipWithError("TLS handshake failed");
        return;
    }
    const QByteArray request = requestFrame();
    const int answerSize = answerFrame().size();
    RoundTripCounter counter;
    int received = 0;
    QObject::connect(&client, &QSslSocket::readyRead, [&] {
        received += static_cast<int>(client.readAll().size());
        while (received >= answerSize) {
            received -= answerSize;
            counter.answered();
        }
    });
    qint64 bytes = 0;
    for (auto _ : state) {
        counter.run([&] { client.write(request); });
        bytes += static_cast<qint64>(RoundTrips) * (request.size() + answerSize);
    }
    state.SetItemsProcessed(state.iterations() * RoundTrips);
    state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK(libraryRoundTrips)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(bareRoundTrips)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    tvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nlibrary / bare QSslSocket round trips (goal: >= 0.80, i.e. under 20%% cost)\n");
    reporter.printRatio("5 KiB tag-state answers", "libraryRoundTrips", "bareRoundTrips", "items_per_second");
    benchmark::Shutdown();
    return 0;
}
