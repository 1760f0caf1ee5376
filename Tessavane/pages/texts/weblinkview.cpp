/*
 * Hosts the QML web page in a widget and passes addresses, scripts and the load signal between it
 * and C++. The constructor loads the page only when WebEngineStart finds no obstacle, so a missing
 * root object is the common sign of an unusable view, and the other methods then do nothing. A
 * drawing failure can still come later and is told by a signal.
 */
#include "weblinkview.h"

#include "pagetextresources.h"
#include "webenginestart.h"

#include <QDebug>
#include <QLabel>
#include <QProgressBar>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVBoxLayout>

WebLinkView::WebLinkView(QWidget *parent)
    : QQuickWidget(parent)
{
    initPageTextResources();
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    // Without a receiver of this, Qt ends the program when the view's OpenGL
    // context cannot be made at a show or resize.
    connect(this, &QQuickWidget::sceneGraphError, this,
            [this](QQuickWindow::SceneGraphError, const QString &message) {
                // The first failure is kept and told; further ones, as from repeated resizes, are
                // dropped.
                if (!m_failed.isEmpty())
                    return;
                m_failed = message.isEmpty() ? tr("The web view cannot draw on this display.") : message;
                qWarning().noquote() << "Web view:" << m_failed;
                emit failed(m_failed);
            });
    m_refusal = WebEngineStart::refusal();
    if (!m_refusal.isEmpty()) {
        qWarning().noquote() << "Web view:" << m_refusal;
        // With no source set there is no root object, which is what isUsable() tests.
        return;
    }
    setSource(hostPage());
    if (QQuickItem *root = rootObject()) {
        // Connected by name because pageLoaded() is declared in QML, where the compiler cannot see
        // it.
        connect(root, SIGNAL(pageLoaded()), this, SIGNAL(pageLoaded()));
        return;
    }
    for (const QQmlError &error : errors())
        qWarning().noquote() << "Web view:" << error.toString();
}

void WebLinkView::setUrl(const QUrl &url)
{
    if (QQuickItem *root = rootObject())
        root->setProperty("url", url);
}

QUrl WebLinkView::url() const
{
    const QQuickItem *root = rootObject();
    // Asks the page itself, so the answer is empty while the host page is not there.
    return root ? root->property("url").toUrl() : QUrl();
}

QVariant WebLinkView::runJavaScript(const QString &script)
{
    QVariant returned;
    if (QQuickItem *root = rootObject())
        QMetaObject::invokeMethod(root, "proxyFunction", Q_RETURN_ARG(QVariant, returned),
                                  Q_ARG(QVariant, script));
    // Stays an invalid QVariant when there is no host page or the call fails.
    return returned;
}

QLabel *WebLinkView::unavailableNotice(const QString &text, QWidget *parent)
{
    auto *notice = new QLabel(text, parent);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    return notice;
}

QWidget *WebLinkView::startingNotice(const QString &text, QWidget *parent)
{
    auto *notice = new QWidget(parent);
    auto *layout = new QVBoxLayout(notice);
    layout->addStretch();
    layout->addWidget(unavailableNotice(text, notice));
    auto *busy = new QProgressBar(notice);
    busy->setRange(0, 0); // no steps to count: the engine starts in one go
    busy->setTextVisible(false);
    busy->setMaximumWidth(notice->fontMetrics().averageCharWidth() * 40);
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    layout->addStretch();
    return notice;
}
