#pragma once

#include <QString>
#include <QUrl>

// Links come from page files and page objects: only web and "about:"
// addresses are opened; anything else (file:, javascript:, data:, custom
// schemes) becomes "about:blank".
class WebLinkPolicy
{
public:
    static bool isAllowed(const QUrl &url);
    // The link as a web view should load it.
    static QUrl safeUrl(const QString &link);
};
