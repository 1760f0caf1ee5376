#include "QorvexApi/connection/ambassadorprivate.h"

#include "QorvexApi/connection/ambassador.h"
#include "QorvexApi/connection/connectionlog.h"
#include "QorvexApi/connection/systemcacertificates.h"

#include <QDebug>
#include <QSslConfiguration>
#include <QSslSocket>

#include <utility>

namespace vorn {
namespace ruvo {
namespace amb {

// Counts the socket handlers running, so a listener that deletes the
// Ambassador from inside one does not delete the socket under Qt's feet.
class AmbassadorPrivate::DispatchScope
{
public:
    explicit DispatchScope(AmbassadorPrivate *d)
        : mD(d)
    {
        ++mD->mDispatchDepth;
    }
    ~DispatchScope() { --mD->mDispatchDepth; }
    DispatchScope(const DispatchScope &) = delete;
    DispatchScope &operator=(const DispatchScope &) = delete;

private:
    AmbassadorPrivate *mD;
};

AmbassadorPrivate::AmbassadorPrivate(Ambassador *ambassador)
    : QObject(ambassador)
    , mAmbassador(ambassador)
    , mSocket(new QSslSocket(this))
    , mTimer(this)
    , mReceive(new core::WorkSlicer(
          "received frame", [this] { return receiveStep(); }, this))
{
    SystemCaCertificates::prefetch();
    mSocket->setReadBufferSize(core::socket::SocketReadBufferSize);
    attachSocketSignals();
}

AmbassadorPrivate::~AmbassadorPrivate()
{
    cutSocketSignals();
}

void AmbassadorPrivate::attachSocketSignals()
{
    connect(mSocket, &QSslSocket::connected, this, [this] { onSocketConnected(); });
    connect(mSocket, &QSslSocket::disconnected, this, [this] { onSocketDisconnected(); });
    connect(mSocket, &QSslSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { onSocketError(error); });
    connect(mSocket, &QSslSocket::readyRead, this, &AmbassadorPrivate::readAvailable);
    connect(mSocket, &QSslSocket::bytesWritten, this,
            [this](qint64 count) { onDataSent(static_cast<int>(qMin<qint64>(count, INT_MAX))); });
    connect(mSocket, &QSslSocket::stateChanged, this, &AmbassadorPrivate::logState);
}

void AmbassadorPrivate::cutSocketSignals()
{
    mSocket->disconnect();
}

void AmbassadorPrivate::applyTrust(const QList<QSslCertificate> &extraCaCertificates)
{
    QSslConfiguration configuration = mSocket->sslConfiguration();
    configuration.setCaCertificates(SystemCaCertificates::get() + extraCaCertificates);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    mSocket->setSslConfiguration(configuration);
}

void AmbassadorPrivate::detach()
{
    mAmbassador = nullptr;
    mReceive->cancel();
    mCloseDue = false;
}

void AmbassadorPrivate::dropReceived()
{
    mReceive->cancel();
    emptyScratch();
    if (std::exchange(mCloseDue, false) && mAmbassador) {
        DispatchScope scope(this);
        mAmbassador->handleDisconnected();
    }
}

void AmbassadorPrivate::endConnection(bool flushFirst)
{
    const bool wasEnding = std::exchange(mEnding, true);
    if (flushFirst)
        mSocket->disconnectFromHost();
    mSocket->abort();
    mEnding = wasEnding;
}

void AmbassadorPrivate::onSocketConnected()
{
    DispatchScope scope(this);
    mSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (mAmbassador)
        mAmbassador->handleConnected();
}

void AmbassadorPrivate::onSocketDisconnected()
{
    if (!mEnding && mAmbassador) {
        // What the peer sent before it closed is heard before the close, in
        // slices like any other frames.
        mCloseDue = true;
        mReceive->run();
        return;
    }
    // Ended from this side: what is left belongs to the connection we end.
    DispatchScope scope(this);
    mReceive->cancel();
    emptyScratch();
    if (mAmbassador)
        mAmbassador->handleDisconnected();
}

void AmbassadorPrivate::onDataSent(int count)
{
    DispatchScope scope(this);
    if (mAmbassador)
        mAmbassador->handleDataSent(count);
}

void AmbassadorPrivate::onDataReceived(char *data, int size)
{
    if (mAmbassador)
        mAmbassador->appendReceived(data, size);
}

AmbassadorPrivate::Step AmbassadorPrivate::handOn()
{
    if (mAmbassador->dispatchNextFrame())
        return Step::Frame;
    // No whole frame left: the next piece of the socket's bytes.
    if (!mAmbassador || mSocket->bytesAvailable() <= 0)
        return Step::Nothing;
    const int wanted = static_cast<int>(qMin<qint64>(mSocket->bytesAvailable(), core::socket::ReadChunkSize));
    // Straight into the parser's store where it takes them: one copy of every byte less.
    const qint64 inPlace = mAmbassador->readReceived(*mSocket, wanted);
    if (inPlace < 0)
        return Step::Nothing;
    if (inPlace == 0) {
        if (wanted > mScratchCapacity) {
            mScratch.reset(new char[static_cast<size_t>(wanted)]);
            mScratchCapacity = wanted;
        }
        const qint64 n = mSocket->read(mScratch.get(), wanted);
        if (n <= 0 || !mAmbassador->appendReceived(mScratch.get(), static_cast<int>(n)))
            return Step::Nothing;
    }
    // Most reads bring one frame: it goes on in the same step, not one step later.
    return mAmbassador->dispatchNextFrame() ? Step::Frame : Step::Bytes;
}

void AmbassadorPrivate::onSocketError(QAbstractSocket::SocketError error)
{
    DispatchScope scope(this);
    if (mAmbassador)
        mAmbassador->handleSocketError(error);
}

void AmbassadorPrivate::readAvailable()
{
    // The socket may signal again and again within one event pass (once per
    // record it decrypts): work already posted keeps its place.
    mReceive->run();
}

bool AmbassadorPrivate::receiveStep()
{
    DispatchScope scope(this);
    // Most reads bring one frame and leave nothing behind: the work ends with
    // that frame's step, not with one more step that only finds nothing.
    if (mAmbassador && handOn() != Step::Nothing && mAmbassador && mAmbassador->receivedBytesWaiting() > 0)
        return true;
    emptyScratch();
    if (std::exchange(mCloseDue, false) && mAmbassador)
        mAmbassador->handleDisconnected();
    return false;
}

void AmbassadorPrivate::emptyScratch()
{
    // The storage of everyday reads stays for the next one: a read per
    // received frame must not cost an allocation.
    if (mScratchCapacity > KeptReceiveStorage) {
        mScratch.reset();
        mScratchCapacity = 0;
    }
}

void AmbassadorPrivate::logState(QAbstractSocket::SocketState state)
{
    QDebug(QtDebugMsg).noquote() << QStringLiteral("[ %1 ] ").arg(connectionLogTime()) << state;
}

} // namespace amb
} // namespace ruvo
} // namespace vorn
