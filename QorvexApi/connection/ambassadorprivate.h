#ifndef VORN_RUVO_AMB_AMBASSADORPRIVATE_H
#define VORN_RUVO_AMB_AMBASSADORPRIVATE_H

#include "QorvexApi/connection/socketlisteners.h"

#include <QByteArray>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>

class QSslSocket;

namespace vorn {
namespace ruvo {
namespace amb {

class Ambassador;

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
    void detach() { mAmbassador = nullptr; }
    // Whether a socket signal is being handled right now (the socket must not be deleted).
    bool isDispatching() const { return mDispatchDepth > 0; }
    void applyTrust(const QList<QSslCertificate> &extraCaCertificates);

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

    Ambassador *mAmbassador;
    QSslSocket *mSocket;
    QTimer mTimer;
    QByteArray mScratch;
    int mDispatchDepth = 0;
};

} // namespace amb
} // namespace ruvo
} // namespace vorn

#endif
