#include "widgets/kit/fancytabwidget.h"
#include "widgets/style/stylehelper.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

// A tab widget with three enabled tab pages and one linked page (stack index 3).
class TabFixture
{
public:
    TabFixture()
    {
        for (int i = 0; i < 3; ++i) {
            pages << new QLabel(QStringLiteral("page %1").arg(i));
            widget.insertTab(i, pages.last(), QIcon(), QStringLiteral("Tab %1").arg(i));
            widget.setTabEnabled(i, true);
        }
        pages << new QLabel(QStringLiteral("linked"));
        widget.insertLinkedPage(3, pages.last());
        widget.resize(600, 500);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }

    QPoint tabCentre(int index) const { return bar()->tabRect(index).center(); }
    FancyTabBar *bar() const { return widget.tabBar(); }

    FancyTabWidget widget;
    QList<QWidget *> pages;
};

// Counts the show events of the widgets it filters.
class ShowCounter : public QObject
{
public:
    int shows = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

class TstFancyTabWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newTabsStartDisabled();
    void setCurrentIndexEmitsAtOnceInOrder();
    void setCurrentIndexIgnoresDisabledAndOutOfRange_data();
    void setCurrentIndexIgnoresDisabledAndOutOfRange();
    void linkedPageKeepsTabSelection();
    void linkedIndexWithoutPageStillSignals();
    void pressSwitchesOnNextEventLoopPass();
    void pressOnCurrentTabReturnsFromLinkedPage();
    void pressOnDisabledTabDoesNothingButHoverFades();
    void sizeHints();
    void iconsStayReadable();
    void paintingPartsDrawsTheWholeBar();
    void tabsShrinkAlikeInLowBar();
    void manyTabsScrollReadably();
    void settledSelectorLeavesThePageItsFinalSize();
    void clearTabsKeepsPagesAndForgetsTheSelection_data();
    void clearTabsKeepsPagesAndForgetsTheSelection();
    void popupsOfAPageGoWithIt_data();
    void popupsOfAPageGoWithIt();
};

void TstFancyTabWidget::initTestCase()
{
    Utils::StyleHelper::setBaseColor(Qt::darkGray);
}

void TstFancyTabWidget::newTabsStartDisabled()
{
    FancyTabWidget widget;
    widget.insertTab(0, new QLabel, QIcon(), QStringLiteral("A"));
    QVERIFY(!widget.isTabEnabled(0));
    QSignalSpy changed(&widget, &FancyTabWidget::currentChanged);
    widget.setCurrentIndex(0);
    QCOMPARE(changed.count(), 0);
    widget.setTabEnabled(0, true);
    widget.setCurrentIndex(0);
    QCOMPARE(changed.count(), 1);
}

void TstFancyTabWidget::setCurrentIndexEmitsAtOnceInOrder()
{
    TabFixture f;
    QStringList order;
    QObject::connect(&f.widget, &FancyTabWidget::currentAboutToShow, [&](int i) {
        order << QStringLiteral("about %1 shown %2").arg(i).arg(f.widget.currentIndex());
    });
    QObject::connect(&f.widget, &FancyTabWidget::currentChanged, [&](int i) {
        order << QStringLiteral("changed %1 shown %2").arg(i).arg(f.widget.currentIndex());
    });
    f.widget.setCurrentIndex(2);
    // Before returning: about-to-show while the old page is up, then changed with the new one.
    QCOMPARE(order, QStringList({"about 2 shown 0", "changed 2 shown 2"}));
    QCOMPARE(f.bar()->currentIndex(), 2);

    order.clear();
    f.widget.setCurrentIndex(2);
    QCOMPARE(order.size(), 2); // the page shown is announced again
}

void TstFancyTabWidget::setCurrentIndexIgnoresDisabledAndOutOfRange_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    QTest::newRow("linked page index") << 3;
    QTest::newRow("disabled tab") << 1;
}

