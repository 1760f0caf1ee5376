/*
 * Checks a collection of loaded pages keyed by file name: lookups by page id and by object uid
 * across pages, the set of component uids, the drawing of unused ids, and the replacing and
 * freeing of pages. The helper page() builds a page on the heap and insert() hands it to the tree,
 * so the tests delete nothing themselves. Each test makes its own tree, so they share no state.
 */
#include "projectfiles/projectdatatree.h"

#include <QtTest>

namespace {

// A page with the given id and process objects of the given uids and components.
ScaFileData *page(int pageId, const QList<QPair<int, QString>> &objects)
{
    auto *data = new ScaFileData;
    data->sceneData.pageID = pageId;
    for (const auto &o : objects) {
        auto *object = new ScadaObjectLoadData_t;
        object->rootData = new RootScadaData;
        object->Uid = o.first;
        object->componentUid = o.second;
        data->scadaObjects.append(object);
    }
    // A record of another kind, so that leaks of the other lists show.
    auto *text = new TextItemLoadData_t;
    text->rootData = new RootScadaData;
    data->textItems.append(text);
    return data;
}

} // namespace

class TestProjectDataTree : public QObject
{
    Q_OBJECT

private slots:
    void lookUpsAcrossPages();
    void uniqueIdAvoidsEveryUid();
    void insertReplacesAndSelfDestructEmpties();
    void blockRecord();
};

void TestProjectDataTree::lookUpsAcrossPages()
{
    ProjectDataTree tree;
    tree.insert(QStringLiteral("a.sca"), page(1, {{10, "pump"}, {11, "valve"}}));
    tree.insert(QStringLiteral("b.sca"), page(2, {{20, "pump"}, {21, "tank"}}));

    QVERIFY(tree.containsFileName(QStringLiteral("b.sca")));
    QVERIFY(!tree.containsFileName(QStringLiteral("c.sca")));
    QCOMPARE(tree.getFiledataWithName(QStringLiteral("c.sca")), nullptr);
    QCOMPARE(tree.getFileNameWithPageId(2), QStringLiteral("b.sca"));
    QVERIFY(tree.getFileNameWithPageId(3).isNull());
    QCOMPARE(tree.getBlock(21)->componentUid, QStringLiteral("tank"));
    QCOMPARE(tree.getBlock(99), nullptr);
    QCOMPARE(tree.getFileNameContainingBlock(11), QStringLiteral("a.sca"));
    QVERIFY(tree.getFileNameContainingBlock(99).isNull());
    // Two objects on each of two pages give 4; the text item that page() adds to each page must
    // not count as a block.
    QCOMPARE(tree.getAllBlocks().size(), 4);
    // "pump" is on both pages but shows up once, as the result is a set.
    QCOMPARE(tree.getProjectComponents(), (QSet<QString>{"pump", "valve", "tank"}));
}

void TestProjectDataTree::uniqueIdAvoidsEveryUid()
{
    ProjectDataTree tree;
    QList<QPair<int, QString>> objects;
    for (int uid = 1; uid <= 2000; ++uid)
        objects.append({uid, QStringLiteral("c")});
    tree.insert(QStringLiteral("a.sca"), page(1, objects));
    // The drawn ids are not inserted, so each is checked against the taken uids 1 to 2000 only,
    // not against the other draws.
    for (int i = 0; i < 200; ++i) {
        const int id = tree.requestUniqueId();
        QVERIFY(id > 0);
        QCOMPARE(tree.getBlock(id), nullptr);
    }
}

void TestProjectDataTree::insertReplacesAndSelfDestructEmpties()
{
    // Run under the sanitizer: every record of a replaced or destroyed page goes.
    ProjectDataTree tree;
    tree.insert(QStringLiteral("a.sca"), page(1, {{1, "x"}}));
    // The same name again replaces the page: the count stays 1 and the new page id 5 is found.
    tree.insert(QStringLiteral("a.sca"), page(5, {{2, "y"}}));
    QCOMPARE(tree.count(), 1);
    QCOMPARE(tree.getFileNameWithPageId(5), QStringLiteral("a.sca"));
    tree.selfDestruct();
    QCOMPARE(tree.count(), 0);
    QCOMPARE(tree.getBlock(2), nullptr);
    tree.insert(QStringLiteral("b.sca"), page(2, {{3, "z"}})); // freed by the destructor
}

void TestProjectDataTree::blockRecord()
{
    BlockLoadData_t block;
    QVERIFY(!block.initialized);
    QVERIFY(block.blockName.isEmpty() && block.pageFileName.isEmpty());
    block.init();
    QVERIFY(block.initialized);
}

QTEST_APPLESS_MAIN(TestProjectDataTree)
#include "tst_projectdatatree.moc"
