#ifndef VORN_RUVO_AMB_AMBASSADORPRIVATE_H
#define VORN_RUVO_AMB_AMBASSADORPRIVATE_H

#include "QorvexApi/connection/socketlisteners.h"
#include "QorvexApi/slicing/workslicer.h"

#include <QByteArray>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>

#include <memory>

class QSslSocket;

namespace vorn {
namespace ruvo {
namespace amb {

class Ambassador;

// Storage the receive path keeps from read to read (the read's bytes, the
// message that takes a frame) is kept up to this size; a flood's is given back.
constexpr int KeptReceiveStorage = 64 * 1024;

// Owns the Ambassador's socket and forwards its signals.
class AmbassadorPrivate : public QObject,
                          public core::socket::ISocketConnectedListener,
                          public core::socket::ISocketDisconnectedListener,
                          public core::socket::IDataReceivedListener,
                          public core::socket::IDataSentListener,
                          public core::socket::ISocketErrorListener
{
    Q_OBJECT

public:
    explicit AmbassadorPrivate(Ambassador *ambassador);
    ~AmbassadorPrivate() override;

    QSslSocket *socket() const { return mSocket; }
    void attachSocketSignals();
    // After this no socket signal reaches the private part or the Ambassador.
    void cutSocketSignals();
    // The Ambassador is going away: forget it.
    void detach();
    // The connection is ended or started anew from this side: what it
    // received and did not hand on yet is dropped; a close the peer made
    // before is heard now.
    void dropReceived();
    // Whether a socket signal is being handled right now (the socket must not be deleted).
    bool isDispatching() const { return mDispatchDepth > 0; }
    // False once the Ambassador is gone (this part outlives it while a handler runs).
    bool isAttached() const { return mAmbassador != nullptr; }
    void applyTrust(const QList<QSslCertificate> &extraCaCertificates);
    // Ends the connection from this side (flushing what is written first
    // when asked): what it received and did not hand on yet is dropped.
    void endConnection(bool flushFirst = false);

    void onSocketConnected() override;
    void onSocketDisconnected() override;
    void onDataSent(int count) override;
    void onDataReceived(char *data, int size) override;
    void onSocketError(QAbstractSocket::SocketError error) override;

private slots:
    void readAvailable();
    void logState(QAbstractSocket::SocketState state);

private:
    class DispatchScope;
    enum class Step
    {
        Frame,   // a frame was handed to the listeners
        Bytes,   // more bytes went into the parser
        Nothing, // no whole frame and no bytes left (or the connection was dropped)
    };
    // One step of the receive work.
    Step handOn();
    // One frame (or piece of bytes) handed on; false when nothing is left,
    // and then a close of the peer's that waited behind it is heard.
    bool receiveStep();
    void emptyScratch();

    Ambassador *mAmbassador;
    QSslSocket *mSocket;
    QTimer mTimer;
    // Bytes of one read from the socket, on their way into the parser. Left
    // uninitialised: the read fills what is used.
    std::unique_ptr<char[]> mScratch;
    int mScratchCapacity = 0;
    int mDispatchDepth = 0;
    // Received frames are handed on within the thread's turn budget.
    core::WorkSlicer *mReceive;
    bool mEnding = false;   // inside endConnection()
    bool mCloseDue = false; // the peer closed: heard once what it sent before is
};

} // namespace amb
} // namespace ruvo
} // namespace vorn

#endif
