#include "support/paintedarea.h"
#include "support/testwait.h"
#include "widgets/kit/animatedtreeview.h"
#include "widgets/kit/aspectratiolabel.h"
#include "widgets/kit/combopopupfit.h"
#include "widgets/kit/griddelegate.h"
#include "widgets/kit/lazypage.h"

#include "QorvexApi/slicing/workslicer.h"
#include "widgets/kit/mtreeview.h"
#include "widgets/kit/rowwrap.h"
#include "widgets/kit/scalingbutton.h"
#include "widgets/kit/sortwhenshown.h"
#include "widgets/kit/tsbackgroundanimation.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

QStandardItemModel *tableModel(int rows, int columns, QObject *parent)
{
    auto *model = new QStandardItemModel(rows, columns, parent);
    for (int c = 0; c < columns; ++c) {
        model->setHorizontalHeaderItem(c, new QStandardItem(QStringLiteral("Column %1").arg(c)));
        for (int r = 0; r < rows; ++r) {
            model->setItem(
                r, c, new QStandardItem(QStringLiteral("row %1 with a long cell text %2").arg(r).arg(c)));
        }
    }
    return model;
}

// A plain host that paints the busy indicator over a white page.
class AnimationHost : public QWidget, public TsBackgroundAnimation
{
public:
    AnimationHost()
        : TsBackgroundAnimation(this)
    {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter p(this);
            p.fillRect(rect(), Qt::white);
        }
        paintAnimation(event);
    }
};

// The cell outline as a one-pixel pen strokes it: the look the lists' grid keeps.
class PenOutlineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setPen(Qt::lightGray);
        painter->drawRect(option.rect);
        painter->restore();
        QStyledItemDelegate::paint(painter, option, index);
    }
};

QRect nonWhiteBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

} // namespace

class TstKitWidgets : public QObject
{
    Q_OBJECT
private slots:
    void columnChooserHidesAndRemembers();
    void columnActionsBuiltOnceAndFollowHiddenColumns();
    void deleteRemovesSelectedRowsHighestFirst_data();
    void deleteRemovesSelectedRowsHighestFirst();
    void arrangeColumnWidthsSkipsColumnTwo_data();
    void arrangeColumnWidthsSkipsColumnTwo();
    void arrangeColumnWidthsThroughTheViewsFitter();
    void gridDelegateOutlinesCells();
    void busyIndicatorCentredAndHidden();
    void busyIndicatorReplacesItsMovie();
    void busyIndicatorFrameRepaintsOnlyItsFrame();
    void animatedTreeViewHostsOnViewport();
    void bestFitFontSize();
    void resizeFontIgnoresNonPositive();
    void aspectRatioLabelScalesFromOriginal();
    void sortingStartsWhenTheViewIsShown();
    void lazyPageBuildsOnceAtFirstNeed_data();
    void lazyPageBuildsOnceAtFirstNeed();
    void lazyPageScrollsWhatItCannotHold();
    void lazyPageInPartsComesAPartATurn_data();
    void lazyPageInPartsComesAPartATurn();
    void comboListShowsWholeEntries_data();
    void comboListShowsWholeEntries();
    void barTakesASecondRowWhenNarrow();
};

void TstKitWidgets::columnChooserHidesAndRemembers()
{
    MTreeView view;
    view.setModel(tableModel(2, 3, &view));
    QScopedPointer<QMenu> menu(view.createPopupMenu());
    QCOMPARE(menu->actions().size(), 3);
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Column 1"));
    QVERIFY(menu->actions().at(1)->isChecked());

    menu->actions().at(1)->trigger();
    QVERIFY(view.isColumnHidden(1));
    menu.reset(view.createPopupMenu());
    QVERIFY(!menu->actions().at(1)->isChecked());
    menu->actions().at(1)->trigger();
    QVERIFY(!view.isColumnHidden(1));
}

void TstKitWidgets::columnActionsBuiltOnceAndFollowHiddenColumns()
{
    MTreeView view;
    QScopedPointer<QMenu> empty(view.createPopupMenu());
    QVERIFY(empty->actions().isEmpty()); // no model yet

    auto *model = tableModel(1, 3, &view);
    view.setModel(model);
    view.setColumnHidden(2, true); // restored from settings before the first menu
    QScopedPointer<QMenu> menu(view.createPopupMenu());
    QCOMPARE(menu->actions().size(), 3);
    QVERIFY(!menu->actions().at(2)->isChecked());

    model->insertColumn(3);
    menu.reset(view.createPopupMenu());
    QCOMPARE(menu->actions().size(), 3);
}