void TstFancyTabWidget::setCurrentIndexIgnoresDisabledAndOutOfRange()
{
    QFETCH(int, index);
    TabFixture f;
    f.widget.setTabEnabled(1, false);
    f.widget.setCurrentIndex(0);
    QSignalSpy changed(&f.widget, &FancyTabWidget::currentChanged);
    f.widget.setCurrentIndex(index);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.bar()->currentIndex(), 0);
    QCOMPARE(f.widget.currentIndex(), 0);
}

void TstFancyTabWidget::linkedPageKeepsTabSelection()
{
    TabFixture f;
    f.widget.setCurrentIndex(1);
    QSignalSpy about(&f.widget, &FancyTabWidget::currentAboutToShow);
    QSignalSpy changed(&f.widget, &FancyTabWidget::currentChanged);
    f.widget.setCurrentPageLinkIndex(3);
    QCOMPARE(f.widget.currentIndex(), 3);
    QVERIFY(f.pages[3]->isVisible());
    QCOMPARE(about.takeFirst().at(0).toInt(), 3);
    QCOMPARE(changed.takeFirst().at(0).toInt(), 3);
    QCOMPARE(f.bar()->currentIndex(), 1);
}

void TstFancyTabWidget::linkedIndexWithoutPageStillSignals()
{
    TabFixture f;
    f.widget.setCurrentIndex(1);
    QSignalSpy changed(&f.widget, &FancyTabWidget::currentChanged);
    f.widget.setCurrentPageLinkIndex(17);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 17);
    QCOMPARE(f.widget.currentIndex(), 1);
}

void TstFancyTabWidget::pressSwitchesOnNextEventLoopPass()
{
    TabFixture f;
    QSignalSpy changed(&f.widget, &FancyTabWidget::currentChanged);
    QTest::mouseClick(f.bar(), Qt::RightButton, Qt::NoModifier, f.tabCentre(2));
    // The bar shows the selection first; the page follows from the event loop.
    QCOMPARE(f.bar()->currentIndex(), 2);
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QCOMPARE(f.widget.currentIndex(), 2);
}

void TstFancyTabWidget::pressOnCurrentTabReturnsFromLinkedPage()
{
    TabFixture f;
    f.widget.setCurrentIndex(0);
    f.widget.setCurrentPageLinkIndex(3);
    QTest::mouseClick(f.bar(), Qt::LeftButton, Qt::NoModifier, f.tabCentre(0));
    QTRY_COMPARE(f.widget.currentIndex(), 0);
}

void TstFancyTabWidget::pressOnDisabledTabDoesNothingButHoverFades()
{
    TabFixture f;
    f.widget.setTabEnabled(1, false);
    QSignalSpy changed(&f.widget, &FancyTabWidget::currentChanged);
    QTest::mouseClick(f.bar(), Qt::LeftButton, Qt::NoModifier, f.tabCentre(1));
    QTest::qWait(20);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.bar()->currentIndex(), -1);

    QTest::mouseMove(f.bar(), f.tabCentre(1));
    QCOMPARE(f.bar()->hoverIndex(), 1);
    QTRY_COMPARE(f.bar()->tabFader(1), 40.0f);
    QTest::mouseMove(f.bar(), f.tabCentre(0));
    QCOMPARE(f.bar()->hoverIndex(), 0);
    QTRY_COMPARE(f.bar()->tabFader(1), 0.0f);
}

