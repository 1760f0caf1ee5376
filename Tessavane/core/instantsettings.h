/*
 * Holds the server, port, user name and password of one login, shared by whoever calls instance();
 * the private constructor prevents a second copy. Setters check nothing and emit no signal, so
 * readers must ask again to see a change.
 */
#pragma once

#include <QObject>
#include <QString>

// The login in progress: memory only, never stored.
class InstantSettings : public QObject
{
    Q_OBJECT
public:
    static InstantSettings *instance();

    int serverPort() const { return m_serverPort; }
    void setServerPort(int port) { m_serverPort = port; }
    QString serverIp() const { return m_serverIp; }
    void setServerIp(const QString &ip) { m_serverIp = ip; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &name) { m_userName = name; }
    QString userPwd() const { return m_userPwd; }
    void setUserPwd(const QString &pwd) { m_userPwd = pwd; }

private:
    InstantSettings() = default;

    int m_serverPort = 0; // 0: no port given
    QString m_serverIp;
    QString m_userName;
    QString m_userPwd;
};
