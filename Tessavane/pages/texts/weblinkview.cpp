#include "weblinkview.h"

#include "pagetextresources.h"
#include "webenginestart.h"

#include <QDebug>
#include <QLabel>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>

WebLinkView::WebLinkView(QWidget *parent)
    : QQuickWidget(parent)
{
    initPageTextResources();
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    // Without a receiver of this, Qt ends the program when the view's OpenGL
    // context cannot be made at a show or resize.
    connect(this, &QQuickWidget::sceneGraphError, this,
            [this](QQuickWindow::SceneGraphError, const QString &message) {
                if (!m_failed.isEmpty())
                    return;
                m_failed = message.isEmpty() ? tr("The web view cannot draw on this display.") : message;
                qWarning().noquote() << "Web view:" << m_failed;
                emit failed(m_failed);
            });
    m_refusal = WebEngineStart::refusal();
    if (!m_refusal.isEmpty()) {
        qWarning().noquote() << "Web view:" << m_refusal;
        return;
    }
    setSource(hostPage());
    if (QQuickItem *root = rootObject()) {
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
    return root ? root->property("url").toUrl() : QUrl();
}

QVariant WebLinkView::runJavaScript(const QString &script)
{
    QVariant returned;
    if (QQuickItem *root = rootObject())
        QMetaObject::invokeMethod(root, "proxyFunction", Q_RETURN_ARG(QVariant, returned),
                                  Q_ARG(QVariant, script));
    return returned;
}

QLabel *WebLinkView::unavailableNotice(const QString &text, QWidget *parent)
{
    auto *notice = new QLabel(text, parent);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    return notice;
}