void TstFancyTabWidget::sizeHints()
{
    FancyTabBar bar;
    QCOMPARE(bar.sizeHint(), QSize(70, 0));
    bar.insertTab(0, QIcon(), QStringLiteral("A"));
    bar.insertTab(1, QIcon(), QStringLiteral("B"));
    const QSize full = bar.tabSizeHint(false);
    const QSize minimum = bar.tabSizeHint(true);
    QCOMPARE(full.width(), 70);
    QCOMPARE(bar.sizeHint(), QSize(70, 2 * full.height()));
    QCOMPARE(bar.minimumSizeHint(), QSize(70, 2 * minimum.height()));

    // A long caption widens every tab to its width + 4.
    const QString longCaption = QStringLiteral("A rather long caption for a page");
    bar.insertTab(2, QIcon(), longCaption);
    QFont font = bar.font();
    font.setPointSizeF(Utils::StyleHelper::sidebarFontSize());
    font.setBold(true);
    QCOMPARE(bar.sizeHint().width(), QFontMetrics(font).size(Qt::TextSingleLine, longCaption).width() + 4);

    // The width follows a new font and the captions that remain.
    QFont larger = bar.font();
    larger.setPointSizeF(larger.pointSizeF() * 3);
    bar.setFont(larger);
    font = bar.font();
    font.setPointSizeF(Utils::StyleHelper::sidebarFontSize());
    font.setBold(true);
    QCOMPARE(bar.sizeHint().width(), QFontMetrics(font).size(Qt::TextSingleLine, longCaption).width() + 4);
    QCOMPARE(bar.tabSizeHint().height(), QFontMetrics(font).height() + 8 + 32);
    bar.removeTab(2);
    QCOMPARE(bar.sizeHint().width(), 70);
    bar.insertTab(0, QIcon(), longCaption);
    QVERIFY(bar.sizeHint().width() > 70);
    bar.clearTabs();
    QCOMPARE(bar.sizeHint(), QSize(70, 0));
}

namespace {
// The rows of the tab in which its icon, a red square, is painted.
int paintedIconHeight(FancyTabBar &bar, int index)
{
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect tab = bar.tabRect(index);
    int rows = 0;
    for (int y = tab.top(); y <= tab.bottom(); ++y) {
        for (int x = tab.left(); x <= tab.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}
} // namespace

// The full hint leaves the icon its 32 pixels; a bar as low as its minimum
// hint still paints it readably, and a lower bar no smaller (the selector scrolls).
void TstFancyTabWidget::iconsStayReadable()
{
    FancyTabBar bar;
    QPixmap red(64, 64);
    red.fill(Qt::red);
    for (int i = 0; i < 3; ++i) {
        bar.insertTab(i, QIcon(red), QStringLiteral("Tab %1").arg(i));
        bar.setTabEnabled(i, true);
    }
    bar.resize(bar.sizeHint());
    for (int i = 0; i < 3; ++i)
        QVERIFY2(paintedIconHeight(bar, i) >= 32, qPrintable(QString::number(paintedIconHeight(bar, i))));
    for (const int height : {bar.minimumSizeHint().height(), bar.minimumSizeHint().height() / 2}) {
        bar.resize(bar.minimumSizeHint().width(), height);
        QVERIFY(bar.rect().contains(bar.tabRect(0)));
        for (int i = 0; i < 3 && bar.rect().contains(bar.tabRect(i)); ++i)
            QVERIFY2(paintedIconHeight(bar, i) >= FancyTabBar::MinimumIconSize,
                     qPrintable(QString::number(paintedIconHeight(bar, i))));
    }
}

void TstFancyTabWidget::paintingPartsDrawsTheWholeBar()
{
    // Exposed in two parts split inside a tab, the bar looks as when painted at once.
    FancyTabBar bar;
    for (int i = 0; i < 6; ++i) {
        bar.insertTab(i, QIcon(), QStringLiteral("Tab %1").arg(i));
        bar.setTabEnabled(i, true);
    }
    bar.setCurrentIndex(2);
    bar.resize(bar.sizeHint());
    QImage whole(bar.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::gray);
    bar.render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
    const int split = bar.tabRect(2).top() + 1;
    QImage parts(bar.size(), QImage::Format_ARGB32_Premultiplied);
    parts.fill(Qt::gray);
    bar.render(&parts, QPoint(), QRegion(0, 0, bar.width(), split), QWidget::DrawChildren);
    bar.render(&parts, QPoint(0, split), QRegion(0, split, bar.width(), bar.height() - split),
               QWidget::DrawChildren);
    QCOMPARE(parts, whole);
}

void TstFancyTabWidget::tabsShrinkAlikeInLowBar()
{
    FancyTabBar bar;
    for (int i = 0; i < 10; ++i) {
        bar.insertTab(i, QIcon(), QStringLiteral("T%1").arg(i));
    }
    const int full = bar.tabSizeHint().height();
    bar.resize(70, 10 * full - 7);
    const int shrunk = bar.height() / 10;
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(bar.tabRect(i), QRect(0, i * shrunk, 70, shrunk));
    }
    // Never below the minimum: the selector scrolls instead.
    bar.resize(70, 10 * bar.tabSizeHint(true).height() - 20);
    QCOMPARE(bar.tabRect(9),
             QRect(0, 9 * bar.tabSizeHint(true).height(), 70, bar.tabSizeHint(true).height()));
    bar.resize(70, 10 * full + 50);
    QCOMPARE(bar.tabRect(9), QRect(0, 9 * full, 70, full));
}

void TstFancyTabWidget::manyTabsScrollReadably()
{
    // A large plant's selector: far more tabs than the height shows.
    FancyTabWidget widget;
    QPixmap picture(64, 64);
    picture.fill(Qt::red);
    for (int i = 0; i < 108; ++i) {
        widget.insertTab(i, new QLabel, QIcon(picture),
                         QStringLiteral("Unit %1 (Area)").arg(i + 1, 2, 10, QLatin1Char('0')));
        widget.setTabEnabled(i, true);
    }
    widget.updateTabWidth();
    widget.resize(800, 400);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    auto *area = widget.findChild<QScrollArea *>();
    QVERIFY(area);
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());