void TstKitWidgets::deleteRemovesSelectedRowsHighestFirst_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<QPoint>>("cells"); // (column, row)
    QTest::addColumn<QList<int>>("removed");
    QTest::newRow("rows 3, 1 and 3 again")
        << true << QList<QPoint>{{0, 3}, {0, 1}, {1, 3}} << QList<int>{3, 1};
    QTest::newRow("nothing selected") << true << QList<QPoint>{} << QList<int>{};
    QTest::newRow("delete not enabled") << false << QList<QPoint>{{0, 2}} << QList<int>{};
}

void TstKitWidgets::deleteRemovesSelectedRowsHighestFirst()
{
    QFETCH(bool, enabled);
    QFETCH(QList<QPoint>, cells);
    QFETCH(QList<int>, removed);
    MTreeView view;
    auto *model = tableModel(5, 2, &view);
    view.setModel(model);
    view.setDeleteEnabled(enabled);
    for (const QPoint &cell : cells) {
        view.selectionModel()->select(model->index(cell.y(), cell.x()), QItemSelectionModel::Select);
    }
    QList<int> seen;
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [&](const QModelIndex &parent, int first, int last) {
                QVERIFY(!parent.isValid());
                QCOMPARE(first, last);
                seen << first;
            });
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(seen, removed);
    QCOMPARE(model->rowCount(), 5 - removed.size());
}

void TstKitWidgets::arrangeColumnWidthsSkipsColumnTwo_data()
{
    QTest::addColumn<int>("columns");
    QTest::newRow("two columns") << 2;
    QTest::newRow("five columns") << 5;
}

void TstKitWidgets::arrangeColumnWidthsSkipsColumnTwo()
{
    QFETCH(int, columns);
    MTreeView view;
    view.setModel(tableModel(3, columns, &view));
    view.header()->setStretchLastSection(false);
    for (int c = 0; c < columns; ++c) {
        view.setColumnWidth(c, 40);
    }
    view.arrangeColumnWidths();
    for (int c = 0; c < columns; ++c) {
        if (c == 2) {
            QCOMPARE(view.columnWidth(c), 40);
        } else {
            QVERIFY2(view.columnWidth(c) > 100, qPrintable(QString::number(c)));
        }
    }
}

// A view with its own fit (the alarm list's) is fitted through it, column by column
// from the left, column 2 still left out; the batched form fits only what it is given.
void TstKitWidgets::arrangeColumnWidthsThroughTheViewsFitter()
{
    MTreeView view;
    view.setModel(tableModel(3, 5, &view));
    QList<int> fitted;
    view.setColumnFitter([&fitted](int column) { fitted << column; });
    view.arrangeColumnWidths();
    QCOMPARE(fitted, QList<int>({0, 1, 3, 4}));
    fitted.clear();
    view.arrangeColumnWidths(QSet<int>{4, 2, 1, 9});
    QCOMPARE(fitted, QList<int>({1, 4}));
}

