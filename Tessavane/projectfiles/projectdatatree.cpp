/*
 * Keeps a project's pages in one hash from file name to page and answers cross-page look-ups by
 * walking it. Pages enter through insert and are deleted when replaced or in selfDestruct, so
 * pointers handed out by the look-ups last no longer than that. No index is kept beside the hash,
 * so a look-up sees the records as they are at the call.
 */
#include "projectfiles/projectdatatree.h"

#include <QRandomGenerator>

ProjectDataTree::~ProjectDataTree()
{
    selfDestruct();
}

void ProjectDataTree::insert(const QString &fileName, ScaFileData *page)
{
    ScaFileData *old = m_pages.value(fileName);
    // Inserting the held page again must stop here, or it would be deleted below and then stored
    // as a dangling pointer. A null page under an unknown name also ends here, leaving no entry.
    if (old == page)
        return;
    if (old) {
        old->deleteAllItemRecords();
        delete old;
    }
    m_pages.insert(fileName, page);
}

bool ProjectDataTree::containsFileName(const QString &fileName) const
{
    return m_pages.contains(fileName);
}

ScaFileData *ProjectDataTree::getFiledataWithName(const QString &fileName) const
{
    return m_pages.value(fileName);
}

QString ProjectDataTree::getFileNameWithPageId(int pageId) const
{
    // Hash order is unspecified, so if two pages share an id, either name may come back.
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        if (it.value() && it.value()->sceneData.pageID == pageId)
            return it.key();
    }
    return QString();
}

ScadaObjectLoadData_t *ProjectDataTree::getBlock(int uid) const
{
    for (ScaFileData *page : m_pages) {
        if (ScadaObjectLoadData_t *block = page ? page->getBlock(uid) : nullptr)
            return block;
    }
    return nullptr;
}

QString ProjectDataTree::getFileNameContainingBlock(int uid) const
{
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        if (it.value() && it.value()->getBlock(uid))
            return it.key();
    }
    return QString();
}

QList<ScadaObjectLoadData_t *> ProjectDataTree::getAllBlocks() const
{
    QList<ScadaObjectLoadData_t *> blocks;
    for (ScaFileData *page : m_pages) {
        if (!page)
            continue;
        for (ScadaObjectLoadData_t *block : qAsConst(page->scadaObjects)) {
            if (block)
                blocks.append(block);
        }
    }
    return blocks;
}

QSet<QString> ProjectDataTree::getProjectComponents() const
{
    QSet<QString> components;
    for (const ScadaObjectLoadData_t *block : getAllBlocks())
        components.insert(block->componentUid);
    return components;
}

int ProjectDataTree::requestUniqueId() const
{
    QSet<int> taken;
    for (const ScadaObjectLoadData_t *block : getAllBlocks())
        taken.insert(block->Uid);
    // Drawn again until no object has it: a match found half-way through the
    // objects must not leave an earlier object with the new number.
    int id = 0;
    do {
        // The upper bound is exclusive: draws run from 1 to 2147483646, so the cast to int never
        // turns negative.
        id = static_cast<int>(QRandomGenerator::global()->bounded(1u, 0x7fffffffu));
    } while (taken.contains(id));
    return id;
}

void ProjectDataTree::selfDestruct()
{
    // Nothing was built on these records, so every record goes with its page.
    for (ScaFileData *page : qAsConst(m_pages)) {
        if (page) {
            page->deleteAllItemRecords();
            delete page;
        }
    }
    // Emptying the hash lets the destructor run after an explicit call without deleting pages
    // twice.
    m_pages.clear();
}
