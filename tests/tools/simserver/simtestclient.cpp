/*
 * Drives an Ambassador against the simulated server. The listener callbacks in the header only set
 * flags or append to the record, and they run while a wait method spins the event loop. Sending
 * and waiting are therefore separate steps: a call sends, then polls the record until a matching
 * message shows up or time runs out.
 */
#include "simtestclient.h"

#include "QorvexApi/connection/ambassador.h"
#include "QorvexApi/user/messages.h"
#include "tools/simserver/userstore.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QTest>

using namespace vorn::ruvo;

SimTestClient::SimTestClient(const QSslCertificate &trustedCa)
    : mAmbassador(std::make_unique<amb::Ambassador>())
{
    mAmbassador->addTrustedCaCertificates({trustedCa});
    mAmbassador->addConnectionListener(this);
    mAmbassador->addMessageListener(this);
    mAmbassador->addAmbassadorErrorListener(this);
}

// Defined here because the header only forward-declares Ambassador, and destroying the unique_ptr
// needs the complete type.
SimTestClient::~SimTestClient() = default;

bool SimTestClient::connectAndAccept(int port, int timeoutMs)
{
    // Cleared before connecting, so that flags left from an earlier connection cannot end the wait
    // below at once.
    mAccepted = false;
    mDisconnected = false;
    if (!mAmbassador->connectToHost(QStringLiteral("localhost"), port)) {
        return false;
    }
    return QTest::qWaitFor([this] { return mAccepted || mDisconnected; }, timeoutMs) && mAccepted;
}

msg::Message SimTestClient::login(const QString &user, const QString &password, bool *answered)
{
    user::UserAuthRequestMessage request;
    request.setProjectID("105");
    request.setUserName(user.toStdString());
    request.setPassWord(simserver::UserStore::clientDigest(password).toStdString());
    request.setReceiverId(0);
    send(request);
    msg::Message answer;
    // The result of send is not looked at; a failed send shows up here as a timeout with a
    // default-constructed answer.
    const bool ok = waitFor(18, &answer, TestWait::Ms);
    if (answered) {
        *answered = ok;
    }
    return answer;
}

bool SimTestClient::send(msg::Message &message, qint64 transactionId)
{
    message.setReceiverId(0);
    message.setTransactionId(transactionId);
    return mAmbassador->sendMessage(message);
}

bool SimTestClient::waitFor(int msgId, msg::Message *out, int timeoutMs,
                            const std::function<bool(const msg::Message &)> &accept)
{
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        for (int i = 0; i < mReceived.size(); ++i) {
            if (mReceived[i].getMsgId() == msgId && (!accept || accept(mReceived[i]))) {
                if (out) {
                    *out = mReceived[i];
                }
                mReceived.removeAt(i);
                return true;
            }
        }
        // Checked after the scan, so even a timeout of 0 looks through the record once.
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(10);
    }
}

bool SimTestClient::receives(int msgId, int timeoutMs)
{
    return waitFor(msgId, nullptr, timeoutMs);
}

bool SimTestClient::waitDisconnected(int timeoutMs)
{
    return QTest::qWaitFor([this] { return mDisconnected; }, timeoutMs);
}

SimTestClient::Transfer SimTestClient::collectTransfer(int responseType, qint64 transactionId, int timeoutMs)
{
    Transfer transfer;
    QMap<int, QByteArray> parts;
    int total = -1;
    QDeadlineTimer deadline(timeoutMs);
    while (total < 0 || parts.size() < total) {
        msg::Message m;
        const int left = int(qMax<qint64>(0, deadline.remainingTime()));
        // Parts of other transfers stay in the record for a later call. The time left shrinks with
        // each part, so timeoutMs bounds the whole transfer.
        if (!waitFor(34, &m, left, [&](const msg::Message &candidate) {
                return candidate.getTransactionId() == transactionId &&
                       user::FileTransferMessage(candidate).getResponseType() == responseType;
            })) {
            return transfer;
        }
        user::FileTransferMessage part(m);
        total = part.getTotalPartCount();
        transfer.arrivalOrder.append(part.getCurrentPartNo());
        transfer.fileName = part.getFileName();
        parts.insert(part.getCurrentPartNo(), part.getFileData());
    }
    for (const QByteArray &bytes : parts) {
        transfer.joined.append(bytes);
    }
    // The map's keys are distinct, so these three checks together mean exactly 1 to total: with
    // total 3, keys 1, 2, 4 fail on the last key.
    transfer.complete = parts.size() == total && parts.firstKey() == 1 && parts.lastKey() == total;
    return transfer;
}
