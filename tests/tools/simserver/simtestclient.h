#ifndef TESTS_SIMSERVER_SIMTESTCLIENT_H
#define TESTS_SIMSERVER_SIMTESTCLIENT_H

#include "QorvexApi/connection/iambassadorerrorlistener.h"
#include "QorvexApi/connection/iconnectionlistener.h"
#include "QorvexApi/connection/imessagelistener.h"
#include "QorvexApi/message/message.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <functional>
#include <memory>

namespace vorn::ruvo::amb {
class Ambassador;
}

// A protocol client on the library's own client side (Ambassador) that records every
// message it receives, for driving the simulated server in tests.
class SimTestClient : public QObject,
                      public vorn::ruvo::net::IConnectionListener,
                      public vorn::ruvo::net::IMessageListener,
                      public vorn::ruvo::net::IAmbassadorErrorListener
{
public:
    explicit SimTestClient(const QSslCertificate &trustedCa);
    ~SimTestClient() override;

    bool connectAndAccept(int port, int timeoutMs = TestWait::Ms);
    // Logs in; returns the login answer (authState false when refused or none came).
    vorn::ruvo::msg::Message login(const QString &user, const QString &password, bool *answered = nullptr);
    bool send(vorn::ruvo::msg::Message &message, qint64 transactionId = -1);

    // The first message with that id (and passing `accept`) received from now on or
    // already waiting; removes it from the record. False when none came in time.
    bool waitFor(int msgId, vorn::ruvo::msg::Message *out, int timeoutMs = TestWait::Ms,
                 const std::function<bool(const vorn::ruvo::msg::Message &)> &accept = {});
    // Whether a message with that id arrives within the time.
    bool receives(int msgId, int timeoutMs);

    struct Transfer
    {
        QList<int> arrivalOrder; // part numbers as they came
        QByteArray joined;       // unpacked parts joined in part order
        QString fileName;
        bool complete = false;
    };
    // Collects the parts of one transfer (by response type and transaction id).
    Transfer collectTransfer(int responseType, qint64 transactionId, int timeoutMs = TestWait::Ms);

    bool isDisconnected() const { return mDisconnected; }
    bool waitDisconnected(int timeoutMs = TestWait::Ms);
    QList<vorn::ruvo::msg::Message> &received() { return mReceived; }
    vorn::ruvo::amb::Ambassador *ambassador() { return mAmbassador.get(); }

    // Listener callbacks.
    void onFederateConnected() override {}
    void onFederateAccepted() override { mAccepted = true; }
    void onFederateDisconnected() override { mDisconnected = true; }
    void onMessageReceived(vorn::ruvo::msg::Message &message) override { mReceived.append(message); }
    void onMessageWritten(const vorn::ruvo::msg::Message &) override {}
    void onMessageDataSent(int) override {}
    void onAmbassadorError(QAbstractSocket::SocketError) override {}

private:
    std::unique_ptr<vorn::ruvo::amb::Ambassador> mAmbassador;
    QList<vorn::ruvo::msg::Message> mReceived;
    bool mAccepted = false;
    bool mDisconnected = false;
};

#endif // TESTS_SIMSERVER_SIMTESTCLIENT_H
