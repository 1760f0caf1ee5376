#pragma once

#include <QStringList>
#include <QtGlobal>

// What a login answer grants that shapes the pages: which pages and tabs the user
// sees, with what captions, and whether it may write.
struct LoginGrants
{
    qint64 rights = 0;
    qint64 rights2 = 0;
    int roles = 0;
    QStringList tabTexts;
    QStringList tabIcons;
    bool pageSelectorDisabled = false;

    bool operator==(const LoginGrants &other) const
    {
        return rights == other.rights && rights2 == other.rights2 && roles == other.roles &&
               tabTexts == other.tabTexts && tabIcons == other.tabIcons &&
               pageSelectorDisabled == other.pageSelectorDisabled;
    }
    bool operator!=(const LoginGrants &other) const { return !(*this == other); }
};
