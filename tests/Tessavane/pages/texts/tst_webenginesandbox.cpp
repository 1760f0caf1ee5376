/*
 * Tests the sandbox check first as a plain decision, then through the two widgets that would show
 * web content. The table-driven test fills a start description by hand, so its root cases run
 * under any account. The page and frame tests depend on the real process: they skip unless the
 * effective user is root, and they look for a label naming the environment variable where the web
 * view would be.
 */
#include "pages/scadascene.h"
#include "pages/texts/webenginesandbox.h"
#include "pages/texts/webframeitem.h"
#include "pages/texts/weblinkview.h"
#include "pages/texts/webpage.h"

#include <QLabel>
#include <QtTest>

#include <unistd.h>

// The browser engine aborts the program when it starts as root with its
// sandbox on; the client must refuse that start and say why.
class TstWebEngineSandbox : public QObject
{
    Q_OBJECT
private slots:
    void refusal_data();
    void refusal();
    void rootWithSandboxShowsWhyInsteadOfStarting();
    void rootWithSandboxFrameShowsWhy();
};

void TstWebEngineSandbox::refusal_data()
{
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("disableSet");
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("refused");
    const QStringList none;
    QTest::newRow("user") << false << false << QByteArray() << none << false;
    QTest::newRow("root") << true << false << QByteArray() << none << true;
    QTest::newRow("root, variable set") << true << true << QByteArray() << none << false;
    QTest::newRow("root, flag") << true << false << QByteArray("--disable-gpu --no-sandbox") << none << false;
    // The flag must match as a whole word: "--no-sandboxes" contains "--no-sandbox", so a plain
    // substring search would accept this start and fail the row.
    QTest::newRow("root, other flags")
        << true << false << QByteArray("--no-sandboxes --disable-gpu") << none << true;
    QTest::newRow("root, argument") << true << false << QByteArray()
                                    << QStringList{"tessavane", "--no-sandbox"} << false;
}

void TstWebEngineSandbox::refusal()
{
    QFETCH(bool, root);
    QFETCH(bool, disableSet);
    QFETCH(QByteArray, flags);
    QFETCH(QStringList, arguments);
    QFETCH(bool, refused);
    WebEngineSandbox::Start start;
    start.root = root;
    start.disableSandboxSet = disableSet;
    start.chromiumFlags = flags;
    start.arguments = arguments;
    // The refusal is a message, and an empty one means the start may go ahead; only its presence
    // is compared here, not its wording.
    QCOMPARE(!WebEngineSandbox::refusal(start).isEmpty(), refused);
}

void TstWebEngineSandbox::rootWithSandboxShowsWhyInsteadOfStarting()
{
    if (::geteuid() != 0)
        QSKIP("only a root user meets the refusal");
    // Either variable, if inherited from the shell or a CI job, could lift the refusal and let the
    // engine start inside the test.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Starting the engine here would abort the test program.
    WebPage page;
    page.setViewHidden(false);
    QVERIFY(!page.findChild<WebLinkView *>());
    bool told = false;
    for (QLabel *l : page.findChildren<QLabel *>())
        told = told || l->text().contains(QLatin1String("QTWEBENGINE_DISABLE_SANDBOX"));
    QVERIFY2(told, "the tab does not say why the page is not shown");
}

void TstWebEngineSandbox::rootWithSandboxFrameShowsWhy()
{
    if (::geteuid() != 0)
        QSKIP("only a root user meets the refusal");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    RootScadaData root;
    root.W = 100;
    root.H = 50;
    WebFrameItemLoadData_t web;
    web.rootData = &root;
    web.Weblink = QStringLiteral("https://example.org/");
    ScadaScene scene(nullptr, nullptr, nullptr);
    // The scene owns the frame once it is added. Being declared after root and web, the scene is
    // destroyed before the data the frame was given.
    auto *frame = new WebFrameItem(&scene, &web);
    scene.addItem(frame);
    frame->createView();
    // The cast gives null for any view that is not a label, and the check below then ends the test
    // before label is dereferenced.
    auto *label = qobject_cast<QLabel *>(frame->view());
    QVERIFY2(label, "a page's web frame started the browser engine as root");
    QVERIFY(label->text().contains(QLatin1String("QTWEBENGINE_DISABLE_SANDBOX")));
}

QTEST_MAIN(TstWebEngineSandbox)
#include "tst_webenginesandbox.moc"
