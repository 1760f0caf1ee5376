/*
 * Qt Test cases that drive a navigation bar through its public interface: its pages, the split
 * between rows and tool bar icons, its saved state, collapsing, the options dialog and the theme
 * style sheets. Most tests start from a shown bar with three labelled pages, change it through
 * setters or actions, and compare what its getters and signals then report. Bars and dialogs live
 * on the stack, so none outlives its test. A test with a matching _data slot runs once per row and
 * fetches the columns by the names and types that slot declared.
 */
#include "reports/window/navbar.h"
#include "reports/window/navbaroptionsdialog.h"
#include "reports/window/navbartheme.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// A shown bar with three pages "A", "B", "C".
struct ThreePageBar
{
    NavBar bar;
    // The width of 180 matters beyond layout: collapseAndExpand() expects exactly that width back
    // after expanding.
    ThreePageBar()
    {
        bar.resize(180, 400);
        // Each text serves as both page content and page name, so order() can tell from the
        // widgets alone where a page ended up.
        for (const char *text : {"A", "B", "C"})
            bar.addPage(new QLabel(QString::fromLatin1(text)), QString::fromLatin1(text));
        // Tests that ask isVisible() of child widgets need this, as a child of a window that was
        // not shown reports false.
        bar.show();
    }
    // Lists the label texts by page index. The cast is unchecked and holds only while the pages
    // are QLabels.
    QStringList order() const
    {
        QStringList texts;
        for (int i = 0; i < bar.count(); ++i)
            texts << static_cast<QLabel *>(bar.widget(i))->text();
        return texts;
    }
};

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself but is called before its namesake to fill the rows.
class TestNavBar : public QObject
{
    Q_OBJECT

private slots:
    void newBarIsEmpty();
    void pagesAndNames();
    void visibleRows_data();
    void visibleRows();
    void rowHeightHasFloor();
    void insertBeforeCurrentShiftsIndex();
    void stateRoundTrip();
    void stateRefused_data();
    void stateRefused();
    void collapseAndExpand();
    void optionsDialogMovesAndResets();
    void optionsDialogButtons_data();
    void optionsDialogButtons();
    void refillsKeepTheirObjects();
    void themesAndTheirImages_data();
    void themesAndTheirImages();
    void unknownThemes();
};

void TestNavBar::newBarIsEmpty()
{
    NavBar bar;
    QCOMPARE(bar.count(), 0);
    QCOMPARE(bar.headerText(), QString());
    QCOMPARE(bar.titleButton()->text(), QString());
    QVERIFY(bar.toolBar()->actions().isEmpty());
    // A missing file gives an empty string. QCOMPARE treats null and empty QStrings as equal, so
    // either would pass.
    QCOMPARE(NavBar::loadStyle(QStringLiteral(":/no/such.css")), QString());
}

// Object names come from a running number, not from the position: with page-0 removed, the third
// page becomes page-2 rather than taking a name already used. Saved states identify pages by these
// names.
void TestNavBar::pagesAndNames()
{
    NavBar bar;
    // The spy must exist before the first page is added, since that page already emits the signal.
    QSignalSpy spy(&bar, &NavBar::currentChanged);
    bar.addPage(new QLabel, QStringLiteral("First"));
    bar.addPage(new QLabel, QStringLiteral("Second"));
    QCOMPARE(spy.count(), 1); // the first page became current
    QCOMPARE(bar.currentIndex(), 0);
    QVERIFY(bar.pages().at(0).action->isChecked());
    QCOMPARE(bar.headerText(), QStringLiteral("First"));
    bar.removePage(0);
    bar.removePage(5); // ignored
    bar.addPage(new QLabel, QStringLiteral("Third"));
    QStringList names;
    for (const NavBarPage &p : bar.pages())
        names << p.action->objectName();
    QCOMPARE(names, (QStringList{"page-1", "page-2"}));
    bar.setCurrentIndex(1);
    QCOMPARE(bar.headerText(), QStringLiteral("Third"));
    bar.setCurrentIndex(7); // ignored
    QCOMPARE(bar.currentIndex(), 1);
}

// Of three pages, the rows asked for are clamped to 0..3 and the rest become tool bar icons:
// asking for 1 leaves 3 - 1 = 2 icons, asking for -1 leaves all 3.
void TestNavBar::visibleRows_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("toolBarPages");
    QTest::newRow("all") << 3 << 3 << 0;
    QTest::newRow("one") << 1 << 1 << 2;
    QTest::newRow("above count") << 5 << 3 << 0;
    QTest::newRow("negative") << -1 << 0 << 3;
}

