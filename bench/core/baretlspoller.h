#ifndef TV_BENCH_BARETLSPOLLER_H
#define TV_BENCH_BARETLSPOLLER_H

// The floor of the poll cycle: the plainest client that does the same job on
// the same wire. A bare QSslSocket logs in to the same server (once, with the
// protocol's message classes: set-up, not timed); then each cycle writes the
// same request frames the client writes (the same ids in the same order, the
// same batch size), put together with plain byte stores, and takes the answer
// frames out of the stream with plain reads into a plain table of structs.

#include "bench/support/baredecode.h"

#include "QorvexApi/connection/qorvexapi.h"
#include "QorvexApi/message/message.h"
#include "QorvexApi/user/messages.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <vector>

namespace tvbench {

class BareTlsPoller
{
public:
    static constexpr int TagStateId = 15;
    static constexpr int TagRequestId = 16;

    explicit BareTlsPoller(int tagCount)
        : m_table(size_t(tagCount), PlainTagState{})
    {
        QObject::connect(&m_socket, &QSslSocket::readyRead, &m_socket, [this] { takeIn(); });
    }

    // Starts the TLS connection; loggedIn() turns true once the server has
    // greeted, accepted the connection and accepted the login.
    void connectAndLogin(quint16 port, const QList<QSslCertificate> &ca, const QString &user,
                         const QString &password)
    {
        m_user = user;
        m_password = password;
        QSslConfiguration configuration = m_socket.sslConfiguration();
        configuration.setCaCertificates(ca);
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket.setSslConfiguration(configuration);
        m_socket.connectToHostEncrypted(QStringLiteral("localhost"), port);
        QObject::connect(&m_socket, &QSslSocket::encrypted, &m_socket,
                         [this] { m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    }
    bool loggedIn() const { return m_loggedIn; }
    bool failed() const { return m_failed; }
    void disconnect() { m_socket.abort(); }

    // The request frames of one cycle: ids first..first+count-1 in slices of
    // batch ids, one frame each, written in one go.
    void startCycle(int count, int batch)
    {
        m_answers = 0;
        m_records = 0;
        m_out.clear();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int start = 0; start < count; start += batch)
            appendRequest(start, qMin(count, start + batch) - start, now);
        m_expectedAnswers = (count + batch - 1) / batch;
        m_socket.write(m_out.data(), qint64(m_out.size()));
    }
    // The same for the given ids, in slices of batch ids.
    void startCycle(const std::vector<qint32> &ids, int batch)
    {
        m_answers = 0;
        m_records = 0;
        m_out.clear();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const int count = int(ids.size());
        for (int start = 0; start < count; start += batch)
            appendRequest(ids.data() + start, qMin(count, start + batch) - start, now);
        m_expectedAnswers = (count + batch - 1) / batch;
        m_socket.write(m_out.data(), qint64(m_out.size()));
    }
    // Called after each read from the socket (the login and the cycles move on there).
    void setOnRead(std::function<void()> onRead) { m_onRead = std::move(onRead); }
    bool cycleDone() const { return m_answers >= m_expectedAnswers; }
    int recordsTaken() const { return m_records; }
    const std::vector<PlainTagState> &table() const { return m_table; }

    // One request frame as startCycle writes it (time stamp left out), for a
    // check against the frame the library writes.
    QByteArray requestFrame(int first, int count, qint64 time)
    {
        m_out.clear();
        appendRequest(first, count, time);
        return QByteArray(m_out.data(), int(m_out.size()));
    }
    // The first tag-state frame received, for a check of the bare decode.
    const QByteArray &firstAnswerFrame() const { return m_firstAnswer; }

private:
    template <typename T>
    static char *put(char *at, T value)
    {
        qToLittleEndian<T>(value, at);
        return at + sizeof(T);
    }

    void appendRequest(int first, int count, qint64 time)
    {
        char *p = appendHeader(count, time);
        for (int id = first; id < first + count; ++id)
            p = put<qint32>(p, id);
        *p = char(vorn::ruvo::msg::Message::EndOfMessageCell);
    }

    void appendRequest(const qint32 *ids, int count, qint64 time)
    {
        char *p = appendHeader(count, time);
        for (int i = 0; i < count; ++i)
            p = put<qint32>(p, ids[i]);
        *p = char(vorn::ruvo::msg::Message::EndOfMessageCell);
    }

    // Room for a request frame of count ids at the end of m_out, its head
    // written; returns where the ids go.
    char *appendHeader(int count, qint64 time)
    {
        using vorn::ruvo::msg::Message;
        const int size = Message::SizeOfAllFrame + 4 + 4 * count;
        const size_t start = m_out.size();
        m_out.resize(start + size_t(size));
        char *p = m_out.data() + start;
        *p++ = char(Message::StartOfMessageCell);
        p = put<qint32>(p, size - Message::SizeOfMsgFrame);
        p = put<qint16>(p, TagRequestId);
        p = put<qint16>(p, qint16(m_fedId));
        p = put<qint16>(p, qint16(vorn::ruvo::QorvexApi::SERVER_ID));
        p = put<qint32>(p, -1); // node id
        p = put<qint64>(p, time);
        p = put<qint64>(p, -1); // transaction id
        return put<qint32>(p, count);
    }

    void takeIn()
    {
        const qint64 available = m_socket.bytesAvailable();
        if (available <= 0)
            return;
        if (m_in.size() < m_end + int(available))
            m_in.resize(m_end + int(available));
        const qint64 n = m_socket.read(m_in.data() + m_end, available);
        if (n <= 0)
            return;
        m_end += int(n);
        const char *p = m_in.constData();
        while (m_end - m_head >= 5) {
            if (uchar(p[m_head]) != vorn::ruvo::msg::Message::StartOfMessageCell) {
                m_failed = true; // this server sends no junk between frames
                m_socket.abort();
                return;
            }
            const int size =
                qFromLittleEndian<qint32>(p + m_head + 1) + vorn::ruvo::msg::Message::SizeOfMsgFrame;
            if (m_end - m_head < size)
                break;
            const int id = qFromLittleEndian<qint16>(p + m_head + 5);
            if (id == TagStateId) {
                const QByteArray frame = QByteArray::fromRawData(p + m_head, size);
                m_decoder.decode(frame, [this](const PlainTagState &s) {
                    if (s.tagId < quint32(m_table.size()))
                        m_table[s.tagId] = s;
                    ++m_records;
                });
                if (m_firstAnswer.isEmpty())
                    m_firstAnswer = QByteArray(p + m_head, size);
                ++m_answers;
            } else if (!m_loggedIn) {
                handshake(p + m_head, size);
            } // alarm lists and clocks are not this cycle's
            m_head += size;
        }
        // What is left is the start of a frame still arriving.
        if (m_head > 0) {
            std::memmove(m_in.data(), m_in.constData() + m_head, size_t(m_end - m_head));
            m_end -= m_head;
            m_head = 0;
        }
        if (m_onRead)
            m_onRead();
    }

    void handshake(const char *frame, int size)
    {
        using namespace vorn::ruvo;
        msg::Message m;
        m.setBuffer(frame, size);
        if (m.getMsgId() == user::FirstMessage::MessageId) {
            user::ConnectionRequestMessage request;
            send(request);
        } else if (m.getMsgId() == user::ConnectionAcceptedMessage::MessageId) {
            m_fedId = user::ConnectionAcceptedMessage(m).getFedId();
            user::UserAuthRequestMessage login;
            login.setUserName(m_user.toStdString());
            login.setPassWord(QCryptographicHash::hash(m_password.toUtf8(), QCryptographicHash::Sha1)
                                  .toHex()
                                  .toStdString());
            login.setProjectID("105");
            send(login);
        } else if (m.getMsgId() == user::UserAuthAcceptMessage::MessageId) {
            m_loggedIn = user::UserAuthAcceptMessage(m).getAuthState();
            m_failed = !m_loggedIn;
        }
    }

    void send(vorn::ruvo::msg::Message &m)
    {
        m.setSenderId(m_fedId);
        m.setReceiverId(vorn::ruvo::QorvexApi::SERVER_ID);
        m.setTime(QDateTime::currentMSecsSinceEpoch());
        m_socket.write(m.getBuffer(), m.getBufferSize());
    }

    QSslSocket m_socket;
    BareTagStateDecoder m_decoder;
    std::vector<PlainTagState> m_table;
    QByteArray m_in;
    int m_head = 0;
    int m_end = 0;
    std::vector<char> m_out; // keeps its storage from cycle to cycle
    std::function<void()> m_onRead;
    QByteArray m_firstAnswer;
    QString m_user;
    QString m_password;
    int m_fedId = -1;
    bool m_loggedIn = false;
    bool m_failed = false;
    int m_answers = 0;
    int m_expectedAnswers = 0;
    int m_records = 0;
};

} // namespace tvbench

#endif
