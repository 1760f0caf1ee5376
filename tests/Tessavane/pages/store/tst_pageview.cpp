// The page view's zoom steps and fit modes, and the layers' zoom limits.
#include "pages/layermanager.h"
#include "pages/scadascene.h"
#include "pages/scadaview.h"

#include <QGraphicsRectItem>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

// Qt Test runs the private slots in the order they are declared. A slot ending in _data runs
// before its namesake and fills the table whose rows that test then goes through. Every test
// builds its own page or layer manager, so no zoom or layer state passes from one to the next.
class TstPageView : public QObject
{
    Q_OBJECT

private slots:
    void zoomStepsKeepThePointUnderTheCursor();
    void controlWheelIsOneStepPerEvent_data();
    void controlWheelIsOneStepPerEvent();
    void controlRightClickResetsZoomKeepingTranslation();
    void layerVisibilityByZoomLimits_data();
    void layerVisibilityByZoomLimits();
    void zoomTellsTheLayers();
    void itemInUnknownLayerCreatesNewLayer();
};

namespace {

struct Page
{
    // The scene is far larger than the 400 x 300 view, which gives the scroll bars room to move.
    // Without that room a zoom step could not hold the point under the cursor.
    Page()
        : scene(nullptr, nullptr, nullptr)
    {
        scene.setSceneRect(0, 0, 2000, 2000);
        view.setScadaScene(&scene);
        view.resize(400, 300);
        view.show();
    }
    // Declared before the view, so the view is destroyed first and does not outlive the scene it
    // shows.
    ScadaScene scene;
    ScadaView view;
};

} // namespace

void TstPageView::zoomStepsKeepThePointUnderTheCursor()
{
    Page page;
    // Starting in the middle leaves room to scroll in every direction, so no edge of the scene
    // disturbs the comparison.
    page.view.centerOn(1000, 1000);
    QSignalSpy zoomed(&page.view, &ScadaView::zoomChanged);
    const QPoint cursor(120, 90);
    const QPointF before = page.view.mapToScene(cursor);
    page.view.zoomIn(cursor);
    page.view.zoomOut(cursor);
    // One step in multiplies by 1.1 and one step out by 0.9, so the pair ends at 1.1 * 0.9 = 0.99
    // and not back at 1.
    QVERIFY(qFuzzyCompare(page.view.scaleFactor(), 0.99));
    QCOMPARE(zoomed.count(), 2);
    const QPointF after = page.view.mapToScene(cursor);
    // Scroll bars hold whole pixels, so the point may shift a little through rounding; two scene
    // units are allowed.
    QVERIFY2(qAbs(after.x() - before.x()) < 2 && qAbs(after.y() - before.y()) < 2, "point moved");
}

void TstPageView::controlWheelIsOneStepPerEvent_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("factor");
    QTest::newRow("+120") << 120 << int(Qt::ControlModifier) << 1.1;
    // A small delta, as fine-grained wheels and touchpads send, counts as a full step: only the
    // sign chooses between 1.1 and 0.9, and 0 changes nothing.
    QTest::newRow("+15") << 15 << int(Qt::ControlModifier) << 1.1;
    QTest::newRow("-120") << -120 << int(Qt::ControlModifier) << 0.9;
    QTest::newRow("0") << 0 << int(Qt::ControlModifier) << 1.0;
    QTest::newRow("no control scrolls") << 120 << int(Qt::NoModifier) << 1.0;
}