void TestNavBar::visibleRows()
{
    QFETCH(int, asked);
    QFETCH(int, rows);
    QFETCH(int, toolBarPages);
    ThreePageBar f;
    f.bar.setShowOptionsMenu(false);
    f.bar.setVisibleRows(asked);
    QCOMPARE(f.bar.visibleRows(), rows);
    int pageIcons = 0;
    // The tool bar can also hold actions that are no pages, such as its spacer, so only names with
    // the page prefix count.
    for (QAction *a : f.bar.toolBar()->actions())
        pageIcons += a->objectName().startsWith(QLatin1String("page-")) ? 1 : 0;
    QCOMPARE(pageIcons, toolBarPages);
}

// A row height of 2 is raised to 3, and the collapsed width follows as row height + 1 = 4.
void TestNavBar::rowHeightHasFloor()
{
    NavBar bar;
    bar.setRowHeight(2);
    QCOMPARE(bar.rowHeight(), 3);
    QCOMPARE(bar.collapsedWidth(), 4);
}

// "B" stays current while its index goes from 1 to 2. The signal still fires, once and with the
// new index, so listeners that keep the index stay right.
void TestNavBar::insertBeforeCurrentShiftsIndex()
{
    ThreePageBar f;
    f.bar.setCurrentIndex(1);
    QSignalSpy spy(&f.bar, &NavBar::currentChanged);
    f.bar.insertPage(0, new QLabel(QStringLiteral("Z")), QStringLiteral("Z"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QCOMPARE(f.bar.headerText(), QStringLiteral("B"));
}

// The first half reads the raw bytes to pin the stored layout: five qint32 values, then a name and
// a visible flag per page. The second half restores them into a fresh bar, which works because
// both bars number their pages from page-0.
void TestNavBar::stateRoundTrip()
{
    ThreePageBar f;
    f.bar.setPageVisible(1, false);
    f.bar.setVisibleRows(2);
    f.bar.setCurrentIndex(2);
    const QByteArray state = f.bar.saveState(3);

    QDataStream in(state);
    qint32 magic, version, rows, current, count;
    in >> magic >> version >> rows >> current >> count;
    QCOMPARE(magic, NavBar::StateMagic);
    QCOMPARE(version, 3);
    QCOMPARE(rows, 2);
    QCOMPARE(current, 2);
    QCOMPARE(count, 3);
    QString name;
    bool visible;
    in >> name >> visible;
    QCOMPARE(name, QStringLiteral("page-0"));
    QVERIFY(visible);
    in >> name >> visible;
    QCOMPARE(name, QStringLiteral("page-1"));
    QVERIFY(!visible);

    ThreePageBar other;
    QVERIFY(other.bar.restoreState(state, 3));
    QVERIFY(!other.bar.isPageVisible(1));
    QCOMPARE(other.bar.currentIndex(), 2);
    QCOMPARE(other.bar.visibleRows(), 2);
}

// Writes the layout that stateRoundTrip() reads, so that a row can spoil one part of an otherwise
// well-formed state.
void TestNavBar::stateRefused_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<int>("version");
    auto build = [](qint32 magic, qint32 version, qint32 rows, qint32 current, const QStringList &names) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The cast keeps the count four bytes wide whatever integer type size() returns.
        out << magic << version << rows << current << qint32(names.size());
        for (const QString &n : names)
            out << n << true;
        return bytes;
    };
    const QStringList all{"page-0", "page-1", "page-2"};
    QTest::newRow("other version") << build(NavBar::StateMagic, 3, 1, 0, all) << 4;
    QTest::newRow("other magic") << build(0x12345678, 3, 1, 0, all) << 3;
    // With three pages the highest index is 2.
    QTest::newRow("index too big") << build(NavBar::StateMagic, 3, 1, 3, all) << 3;
    QTest::newRow("unknown name") << build(NavBar::StateMagic, 3, 1, 0, {"page-0", "page-1", "page-9"}) << 3;
    // The count of three matches the bar, so only the repeated name, which leaves page-2
    // unmentioned, gives this one away.
    QTest::newRow("page twice") << build(NavBar::StateMagic, 3, 1, 0, {"page-0", "page-0", "page-1"}) << 3;
    QTest::newRow("fewer pages") << build(NavBar::StateMagic, 3, 1, 0, {"page-0", "page-1"}) << 3;
    // The five numbers take 20 bytes and the length of the first name 4 more, so 30 bytes end
    // after three of the six UTF-16 characters of "page-0".
    QTest::newRow("cut short") << build(NavBar::StateMagic, 3, 1, 0, all).left(30) << 3;
    // Reading past the end of a QDataStream yields zeros, so version 0 would match here and the
    // version check alone cannot refuse it.
    QTest::newRow("empty") << QByteArray() << 0;
}

