#pragma once

#include "QorvexApi/message/message.h"
#include "QorvexApi/message/messageparser.h"
#include "QorvexApi/user/messages.h"
#include "support/testcertificates.h"

#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>

#include <functional>
#include <memory>

// A TLS server that plays the protocol badly on purpose, one client at a
// time: it closes at once (the client sees its TLS handshake cut), closes
// right after its greeting, or serves the handshake and login and lets the
// test send whatever it likes afterwards.
class RogueServer : public QTcpServer
{
    Q_OBJECT
public:
    enum Mode
    {
        CloseAtOnce,
        GreetThenClose,
        Serve,
    };

    explicit RogueServer(const tvtest::TestCertificates &certs)
        : m_certs(certs)
    {}

    Mode mode = Serve;
    quint64 projectVersion = 7;
    int connections = 0;
    QList<int> received;         // ids of the client's messages, in order
    QList<qint64> reportNumbers; // numbers of the client's report queries, in order
    // Called after the server has answered a client message.
    std::function<void(int msgId)> afterMessage;
    // The same, with the client's whole message (its transaction number, its parameters).
    std::function<void(const vorn::ruvo::msg::Message &message)> afterFrame;
    // Sent as the link is up, before the greeting: the client cannot have asked for anything yet.
    QByteArray beforeGreeting;

    template <class M>
    static QByteArray frame(M &message)
    {
        message.setReceiverId(0);
        return QByteArray(message.getBuffer(), message.getBufferSize());
    }
    // The frame with only its first `keep` parameter bytes, framed again.
    static QByteArray cut(const QByteArray &frame, int keep)
    {
        using vorn::ruvo::msg::Message;
        QByteArray bytes = frame.left(Message::ParameterOffset + keep);
        bytes.append(char(Message::EndOfMessageCell));
        const qint32 length = bytes.size() - Message::SizeOfMsgFrame;
        for (int i = 0; i < 4; ++i)
            bytes[Message::LengthOffset + i] = char((length >> (8 * i)) & 0xff);
        return bytes;
    }
    void write(const QByteArray &bytes)
    {
        if (m_peer)
            m_peer->write(bytes);
    }
    void closePeer()
    {
        if (m_peer)
            m_peer->disconnectFromHost();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        if (mode == CloseAtOnce) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        m_peer = socket;
        m_parser = std::make_unique<vorn::ruvo::msg::MessageParser>();
        socket->setLocalCertificate(m_certs.serverCertificate());
        socket->setPrivateKey(m_certs.serverKey());
        connect(socket, &QSslSocket::encrypted, this, [this, socket] {
            vorn::ruvo::user::FirstMessage greeting;
            if (!beforeGreeting.isEmpty())
                socket->write(beforeGreeting);
            socket->write(frame(greeting));
            if (mode == GreetThenClose) {
                socket->flush();
                socket->disconnectFromHost();
            }
        });
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
        socket->startServerEncryption();
    }

private:
    void readFrom(QSslSocket *socket)
    {
        using namespace vorn::ruvo;
        const QByteArray bytes = socket->readAll();
        if (socket != m_peer || !m_parser->appendBinaryData(bytes.constData(), bytes.size()))
            return;
        msg::Message message;
        while (m_parser->parseNextMessage(message)) {
            const int id = message.getMsgId();
            received << id;
            if (id == user::ReportRequestMessage::MessageId)
                reportNumbers << user::ReportRequestMessage(message).getTransactionId();
            if (id == user::ConnectionRequestMessage::MessageId) {
                user::ConnectionAcceptedMessage accepted;
                accepted.setFedId(5);
                accepted.setVornApiVersion(105);
                accepted.setServerVersion(9141);
                accepted.setProjectName(QStringLiteral("Plant"));
                socket->write(frame(accepted));
            } else if (id == user::UserAuthRequestMessage::MessageId) {
                user::UserAuthAcceptMessage answer;
                answer.setAuthState(true);
                answer.setProjectVersion(projectVersion);
                socket->write(frame(answer));
            }
            if (afterMessage)
                afterMessage(id);
            if (afterFrame)
                afterFrame(message);
        }
    }

    const tvtest::TestCertificates &m_certs;
    QPointer<QSslSocket> m_peer;
    std::unique_ptr<vorn::ruvo::msg::MessageParser> m_parser;
};
