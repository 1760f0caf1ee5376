#include "weblinkview.h"

#include "pagetextresources.h"
#include "webenginesandbox.h"

#include <QDebug>
#include <QQmlError>
#include <QQuickItem>

WebLinkView::WebLinkView(QWidget *parent)
    : QQuickWidget(parent)
{
    initPageTextResources();
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_refusal = WebEngineSandbox::refusal(WebEngineSandbox::current());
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
