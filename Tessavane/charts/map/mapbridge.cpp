/*
 * Runs a WebSocket server on the loopback interface and hands the text messages of accepted
 * connections on as a signal. The constructor makes the token before it listens, so even the first
 * connection can be checked against it. A connection is checked once, on arrival, and then kept in
 * m_sockets until it disconnects. Parsing stands apart: parseMessage is static and touches neither
 * the server nor the sockets.
 */
#include "mapbridge.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

const QString MapBridge::Separator = QStringLiteral("$#");

MapBridge::MapBridge(QObject *parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("Echo Server"), QWebSocketServer::NonSecureMode, this))
{
    // Four 32-bit words, each padded to eight hex digits (0x1f gives 0000001f), make a token of 32
    // characters.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    for (quint32 w : words)
        m_token += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));

    // An int counter, since a quint16 could not go past 65535 to end the loop. If no port can be
    // had, m_port stays 0.
    for (int port = FirstPort; port <= 65535; ++port) {
        if (m_server->listen(QHostAddress::LocalHost, quint16(port))) {
            m_port = port;
            break;
        }
    }
    if (m_port)
        qDebug() << "Echoserver listening on port" << m_port;
    else
        qWarning() << "Map page bridge: no free local port";
    connect(m_server, &QWebSocketServer::newConnection, this, &MapBridge::onNewConnection);
    connect(m_server, &QWebSocketServer::closed, this, &MapBridge::closed);
}

MapBridge::~MapBridge()
{
    m_server->close();
    qDeleteAll(m_sockets);
}

bool MapBridge::isListening() const
{
    return m_server->isListening();
}

bool MapBridge::accepts(QWebSocket *socket) const
{
    if (!socket->peerAddress().isLoopback())
        return false;
    const QString given = QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("token"));
    return !m_token.isEmpty() && given == m_token;
}

void MapBridge::onNewConnection()
{
    // Several connections may be waiting, so the queue is emptied until it returns null.
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        if (!accepts(socket)) {
            qWarning().noquote() << "Map page bridge: connection refused from"
                                 << socket->peerAddress().toString();
            // Refused before its signals are connected, so no message of this socket is passed on.
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            socket->deleteLater();
            continue;
        }
        connect(socket, &QWebSocket::textMessageReceived, this, &MapBridge::textMessageReceived);
        connect(socket, &QWebSocket::disconnected, this, &MapBridge::socketDisconnected);
        m_sockets.append(socket);
    }
}

void MapBridge::socketDisconnected()
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    qDebug() << "socketDisconnected:" << socket;
    // Deleted later, as the socket is still emitting the signal that led here.
    if (socket && m_sockets.removeOne(socket))
        socket->deleteLater();
}

MapMessage MapBridge::parseMessage(const QString &message)
{
    MapMessage result;
    if (message == QLatin1String("map clicked")) {
        result.kind = MapMessage::MapClicked;
        return result;
    }
    // Splitting gives at least one part even for an empty message, so takeFirst has something to
    // take.
    QStringList parts = message.split(Separator);
    const QString kind = parts.takeFirst();
    result.fields = parts;
    // A known name with the wrong number of fields stays Unknown, though its fields are kept:
    // "markerDblClicked$#7" has one field where two are needed.
    if (kind == QLatin1String("connectionOk"))
        result.kind = MapMessage::ConnectionOk;
    else if (kind == QLatin1String("markerClicked") && parts.size() >= 6)
        result.kind = MapMessage::MarkerClicked;
    else if (kind == QLatin1String("markerDblClicked") && parts.size() == 2)
        result.kind = MapMessage::MarkerDblClicked;
    else if (kind == QLatin1String("getGeoDataFromGis") && parts.size() == 1)
        result.kind = MapMessage::GeoData;
    else if (kind == QLatin1String("debugout"))
        result.kind = MapMessage::DebugOut;
    return result;
}