    // Every caption lies within the part of the bar left of the scroll bar.
    FancyTabBar *bar = widget.tabBar();
    QFont font = bar->font();
    font.setPointSizeF(Utils::StyleHelper::sidebarFontSize());
    font.setBold(true);
    const QFontMetrics metrics(font);
    QTRY_VERIFY(bar->width() <= area->viewport()->width());
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        QVERIFY(metrics.horizontalAdvance(bar->tabText(i)) <= tab.width());
        QVERIFY(tab.right() < area->viewport()->width());
        // Icons keep a readable size.
        QVERIFY2(bar->tabIconRect(i).height() >= FancyTabBar::MinimumIconSize,
                 qPrintable(QString::number(bar->tabIconRect(i).height())));
    }
    // The last tab is reached by scrolling, and comes into sight when a page change selects it.
    const QRect last = bar->tabRect(bar->count() - 1);
    QVERIFY(!area->viewport()->rect().contains(bar->mapTo(area->viewport(), last.center())));
    widget.setCurrentIndex(bar->count() - 1);
    QVERIFY(area->viewport()->rect().contains(bar->mapTo(area->viewport(), last.center())));
    widget.setCurrentIndex(0);
    QVERIFY(area->viewport()->rect().contains(bar->mapTo(area->viewport(), bar->tabRect(0).center())));

    // Fewer tabs: the scroll bar goes and the selector narrows again.
    const int wide = area->width();
    while (bar->count() > 3)
        widget.removeTab(bar->count() - 1);
    QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
    QTRY_VERIFY(area->width() < wide);
}