// A refused state must leave no trace, not even a half-applied one. The current page is set to 1
// because no row asks for index 1, so an index applied too early would show up in the comparison.
void TestNavBar::stateRefused()
{
    QFETCH(QByteArray, state);
    QFETCH(int, version);
    ThreePageBar f;
    f.bar.setCurrentIndex(1);
    // Saved with the row's version, since the version is part of the bytes compared below.
    const QByteArray before = f.bar.saveState(version);
    QVERIFY(!f.bar.restoreState(state, version));
    QCOMPARE(f.bar.saveState(version), before);
    QCOMPARE(f.order(), (QStringList{"A", "B", "C"}));
}

// The two stateChanged signals counted at the end are one for collapsing and one for expanding;
// switching auto popup on and opening the popup must add none.
void TestNavBar::collapseAndExpand()
{
    ThreePageBar f;
    QSignalSpy spy(&f.bar, &NavBar::stateChanged);
    f.bar.setAutoPopup(true);
    f.bar.setCollapsed(true);
    QCOMPARE(f.bar.header()->button()->text(), QStringLiteral("\u00BB"));
    QCOMPARE(f.bar.width(), f.bar.rowHeight() + 1);
    QVERIFY(f.bar.titleButton()->isVisible());
    // With auto popup on and the bar collapsed, triggering a page's action both makes the page
    // current and opens the popup. Expanding closes it again.
    f.bar.pages().at(2).action->trigger();
    QCOMPARE(f.bar.currentIndex(), 2);
    QVERIFY(f.bar.popup()->isVisible());
    f.bar.setCollapsed(false);
    QCOMPARE(f.bar.header()->button()->text(), QStringLiteral("\u00AB"));
    QVERIFY(!f.bar.popup()->isVisible());
    QCOMPARE(f.bar.width(), 180);
    QCOMPARE(spy.count(), 2);
}

// Moving row 0 down turns A, B, C into B, A, C, and unchecking row 2 then hides C. The reset goes
// back to the default order handed over at the start.
void TestNavBar::optionsDialogMovesAndResets()
{
    ThreePageBar f;
    NavBarOptionsDialog dialog;
    dialog.setPageList(f.bar.pages());
    dialog.setDefaultPageOrder(f.bar.defaultPageOrder());
    dialog.listWidget()->setCurrentRow(0);
    dialog.movePageDown();
    dialog.listWidget()->item(2)->setCheckState(Qt::Unchecked);
    QList<NavBarPage> pages = dialog.pageList();
    QCOMPARE(pages.at(0).action->text(), QStringLiteral("B"));
    QCOMPARE(pages.at(1).action->text(), QStringLiteral("A"));
    QVERIFY(!pages.at(2).action->isVisible());

    dialog.resetPages();
    // The local list is a copy and does not follow the dialog, so it is fetched again after the
    // reset.
    pages = dialog.pageList();
    QCOMPARE(pages.at(0).action->text(), QStringLiteral("A"));
    QCOMPARE(pages.at(1).action->text(), QStringLiteral("B"));
    QCOMPARE(pages.at(2).action->text(), QStringLiteral("C"));
}

void TestNavBar::optionsDialogButtons_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::newRow("first") << 0 << false << true;
    QTest::newRow("middle") << 1 << true << true;
    QTest::newRow("last") << 2 << true << false;
}

void TestNavBar::optionsDialogButtons()
{
    QFETCH(int, row);
    QFETCH(bool, up);
    QFETCH(bool, down);
    ThreePageBar f;
    NavBarOptionsDialog dialog;
    dialog.setPageList(f.bar.pages());
    dialog.listWidget()->setCurrentRow(row);
    // The buttons are looked up by object name; if one is renamed in the dialog, findChild()
    // returns null and this line crashes instead of failing.
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("upButton"))->isEnabled(), up);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("downButton"))->isEnabled(), down);
}