void TstPageView::controlWheelIsOneStepPerEvent()
{
    QFETCH(int, delta);
    QFETCH(int, modifiers);
    QFETCH(double, factor);
    Page page;
    const QPointF pos(50, 50);
    // The pixel delta is empty and the step is in the angle delta. The event goes to the viewport
    // because a scroll area receives its wheel input there, and sendEvent() returns only after it
    // is handled, so the factor can be read at once.
    QWheelEvent wheel(pos, page.view.viewport()->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    QApplication::sendEvent(page.view.viewport(), &wheel);
    QVERIFY2(qFuzzyCompare(page.view.scaleFactor(), factor),
             qPrintable(QString::number(page.view.scaleFactor())));
}

void TstPageView::controlRightClickResetsZoomKeepingTranslation()
{
    Page page;
    // This scale of 2 is set directly on the view and not through a zoom step. The reset must
    // clear it as well, which is why m11 is checked besides scaleFactor().
    page.view.setTransform(QTransform::fromTranslate(30, 40).scale(2, 2));
    page.view.zoomIn(QPoint(10, 10));
    // Taken after the zoom step, so the reset is held to the translation that step left behind,
    // whatever it is.
    const QTransform before = page.view.transform();
    QTest::mouseClick(page.view.viewport(), Qt::RightButton, Qt::ControlModifier, QPoint(20, 20));
    QCOMPARE(page.view.scaleFactor(), 1.0);
    QCOMPARE(page.view.transform().m11(), 1.0);
    QCOMPARE(page.view.transform().dx(), before.dx());
    QCOMPARE(page.view.transform().dy(), before.dy());
}

void TstPageView::layerVisibilityByZoomLimits_data()
{
    QTest::addColumn<int>("minZoom");
    QTest::addColumn<int>("maxZoom");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("visible");
    // Limits are percentages and the factor is a ratio: 0.5 is 50 % and still inside, 0.49 is 49 %
    // and outside. Both ends belong to the range, and -1 switches off the limit on its side.
    QTest::newRow("at minimum") << 50 << 200 << 0.5 << true;
    QTest::newRow("at maximum") << 50 << 200 << 2.0 << true;
    QTest::newRow("below minimum") << 50 << 200 << 0.49 << false;
    QTest::newRow("above maximum") << 50 << 200 << 2.01 << false;
    QTest::newRow("no limits, tiny") << -1 << -1 << 0.01 << true;
    QTest::newRow("no limits, huge") << -1 << -1 << 50.0 << true;
    QTest::newRow("only maximum") << -1 << 100 << 1.5 << false;
}

void TstPageView::layerVisibilityByZoomLimits()
{
    QFETCH(int, minZoom);
    QFETCH(int, maxZoom);
    QFETCH(double, factor);
    QFETCH(bool, visible);
    LayerManager layers;
    // The layer's own visible flag plays no part in the zoom test.
    layers.setLayerData({LayerData{QStringLiteral("Valves"), 4, false, minZoom, maxZoom}});
    QSignalSpy spy(&layers, &LayerManager::scaleVisibleLayer);
    layers.onScaleFactorChanged(factor);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toULongLong(), quint64(4));
    QCOMPARE(spy.at(0).at(1).toBool(), visible);
    // Stays false even in the rows where the zoom test passes, so the two flags in the signal are
    // independent.
    QCOMPARE(spy.at(0).at(2).toBool(), false);
}

void TstPageView::zoomTellsTheLayers()
{
    Page page;
    page.scene.getLayerManager()->setLayerData({LayerData{QStringLiteral("Detail"), 1, true, 105, -1},
                                                LayerData{QStringLiteral("All"), 2, true, -1, -1}});
    QSignalSpy spy(page.scene.getLayerManager(), &LayerManager::scaleVisibleLayer);
    page.view.zoomIn(QPoint(0, 0));
    // Each layer is reported once per zoom change, including the one without limits. The first
    // signal belongs to the first layer, Detail.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(1).toBool(), true); // 110 % >= 105 %
    spy.clear();
    page.view.resetZoom();
    QCOMPARE(spy.count(), 2);
    // Back at 100 %, which is below the minimum of 105 %.
    QCOMPARE(spy.at(0).at(1).toBool(), false);
}

void TstPageView::itemInUnknownLayerCreatesNewLayer()
{
    LayerManager layers;
    layers.setLayerData({LayerData{QStringLiteral("Base"), 1, true, -1, -1}});
    QGraphicsRectItem rect(0, 0, 10, 10);
    layers.addItemToLayer(&rect, 7);
    // A null item still gets a row of its own, which makes it a simple way to register something
    // in layer 7 a second time.
    layers.addItemToLayer(nullptr, 7);
    QStandardItemModel *model = layers.model();
    QCOMPARE(model->rowCount(), 2);
    QStandardItem *created = model->item(1);
    QCOMPARE(created->text(), QStringLiteral("New Layer"));
    QCOMPARE(created->data(LayerManager::LayerIdRole).toString(), QStringLiteral("7"));
    QCOMPARE(created->data(LayerManager::MinZoomRole).toInt(), -1);
    QCOMPARE(created->rowCount(), 2); // the second registration found the layer
    // The model hands the item back as a void pointer, so the test compares addresses.
    QCOMPARE(created->child(0)->data(LayerManager::ItemPointerRole).value<void *>(),
             static_cast<void *>(&rect));
    QCOMPARE(created->child(0)->text(), QString()); // a plain item has no name
}

// Creates the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class lives in this source file.
QTEST_MAIN(TstPageView)
#include "tst_pageview.moc"