void TstKitWidgets::gridDelegateOutlinesCells()
{
    // Coloured cells, alternating rows and a selected row: what paints over the outline.
    QStandardItemModel *model = tableModel(4, 3, this);
    model->item(1, 0)->setBackground(QColor(QStringLiteral("#c0392b")));
    model->item(2, 2)->setBackground(Qt::yellow);
    auto makeView = [model](bool penOutline) {
        auto view = std::make_unique<MTreeView>();
        view->setModel(model);
        view->setAlternatingRowColors(true);
        view->setUniformRowHeights(true);
        view->header()->setStretchLastSection(false);
        for (int c = 0; c < model->columnCount(); ++c)
            view->setColumnWidth(c, 90);
        view->resize(400, 200);
        if (penOutline)
            view->setItemDelegate(new PenOutlineDelegate(view.get()));
        else
            view->showGrids();
        view->selectionModel()->select(model->index(3, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return view;
    };
    const auto view = makeView(false);
    QVERIFY(dynamic_cast<GridDelegate *>(view->itemDelegate()));
    const auto reference = makeView(true);
    view->show();
    reference->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QVERIFY(QTest::qWaitForWindowExposed(reference.get()));
    const QImage image = view->viewport()->grab().toImage();
    const QRect cell = view->visualRect(model->index(1, 1));
    // On the left edge, which the text's margin keeps clear: along the top edge a tall face's
    // glyphs may reach the line.
    QCOMPARE(image.pixelColor(cell.left(), cell.top() + cell.height() / 2), QColor(Qt::lightGray));
    // Pixel for pixel the outline a pen strokes, past the last column and row too.
    QCOMPARE(image, reference->viewport()->grab().toImage());
    // A repaint of one cell alone (a changed alarm) leaves the same pixels.
    model->item(1, 1)->setText(QStringLiteral("changed"));
    QCOMPARE(view->viewport()->grab(view->visualRect(model->index(1, 1))).toImage(),
             reference->viewport()->grab(reference->visualRect(model->index(1, 1))).toImage());
}

void TstKitWidgets::busyIndicatorCentredAndHidden()
{
    AnimationHost host;
    host.resize(400, 300);
    host.setAnimation(QStringLiteral(":/images/preload.gif"));
    QVERIFY(host.isAnimationVisible());
    QCOMPARE(host.animationMovie()->currentPixmap().size(), QSize(32, 32));
    QCOMPARE(host.framePosition(QSize(32, 32)), QPoint(184, 134));

    QRect bounds = nonWhiteBounds(host.grab().toImage());
    QVERIFY2(QRect(184, 134, 32, 32).contains(bounds) && !bounds.isEmpty(),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(bounds.x())
                            .arg(bounds.y())
                            .arg(bounds.width())
                            .arg(bounds.height())));

    host.stopAndHideAnimation();
    QCOMPARE(host.animationMovie()->state(), QMovie::NotRunning);
    QVERIFY(nonWhiteBounds(host.grab().toImage()).isEmpty());

    host.showAndStartAnimation();
    QCOMPARE(host.animationMovie()->state(), QMovie::Running);
    QCOMPARE(host.animationMovie()->currentFrameNumber(), 0); // starts again from the first frame
}

void TstKitWidgets::busyIndicatorReplacesItsMovie()
{
    AnimationHost host;
    host.setAnimation(QStringLiteral(":/images/load.gif"));
    QPointer<TsMovie> first = host.animationMovie();
    host.setAnimation(QStringLiteral(":/images/preload.gif"));
    QVERIFY(first.isNull());
    QCOMPARE(host.findChildren<TsMovie *>().size(), 1);

    // No movie at all: show and hide only repaint.
    AnimationHost bare;
    bare.showAndStartAnimation();
    QVERIFY(bare.isAnimationVisible());
    QVERIFY(nonWhiteBounds(bare.grab().toImage()).isEmpty());
}

void TstKitWidgets::busyIndicatorFrameRepaintsOnlyItsFrame()
{
    // A chart that waits for its data spins for as long as it waits: each
    // frame repaints the frame, not the whole plot under it.
    AnimationHost host;
    host.resize(400, 300);
    host.setAnimation(QStringLiteral(":/images/preload.gif"));
    host.animationMovie()->stop();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    tvtest::PaintedArea painted(&host);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(host.animationMovie()->jumpToNextFrame());
        QCoreApplication::processEvents();
    }
    QVERIFY(painted.paints >= 3);
    QVERIFY2(painted.area <= qint64(painted.paints) * 32 * 32,
             qPrintable(QStringLiteral("%1 px painted in %2 paints").arg(painted.area).arg(painted.paints)));
}

void TstKitWidgets::animatedTreeViewHostsOnViewport()
{
    AnimatedTreeView view;
    view.resize(300, 200);
    view.setAnimation(QStringLiteral(":/images/load.gif"));
    QCOMPARE(view.animationMovie()->parent(), view.viewport());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.viewport()->grab().toImage();
    const QPoint centre = view.framePosition(QSize(48, 48)) + QPoint(24, 24);
    // Some spinner dot lies on the ring around the centre.
    bool found = false;
    for (int dx = -20; dx <= 20 && !found; ++dx) {
        const QColor c = image.pixelColor(centre + QPoint(dx, -16));
        found = c.blue() > c.red() + 60;
    }
    QVERIFY(found);
}