// As the main window shows its page area once the tabs are in: laid out at once, the
// selector has its scroll bar and its width, and the page its final size before a page is
// fitted into it; nothing the event loop runs afterwards moves it.
void TstFancyTabWidget::settledSelectorLeavesThePageItsFinalSize()
{
    QStackedWidget window;
    window.addWidget(new QLabel(QStringLiteral("login")));
    auto *widget = new FancyTabWidget;
    window.addWidget(widget);
    window.resize(800, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *page = new QLabel(QStringLiteral("page"));
    for (int i = 0; i < 60; ++i) {
        widget->insertTab(i, i == 0 ? page : new QLabel, QIcon(), QStringLiteral("Unit %1").arg(i + 1));
        widget->setTabEnabled(i, true);
    }
    widget->updateTabWidth();

    window.setCurrentIndex(1);
    widget->settleLayout();
    auto *area = widget->findChild<QScrollArea *>();
    QVERIFY(area->verticalScrollBar()->isVisible());
    const QSize settled = page->size();
    QCOMPARE(settled.width(), widget->width() - area->width() - widget->layout()->spacing());
    QTest::qWait(50); // whatever the window has queued
    QCOMPARE(page->size(), settled);
}

void TstFancyTabWidget::clearTabsKeepsPagesAndForgetsTheSelection_data()
{
    QTest::addColumn<int>("shown");
    QTest::newRow("first tab shown") << 0;
    QTest::newRow("third tab shown") << 2;
}

// Clearing shows no page on its way: a page shown starts what it shows (a browser).
void TstFancyTabWidget::clearTabsKeepsPagesAndForgetsTheSelection()
{
    QFETCH(int, shown);
    TabFixture f;
    f.widget.setCurrentIndex(shown);
    QVERIFY(f.pages.at(shown)->isVisible());
    ShowCounter showsWhileCleared;
    for (QWidget *page : qAsConst(f.pages))
        page->installEventFilter(&showsWhileCleared);
    f.widget.clearTabs();
    QCOMPARE(showsWhileCleared.shows, 0);
    QCOMPARE(f.bar()->count(), 0);
    QCOMPARE(f.bar()->currentIndex(), -1);
    for (QWidget *page : qAsConst(f.pages)) {
        QCOMPARE(page->parentWidget(), &f.widget);
        QVERIFY(page->isHidden());
    }
    // The pages can be inserted again; none of the new tabs is marked as
    // shown until one is chosen (logging in again after leaving from the
    // third tab).
    for (int i = 0; i < f.pages.size(); ++i)
        f.widget.insertTab(i, f.pages[i], QIcon(), QStringLiteral("again %1").arg(i));
    QCOMPARE(f.bar()->currentIndex(), -1);
}

void TstFancyTabWidget::popupsOfAPageGoWithIt_data()
{
    QTest::addColumn<QString>("openedFrom");
    QTest::addColumn<QString>("leave");
    QTest::newRow("another tab") << "page"
                                 << "tab";
    QTest::newRow("tab removed") << "page"
                                 << "remove";
    QTest::newRow("linked page removed") << "page"
                                         << "remove linked";
    QTest::newRow("tabs cleared") << "page"
                                  << "clear";
    QTest::newRow("submenu, another tab") << "submenu"
                                          << "tab";
    QTest::newRow("dialog of the page, another tab") << "dialog"
                                                     << "tab";
    QTest::newRow("dialog of the page, tabs cleared") << "dialog"
                                                      << "clear";
}

// A menu is a window of its own and stays open when the widget it was opened from
// is hidden: it goes with the page it was opened from, submenus included, but not
// with a dialog opened from that page, which stays open.
void TstFancyTabWidget::popupsOfAPageGoWithIt()
{
    QFETCH(QString, openedFrom);
    QFETCH(QString, leave);
    TabFixture f;
    const bool linked = leave == QLatin1String("remove linked");
    const bool inDialog = openedFrom == QLatin1String("dialog");
    QWidget *page = f.pages[linked ? 3 : 0];
    if (linked)
        f.widget.setCurrentPageLinkIndex(3);
    else
        f.widget.setCurrentIndex(0);
    QDialog dialog(page);
    auto *opener = new QLabel(QStringLiteral("opener"), inDialog ? static_cast<QWidget *>(&dialog) : page);
    if (inDialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    } else {
        opener->show();
    }
    auto *menu = new QMenu(opener);
    menu->addAction(QStringLiteral("one"));
    QMenu *sub = menu->addMenu(QStringLiteral("more"));
    sub->addAction(QStringLiteral("two"));
    menu->popup(opener->mapToGlobal(QPoint()));
    if (openedFrom == QLatin1String("submenu"))
        sub->popup(opener->mapToGlobal(QPoint(20, 20)));
    QWidget *const popup = QApplication::activePopupWidget();
    QVERIFY(popup);

    if (leave == QLatin1String("tab"))
        f.widget.setCurrentIndex(1);
    else if (leave == QLatin1String("clear"))
        f.widget.clearTabs();
    else if (linked)
        f.widget.removeLinkedPage(3);
    else
        f.widget.removeTab(0);
    QVERIFY(page->isHidden());
    QCOMPARE(QApplication::activePopupWidget(), inDialog ? popup : nullptr);
    QCOMPARE(dialog.isVisible(), inDialog);
}

QTEST_MAIN(TstFancyTabWidget)
#include "tst_fancytabwidget.moc"
