// The user's rights changed at a re-login under an open page, a page of the
// dialog kind or a page item's value dialog: the pages must follow the rights
// of the login in force, and no write goes out for a login barred from writing.

#include "soak.h"

#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "pages/settingsfile/projectsettingsfile.h"

#include <QDoubleSpinBox>

namespace {

// Role bits of a login answer.
constexpr int RoleReports = 1;
constexpr int RoleAllPages = 2;
constexpr int RoleNoWrites = 4;

struct Grant
{
    int roles;
    qint64 rights;
    const char *what;
};

// What the server may grant a user from its next login: the demo users' own grants and a few
// between them.
const Grant Grants[] = {{RoleNoWrites, 0x1, "a viewer's"},
                        {RoleReports, 0x3, "an operator's"},
                        {RoleReports | RoleAllPages, 0x0, "an admin's"},
                        {0, 0x3, "an operator's without reports"},
                        {RoleReports | RoleNoWrites, 0x3, "an operator's without writes"},
                        {RoleReports, 0x1, "fewer pages"}};

// The demo users' grants, given back later.
QString demoGrant(const QString &user)
{
    if (user == QLatin1String("admin"))
        return QStringLiteral("grant admin 3 0 0");
    if (user == QLatin1String("operator"))
        return QStringLiteral("grant operator 1 0x3 0");
    return QStringLiteral("grant viewer 4 0x1 0");
}

bool allows(const LoginGrants &grants, qint64 rights, qint64 rights2)
{
    return (grants.roles & RoleAllPages) ||
           ((rights & ~grants.rights) == 0 && (rights2 & ~grants.rights2) == 0);
}

} // namespace

// The server grants the session's user other roles and page rights from its
// next login, and drops the link: the client logs in again with them while a
// page, a page of the dialog kind or a value dialog is open.
void Soak::grantUnderScreens()
{
    const QString user = InstantSettings::instance()->userName();
    const Grant &grant = Grants[pick(int(sizeof Grants / sizeof *Grants))];
    const int where = pick(3);
    m_pendingGrant = PendingGrant{
        user, QStringLiteral("grant %1 %2 0x%3 0").arg(user).arg(grant.roles).arg(grant.rights, 0, 16), -1};
    record(QStringLiteral("rights: %1 gets %2 at the next login, under %3")
               .arg(user, QLatin1String(grant.what),
                    where == 0   ? "a page of the dialog kind"
                    : where == 1 ? "a value dialog"
                                 : "a page"));
    ++m_grantsUnderScreens;
    // A value dialog's grant comes while it is open (handleModal); without one, soon.
    if (where == 1 && quietWrite()) {
        m_pendingGrant.dueAt = m_clock.elapsed() + 5000;
        return;
    }
    m_writeWish = false;
    m_menuWish.clear();
    m_onlyWish = false;
    if (where == 0)
        openDialogPage();
    else
        openPage();
    m_pendingGrant.dueAt = m_clock.elapsed() + between(300, 3000);
}

void Soak::issueDueGrant(qint64 now)
{
    if (m_pendingGrant.dueAt < 0 || now < m_pendingGrant.dueAt)
        return;
    const PendingGrant grant = std::exchange(m_pendingGrant, PendingGrant());
    sim(grant.command);
    sim(QStringLiteral("drop"));
    m_grantIssuedAt = now;
    m_grantedFrom = Comm::instance() ? Comm::instance()->loginGrants() : LoginGrants();
    undoLater(between(30000, 90000), demoGrant(grant.user));
}

// The page list of the project as the client reads it, with every page's rights.
void Soak::notePagesRead()
{
    m_projectPages = ProjectSettingsFile::readPageRecords(CoreApp::instance()->proInfo().ProjectFolder);
}

// After a grant, no step until the re-login has been answered and the screens have stood
// past the judgement's bound (at most 20 s): a log out or a drop right after it would end
// the session before pages kept for the old rights could be told.
bool Soak::rightsSettling(qint64 now) const
{
    if (m_grantIssuedAt < 0 || now - m_grantIssuedAt > 20000)
        return false;
    return m_loginAnsweredAt < m_grantIssuedAt || now - m_loginAnsweredAt < 3000;
}

// The pages held follow the rights of the login in force: none its rights do
// not allow (pages built for other rights go before anything can show from
// them), and, once running, every page of the project they allow; the Reports
// tab exactly when its role is granted.
void Soak::checkRights(qint64 now)
{
    // Judged from the login answer until the log out: pages held across a dropped link are
    // still held, and the rights of the last answer still in force.
    Comm *comm = Comm::instance();
    if (!comm || !store() || loggedOut()) {
        m_rightsApartSince = -1;
        return;
    }
    const LoginGrants grants = comm->loginGrants();
    QStringList apart;
    QSet<int> held;
    for (ScadaPageData *page : store()->getPages()) {
        held.insert(page->window.pageId);
        if (!allows(grants, page->window.accessRights, page->window.accessRights2))
            apart << QStringLiteral("page %1 (rights %2 and %3) is held")
                         .arg(page->window.pageId)
                         .arg(page->window.accessRights, 0, 16)
                         .arg(page->window.accessRights2, 0, 16);
    }
    // The full list once the pages are up for this project.
    const bool settled =
        running() && CoreApp::instance()->getProjectVersion() == quint64(comm->remoteProjectVersion());
    if (settled) {
        for (const PageRecord &record : qAsConst(m_projectPages)) {
            const SceneLoadData_t &h = record.header;
            if (h.pageType >= 0 && h.pageType <= 2 &&
                allows(grants, h.pageAccessRights, h.pageAccessRights2) && !held.contains(h.pageID))
                apart << QStringLiteral("page %1 (rights %2 and %3) is missing")
                             .arg(h.pageID)
                             .arg(h.pageAccessRights, 0, 16)
                             .arg(h.pageAccessRights2, 0, 16);
        }
        if ((store()->reportsTabIndex() >= 0) != bool(grants.roles & RoleReports))
            apart << QStringLiteral("the Reports tab is %1")
                         .arg(store()->reportsTabIndex() >= 0 ? "shown" : "missing");
    }
    ++m_rightsJudged;
    // The full list judged for a login answered after a grant that changed the rights.
    if (settled && m_grantIssuedAt >= 0 && m_loginAnsweredAt > m_grantIssuedAt && grants != m_grantedFrom)
        notePlantMet(QLatin1String("rights-kept"));
    if (lastedOver(!apart.isEmpty(), now, &m_rightsApartSince, 2000))
        fail(QStringLiteral(
                 "the pages do not follow the rights of the login in force (roles %1, rights %2 and "
                 "%3): %4")
                 .arg(grants.roles)
                 .arg(grants.rights, 0, 16)
                 .arg(grants.rights2, 0, 16)
                 .arg(apart.mid(0, 6).join(QStringLiteral("; "))));
}

// A value write going out: never for a login whose role bars writes.
void Soak::checkWriteAllowed(int tagId)
{
    const LoginGrants grants = Comm::instance()->loginGrants();
    if (grants.roles & RoleNoWrites)
        fail(QStringLiteral("a write of tag %1 went out for a login whose role bars writes (roles %2)")
                 .arg(tagId)
                 .arg(grants.roles));
}