void TstKitWidgets::bestFitFontSize()
{
    ScalingButton button;
    button.setText(QStringLiteral("Reports"));
    button.resize(120, 40);
    const int best = button.bestFitFontSize();
    auto fits = [&](int size) {
        QFont f = button.font();
        f.setPixelSize(size);
        const QRect r = QFontMetrics(f).boundingRect(button.text());
        return r.width() <= button.contentsRect().width() && r.height() <= button.contentsRect().height();
    };
    QVERIFY(best > 5);
    QVERIFY(fits(best + 3));
    QVERIFY(!fits(best + 4));

    button.resize(1, 1);
    QCOMPARE(button.bestFitFontSize(), -2);

    // An empty text fits at every size: the search still ends.
    ScalingButton empty;
    empty.resize(50, 20);
    QVERIFY(empty.bestFitFontSize() > 0);
}

void TstKitWidgets::resizeFontIgnoresNonPositive()
{
    ScalingButton button;
    button.resizeFont(14);
    QCOMPARE(button.font().pixelSize(), 14);
    button.resizeFont(-2);
    QCOMPARE(button.font().pixelSize(), 14);
}

void TstKitWidgets::aspectRatioLabelScalesFromOriginal()
{
    QImage picture(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            picture.setPixel(x, y, ((x / 2 + y / 2) % 2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    AspectRatioLabel label;
    label.setPixmap(QPixmap::fromImage(picture));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    label.resize(100, 100);
    QTRY_COMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(100, 50));
    label.resize(20, 20);
    QTRY_COMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(20, 10));
    label.resize(200, 150);
    QTRY_COMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(200, 100));
    // Back at full size the picture is the original one, not a blown-up thumbnail.
    QCOMPARE(label.pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32), picture);
}

