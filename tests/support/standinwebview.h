#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A QtWebView module that starts no browser engine, in a folder of its own on
// the QML import path for as long as it lives: its WebView records the address
// and reports every load as finished, so the client's QML host page runs on it.
class StandInWebView
{
public:
    StandInWebView()
    {
        QDir(m_imports.path()).mkpath(QStringLiteral("QtWebView"));
        write(QStringLiteral("qmldir"), "module QtWebView\nWebView 1.1 WebView.qml\n");
        write(QStringLiteral("WebView.qml"),
              "import QtQuick 2.12\n"
              "Item {\n"
              "    enum LoadStatus { LoadStartedStatus, LoadStoppedStatus, LoadSucceededStatus, "
              "LoadFailedStatus }\n"
              "    property url url\n"
              "    property int loads: 0\n"
              "    signal loadingChanged(var loadRequest)\n"
              "    function runJavaScript(script, callback) { callback(script) }\n"
              "    onUrlChanged: { loads += 1; loadingChanged({status: 2, errorString: \"\"}) }\n"
              "}\n");
        qputenv("QML2_IMPORT_PATH", QFile::encodeName(m_imports.path()));
    }
    ~StandInWebView() { qunsetenv("QML2_IMPORT_PATH"); }
    bool isValid() const { return m_ok && m_imports.isValid(); }

private:
    void write(const QString &name, const QByteArray &text)
    {
        QFile file(m_imports.filePath(QStringLiteral("QtWebView/") + name));
        m_ok = m_ok && file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    QTemporaryDir m_imports;
    bool m_ok = true;
};
