/*
 * Turns a link into an address a web view may load, or into "about:blank" when its scheme is not
 * allowed.
 */
#include "weblinkpolicy.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcWebLink, "tessavane.pages.weblink")
}

bool WebLinkPolicy::isAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("about");
}

QUrl WebLinkPolicy::safeUrl(const QString &link)
{
    const QUrl url = QUrl::fromUserInput(link);
    if (isAllowed(url))
        return url;
    qCWarning(lcWebLink).noquote() << "Web link refused (only http, https and about):" << link;
    return QUrl(QStringLiteral("about:blank"));
}