void TstKitWidgets::sortingStartsWhenTheViewIsShown()
{
    QStandardItemModel model;
    for (const char *name : {"pump", "alarm", "valve", "boiler"})
        model.appendRow(new QStandardItem(QLatin1String(name)));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    const auto firstRow = [&proxy] {
        return proxy.index(0, 0).data().toString();
    };

    // Not shown yet: the rows stay as they came, however often it is asked.
    QTreeView hidden;
    hidden.setModel(&proxy);
    enableSortingWhenShown(&hidden);
    enableSortingWhenShown(&hidden);
    QVERIFY(!hidden.isSortingEnabled());
    QCOMPARE(firstRow(), QStringLiteral("pump"));

    // Shown: sorted by the first column, ascending (a header left as it
    // comes would sort descending), and kept sorted with header clicks on.
    hidden.show();
    QVERIFY(hidden.isSortingEnabled());
    QCOMPARE(hidden.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(firstRow(), QStringLiteral("alarm"));
    model.appendRow(new QStandardItem(QStringLiteral("aeration")));
    QCOMPARE(firstRow(), QStringLiteral("aeration"));
    hidden.hide();
    hidden.setSortingEnabled(false);
    hidden.show();
    QVERIFY(!hidden.isSortingEnabled()); // only the first show turns it on

    // A view in sight sorts at once.
    QSortFilterProxyModel shownProxy;
    shownProxy.setSourceModel(&model);
    QTreeView shown;
    shown.setModel(&shownProxy);
    shown.show();
    enableSortingWhenShown(&shown);
    QVERIFY(shown.isSortingEnabled());
    QCOMPARE(shownProxy.index(0, 0).data().toString(), QStringLiteral("aeration"));
}

void TstKitWidgets::lazyPageBuildsOnceAtFirstNeed_data()
{
    QTest::addColumn<QString>("need");
    QTest::newRow("asked for") << "content";
    QTest::newRow("shown") << "show";
    QTest::newRow("waited for") << "later";
}

// Built at the first need, whichever comes first, inside the page and only once.
void TstKitWidgets::lazyPageBuildsOnceAtFirstNeed()
{
    QFETCH(QString, need);
    int builds = 0;
    LazyPage page([&builds](QWidget *parent) -> QWidget * {
        ++builds;
        return new QLabel(QStringLiteral("heavy"), parent);
    });
    page.buildLater(need == QLatin1String("later") ? 10 : 60000);
    QCoreApplication::processEvents();
    QCOMPARE(builds, 0);
    QVERIFY(!page.isBuilt());

    if (need == QLatin1String("content"))
        QVERIFY(page.content());
    else if (need == QLatin1String("show"))
        page.show();
    QTRY_COMPARE(builds, 1);
    auto *label = qobject_cast<QLabel *>(page.content());
    QVERIFY(label);
    QVERIFY(page.isAncestorOf(label));
    QCOMPARE(label->text(), QStringLiteral("heavy"));
    page.show();
    page.hide();
    page.show();
    QTest::qWait(20);
    QCOMPARE(builds, 1);
}

// A page that needs more room than its tab gives (the report window's query
// bar on a small screen) scrolls rather than being squeezed.
void TstKitWidgets::lazyPageScrollsWhatItCannotHold()
{
    QWidget tab;
    tab.resize(300, 200);
    QWidget *content = nullptr;
    QWidget *builtIn = nullptr;
    auto *page = new LazyPage(
        [&content, &builtIn](QWidget *parent) -> QWidget * {
            builtIn = parent;
            content = new QWidget(parent);
            content->setMinimumSize(600, 100);
            return content;
        },
        &tab);
    page->setGeometry(0, 0, 300, 200);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QVERIFY(content);
    // Built where it stays: a built tree moved under another parent is restyled whole.
    QCOMPARE(content->parentWidget(), builtIn);
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(page->size(), QSize(300, 200));
    QCOMPARE(content->width(), 600); // not squeezed
    // ... and not cut off: its far end can be scrolled into view.
    auto *scroll = page->findChild<QScrollArea *>();
    QVERIFY(scroll);
    scroll->ensureVisible(599, 50, 0, 0);
    QTRY_VERIFY(content->visibleRegion().contains(QPoint(599, 50)));
}

void TstKitWidgets::lazyPageInPartsComesAPartATurn_data()
{
    QTest::addColumn<QString>("midway");
    QTest::newRow("made ahead of need") << QString();
    QTest::newRow("asked for while made") << "content";
    QTest::newRow("shown while made") << "show";
    QTest::newRow("deleted while made") << "delete";
}

namespace {
// Content that notes how many parts it had when it was first shown.
class PartsAtShow : public QWidget
{
public:
    PartsAtShow(const int &parts, QWidget *parent)
        : QWidget(parent)
        , m_parts(parts)
    {}
    int partsAtShow = -1;

protected:
    void showEvent(QShowEvent *event) override
    {
        if (partsAtShow < 0)
            partsAtShow = m_parts;
        QWidget::showEvent(event);
    }

private:
    const int &m_parts;
};
} // namespace

// Content made in parts after the wait comes one part a turn of the event
// loop, and is placed in the page only whole; a need met meanwhile makes the
// rest at once.
void TstKitWidgets::lazyPageInPartsComesAPartATurn()
{
    QFETCH(QString, midway);
    constexpr int Parts = 4;
    vorn::core::TurnBudget &budget = vorn::core::TurnBudget::current();
    const int budgetMs = budget.budgetMs();
    budget.setBudgetMs(0); // a step a turn
    PartsAtShow *content = nullptr;
    int parts = 0;
    QList<quint64> turns;
    auto page = std::make_unique<LazyPage>(
        [&content, &parts](QWidget *parent) { return content = new PartsAtShow(parts, parent); },
        [&](QWidget *made) {
            [&] {
                QCOMPARE(made, content);
            }();
            turns << budget.turnsEnded();
            new QLabel(QString::number(++parts), made);
            return parts < Parts;
        });
    page->buildLater(1);
    QElapsedTimer waited;
    waited.start();
    while (parts < 2 && waited.elapsed() < TestWait::Ms)
        QCoreApplication::processEvents(); // a pass of the loop at a time
    QCOMPARE(parts, 2);
    if (!midway.isEmpty()) {
        QVERIFY(!page->isBuilt());
        QVERIFY(!page->findChild<QScrollArea *>()->widget()); // not placed part-made
    }
    if (midway == QLatin1String("delete")) {
        // Its pending steps go with it.
        page.reset();
        QTest::qWait(20);
        budget.setBudgetMs(budgetMs);
        QCOMPARE(parts, 2);
        return;
    }
    if (midway == QLatin1String("content")) {
        QCOMPARE(page->content(), content);
        QCOMPARE(parts, Parts);
    } else if (midway == QLatin1String("show")) {
        page->show();
        QVERIFY(page->isBuilt());
        // Nothing of it is shown before it is whole.
        QCOMPARE(content->partsAtShow, Parts);
    }
    QTRY_VERIFY(page->isBuilt());
    budget.setBudgetMs(budgetMs);
    QCOMPARE(parts, Parts);
    QCOMPARE(page->content(), content);
    QCOMPARE(page->findChild<QScrollArea *>()->widget(), content);
    QCOMPARE(content->findChildren<QLabel *>().size(), Parts);
    if (midway.isEmpty()) {
        for (int i = 1; i < turns.size(); ++i)
            QVERIFY2(turns.at(i) > turns.at(i - 1), "two parts in one turn");
    }
}

void TstKitWidgets::comboListShowsWholeEntries_data()
{
    QTest::addColumn<bool>("narrowBox");
    QTest::newRow("box narrower than its longest entry") << true;
    QTest::newRow("box wider than every entry") << false;
}

// A combo box sized for a short entry opens a list in which the long ones are
// whole, not cut in the middle; a list is never narrower than its box.
void TstKitWidgets::comboListShowsWholeEntries()
{
    QFETCH(bool, narrowBox);
    ComboPopupFit::install();
    QWidget window;
    auto *box = new QComboBox(&window);
    // Styled to open a plain list, which the box makes as wide as itself (as
    // the client's style does for the alarm list's filter column box).
    box->setStyleSheet(QStringLiteral("QComboBox { border: 0px; combobox-popup: 0; }"));
    box->addItems(
        {QStringLiteral("ID"), QStringLiteral("Acknowledger of the alarm"), QStringLiteral("State")});
    QAbstractItemView *view = box->view();
    const int entries = view->sizeHintForColumn(0);
    box->setFixedWidth(narrowBox ? entries / 3 : entries * 2);
    window.resize(box->width() + 40, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    QWidget *popup = view->window();
    QTRY_VERIFY(popup->isVisible());
    QVERIFY2(view->viewport()->width() >= entries,
             qPrintable(QStringLiteral("list %1, entries %2").arg(view->viewport()->width()).arg(entries)));
    QVERIFY(popup->width() >= box->width());
    box->hidePopup();
}

// A bar of buttons in one grid row, the last two of which may wrap: as wide as
// it asks for, it keeps one row; narrower, those two go under the others and
// the bar still fits; wide again, they come back.
void TstKitWidgets::barTakesASecondRowWhenNarrow()
{
    QWidget window;
    auto *outer = new QVBoxLayout(&window);
    auto *bar = new QWidget(&window);
    outer->addWidget(bar);
    auto *grid = new QGridLayout(bar);
    QList<QPushButton *> buttons;
    for (int i = 0; i < 5; ++i) {
        buttons.append(new QPushButton(QStringLiteral("Button number %1").arg(i), bar));
        grid->addWidget(buttons.last(), 0, i, 2, 1);
    }
    const int oneRow = grid->minimumSize().width();
    auto *wrap = new RowWrap(grid, {buttons.at(3), buttons.at(4)});
    const auto inOneRow = [&buttons] {
        for (int i = 1; i < buttons.size(); ++i) {
            if (buttons.at(i)->geometry().top() != buttons.first()->geometry().top() ||
                buttons.at(i)->geometry().left() <= buttons.at(i - 1)->geometry().right())
                return false;
        }
        return true;
    };
    const auto settled = [&window](int width) {
        window.resize(width, 300);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };

    window.show();
    settled(oneRow + outer->contentsMargins().left() + outer->contentsMargins().right());
    QVERIFY(!wrap->isWrapped());
    QVERIFY(inOneRow());

    // Narrower than the row: the window can take it, the wrapped buttons lie
    // under the others and inside the bar.
    const int narrow = bar->width() * 3 / 4;
    QVERIFY2(window.minimumSizeHint().width() <= narrow, "the bar asks no more than its wider row");
    settled(narrow);
    QVERIFY(wrap->isWrapped());
    QCOMPARE(bar->width() + outer->contentsMargins().left() + outer->contentsMargins().right(),
             window.width());
    for (QPushButton *moved : {buttons.at(3), buttons.at(4)}) {
        QVERIFY(moved->geometry().top() > buttons.at(0)->geometry().bottom());
        QVERIFY(bar->rect().contains(moved->geometry()));
    }
    QVERIFY(buttons.at(3)->geometry().right() < buttons.at(4)->geometry().left());

    settled(oneRow * 2);
    QVERIFY(!wrap->isWrapped());
    QVERIFY(inOneRow());
}

QTEST_MAIN(TstKitWidgets)
#include "tst_kitwidgets.moc"
