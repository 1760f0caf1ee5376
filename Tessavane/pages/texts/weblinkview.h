#pragma once

#include <QQuickWidget>
#include <QUrl>

// The QML host page ":/web/weblink.qml" in a quick widget: a web view whose
// address the client writes and which tells when a page has loaded. The map
// page and the Webview tab show their pages through it.
class WebLinkView : public QQuickWidget
{
    Q_OBJECT
public:
    static QUrl hostPage() { return QUrl(QStringLiteral("qrc:/web/weblink.qml")); }

    explicit WebLinkView(QWidget *parent = nullptr);

    // False when the host page could not be made (no web view module, or a
    // browser engine that may not start); the reasons are logged.
    bool isUsable() const { return rootObject() != nullptr; }
    // Why the browser engine was not started, for the operator; empty when it was.
    QString refusal() const { return m_refusal; }
    void setUrl(const QUrl &url);
    QUrl url() const;
    // Runs a script in the shown page through the host page's proxyFunction;
    // what that returns.
    QVariant runJavaScript(const QString &script);

signals:
    void pageLoaded();

private:
    QString m_refusal;
};
