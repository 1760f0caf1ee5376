#pragma once

#include <QQuickWidget>
#include <QUrl>

class QLabel;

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
    // Why the view could not draw once made (its OpenGL context failed); empty until then.
    QString failure() const { return m_failed; }
    void setUrl(const QUrl &url);
    QUrl url() const;
    // Runs a script in the shown page through the host page's proxyFunction;
    // what that returns.
    QVariant runJavaScript(const QString &script);

    // What a web page, map or frame shows in place of a view that cannot be made
    // or cannot draw: the text, centred and wrapped.
    static QLabel *unavailableNotice(const QString &text, QWidget *parent = nullptr);
    // What a map or web page shows while its view is being made: the text over a
    // busy bar, centred.
    static QWidget *startingNotice(const QString &text, QWidget *parent = nullptr);

signals:
    void pageLoaded();
    // The view cannot draw (raised once, from inside a show or resize): its host
    // takes it away and says why.
    void failed(const QString &why);

private:
    QString m_refusal;
    QString m_failed;
};
