#ifndef PROJECTDATATREE_H
#define PROJECTDATATREE_H

#include "projectfiles/scafiledata.h"

#include <QHash>
#include <QSet>
#include <QString>

// A process object as the project editor keeps it between pages: six texts and
// whether it has been filled in.
struct BlockLoadData_t
{
    QString blockName;
    QString blockUid;
    QString componentUid;
    QString category;
    QString description;
    QString pageFileName;
    bool initialized = false;

    void init() { initialized = true; }
};

// Every page of a project, by page file name, with look-ups across pages. The
// tree owns its pages and everything read into them.
class ProjectDataTree
{
public:
    ProjectDataTree() = default;
    ~ProjectDataTree();
    ProjectDataTree(const ProjectDataTree &) = delete;
    ProjectDataTree &operator=(const ProjectDataTree &) = delete;

    // Takes over the page; a page already held under the name is deleted.
    void insert(const QString &fileName, ScaFileData *page);

    bool containsFileName(const QString &fileName) const;
    ScaFileData *getFiledataWithName(const QString &fileName) const;
    // The name of the page whose id matches, or a null string.
    QString getFileNameWithPageId(int pageId) const;
    // The process object with this uid on any page, or null.
    ScadaObjectLoadData_t *getBlock(int uid) const;
    // The name of the page holding the process object, or a null string.
    QString getFileNameContainingBlock(int uid) const;
    QList<ScadaObjectLoadData_t *> getAllBlocks() const;
    QSet<QString> getProjectComponents() const;
    // A random positive number that no process object of the project has as uid.
    int requestUniqueId() const;
    // Deletes every page with all its records and empties the tree.
    void selfDestruct();

    int count() const { return m_pages.size(); }

private:
    QHash<QString, ScaFileData *> m_pages;
};

#endif // PROJECTDATATREE_H