// Every refill of the bottom tool bar (visible rows, options menu) reuses its spacer and
// menu button: the number of objects stays as it was.
void TestNavBar::refillsKeepTheirObjects()
{
    ThreePageBar f;
    f.bar.setVisibleRows(1);
    // The tool bar deletes the buttons of removed actions later, as the event loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int objects = f.bar.findChildren<QObject *>().size();
    // Counts widgets of the whole application, which also catches those left behind without a
    // parent in the bar.
    const int widgets = QApplication::allWidgets().size();
    // Rows cycle through 0, 1, 2 while the menu alternates, so all six combinations come up
    // repeatedly. The last pass, i = 49, leaves one row but the menu hidden, hence the two calls
    // after the loop.
    for (int i = 0; i < 50; ++i) {
        f.bar.setVisibleRows(i % 3);
        f.bar.setShowOptionsMenu(i % 2 == 0);
    }
    f.bar.setVisibleRows(1);
    f.bar.setShowOptionsMenu(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(f.bar.findChildren<QObject *>().size(), objects);
    QCOMPARE(QApplication::allWidgets().size(), widgets);
    QCOMPARE(f.bar.toolBar()->actions().size(), 4); // spacer, two page icons, menu button
}

void TestNavBar::themesAndTheirImages_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QByteArray>("sha1"); // of the style sheet each theme had as a file of its own
    // The hashes pin each filled sheet byte for byte: a change to the template or to a theme's
    // values, even in white space, needs new ones here.
    const std::pair<const char *, const char *> themes[] = {
        {"office2003blue", "6ed962acf0eab94eeb6bc6101c8f9ca59afe1572"},
        {"office2003gray", "26ac69656b19e27d1b44bcd983b079b74e33cef2"},
        {"office2003green", "985c727e5d5c016e26900a7add64fd0e6ad71eb4"},
        {"office2003silver", "74cdf91f06b30764813e3a1edcc2dd45dcea5a08"},
        {"office2007black", "e4f53a68c17d4336e2340a19b5b5cc505c3ef9f1"},
        {"office2007blue", "35900d530da6236e896fcd961d2a92e57760a54c"},
        {"office2007silver", "cccd3b53e1283e16ad9a7d9d5cbf65d33683e3db"},
    };
    for (const auto &theme : themes)
        QTest::newRow(theme.first) << QString::fromLatin1(theme.first) << QByteArray(theme.second);
}

// Each theme loads by its path and by its name, fills every variable of the template to
// exactly the sheet it had before (its colours now written as Qt reads them without a complaint), sets the
// bar's selectors and finds every picture it names.
void TestNavBar::themesAndTheirImages()
{
    // Registers the compiled-in resource explicitly, as the linker can drop its automatic
    // registration when it comes from a static library.
    Q_INIT_RESOURCE(reportwindow);
    QFETCH(QString, theme);
    QFETCH(QByteArray, sha1);
    QVERIFY(NavBarTheme::names().contains(theme));
    const QString css = NavBar::loadStyle(QStringLiteral(":/styles/%1.css").arg(theme));
    QVERIFY(!css.isEmpty());
    QCOMPARE(NavBar::loadStyle(theme), css);
    QVERIFY2(!css.contains(QLatin1Char('$')), qPrintable(css));
    // Qt reads every colour of the sheet without a complaint (one per colour, at every
    // start, filled the log before).
    static QStringList complaints;
    // The message handler is a plain function pointer, so its lambda cannot capture and needs a
    // static list. That list survives from one theme to the next and has to be cleared.
    complaints.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { complaints << text; });
    NavBar bar;
    bar.setStyleSheet(css);
    // The bar is never shown here, so polishing is forced to apply the sheet. Polishing the parent
    // does not cover the children, which are done one by one.
    bar.ensurePolished();
    for (QWidget *child : bar.findChildren<QWidget *>())
        child->ensurePolished();
    // The handler is process-wide and goes back before the checks: a failing QVERIFY2 returns at
    // once and would leave it installed.
    qInstallMessageHandler(previous);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(QLatin1Char('\n'))));
    QCOMPARE(QCryptographicHash::hash(css.toUtf8(), QCryptographicHash::Sha1).toHex(), sha1);
    for (const char *selector : {"NavBarHeader", "NavBarButton:hover", "NavBarToolBar", "NavBarTitleButton",
                                 "QFrame#navBarPopup", "NavBarSplitter::handle"})
        QVERIFY2(css.contains(QLatin1String(selector)), selector);
    // Captures resource paths only, without the brackets: url(:/a.png) gives ":/a.png".
    const QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\)"));
    int images = 0;
    for (auto it = url.globalMatch(css); it.hasNext(); ++images) {
        const QString path = it.next().captured(1);
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }
    QCOMPARE(images, 3); // splitter, menu arrow, size grip
    QVERIFY(QFile::exists(QStringLiteral(":/images/logo.png")));
}

// Names that are no theme: a path is read as a plain file, anything else gives nothing.
void TestNavBar::unknownThemes()
{
    Q_INIT_RESOURCE(reportwindow);
    // Covers an unknown theme by name and by path, an empty name in both forms, and a real theme
    // with the leading ":/" missing or the wrong suffix.
    for (const char *name : {"office2099pink", ":/styles/office2099pink.css", "", ":/styles/.css",
                             "styles/office2007silver.css", ":/styles/office2007silver.qss"})
        QCOMPARE(NavBar::loadStyle(QString::fromLatin1(name)), QString());
    // The template shares the folder with the theme paths, but its name must not count as a theme.
    QCOMPARE(NavBarTheme::styleSheet(QStringLiteral("navbar")), QString());
    // The template itself still reads as a file, variables unfilled.
    QVERIFY(
        NavBar::loadStyle(QStringLiteral(":/styles/navbar.css")).contains(QLatin1String("$color_border")));
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestNavBar)
#include "tst_navbar.moc"
