#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QWebSocket;
class QWebSocketServer;

// One text message of the map page: its kind (first field) and the rest.
struct MapMessage
{
    enum Kind
    {
        Unknown,
        ConnectionOk,
        MapClicked,
        MarkerClicked,
        MarkerDblClicked,
        GeoData,
        DebugOut,
    };
    Kind kind = Unknown;
    QStringList fields; // after the first
};

// The local WebSocket server the map page talks to. It listens on the
// loopback interface only, on the first free port from 10000 upward, and
// keeps a connection only when it comes from this computer and carries the
// per-run token written into the page it served.
class MapBridge : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstPort = 10000;
    static const QString Separator;

    explicit MapBridge(QObject *parent = nullptr);
    ~MapBridge() override;

    int port() const { return m_port; }
    bool isListening() const;
    QString token() const { return m_token; }
    int connectionCount() const { return m_sockets.size(); }

    // Splits a message at "$#" and names its kind; fields counted as the page sends them.
    static MapMessage parseMessage(const QString &message);

signals:
    void textMessageReceived(const QString &message);
    void closed();

private slots:
    void onNewConnection();
    void socketDisconnected();

private:
    bool accepts(QWebSocket *socket) const;

    QWebSocketServer *m_server;
    QList<QWebSocket *> m_sockets;
    int m_port = 0;
    QString m_token;
};
