/*
 * Exercises the application's style by asking it for metrics, sizes and drawings, then comparing
 * the answers with fixed numbers, with the fusion base style, or with pixels read back from
 * off-screen images. initTestCase has to run first, because it installs the style object and the
 * base colour that the later slots share. PanelFixture places the same kinds of widgets in a tool
 * bar and in a dialog, so a rule can be tried on both sides. The animation tests also go through
 * the style's single animator, and therefore clear what real painting left there before they
 * measure.
 */
#include "widgets/style/manhattanstyle.h"
#include "widgets/style/styleanimation.h"
#include "widgets/style/styledbar.h"
#include "widgets/style/stylehelper.h"

#include "support/testfont.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStatusBar>
#include <QStyleOption>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// The cast is unchecked, so it holds only once initTestCase has installed a ManhattanStyle as the
// application style.
ManhattanStyle *appStyle()
{
    return static_cast<ManhattanStyle *>(QApplication::style());
}

QImage render(int w, int h, const std::function<void(QPainter &)> &paint)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A pixel that paint leaves alone keeps alpha 0, which blendFollowsWeight uses to prove that
    // nothing was drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p);
    return image;
}

// A tool bar in a plain window and the same kinds of widgets inside a dialog window.
class PanelFixture
{
public:
    // The dialog is a child of the window in the object tree but is a window of its own, so
    // widgets in dialogBar have the dialog as their window().
    PanelFixture()
        : toolBar(new QToolBar(&window))
        , dialog(&window, Qt::Dialog)
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(toolBar);
        auto *dialogLayout = new QHBoxLayout(&dialog);
        dialogBar = new QToolBar(&dialog);
        dialogLayout->addWidget(dialogBar);
    }

    // The widget starts without a parent; addWidget hands it to the tool bar, so the returned
    // pointer is valid for as long as the fixture lives and must not be deleted by the test.
    template <typename W>
    W *inToolBar()
    {
        auto *w = new W;
        toolBar->addWidget(w);
        return w;
    }
    template <typename W>
    W *inDialog()
    {
        auto *w = new W;
        dialogBar->addWidget(w);
        return w;
    }

    // Must stay the first member: toolBar and dialog are built with its address. Destruction runs
    // in reverse, so dialog detaches itself before the window deletes its remaining children; the
    // other way round, the window would try to delete a member object.
    QWidget window;
    QToolBar *toolBar;
    QDialog dialog;
    QToolBar *dialogBar;
};

} // namespace

// Qt Test calls initTestCase once and then the other slots in the order declared here. Nothing
// resets the base colour between slots, so a slot that changes it must restore it.
class TstManhattanStyle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void panelRule();
    void polishPanelWidgets();
    void labelInToolBarGetsPanelPalette();
    void metricsAndSizes();
    void toolButtonPanelStates();
    void toolBarBorderFollowsTopBorder();
    void statusBarPanel();
    void emptyComboDrawsDisabledArrow();
    void transitionsStartOnHoverAndOnChanges();
    void hiddenWidgetLosesAnimationAtNextTick();
    void blendFollowsWeight();
};

void TstManhattanStyle::initTestCase()
{
    const QString fontError = tvtest::useTestFont();
    // The helper reports failure as text, and an empty string means the font is in place. Stopping
    // here keeps font problems from showing up as odd sizes later.
    QVERIFY2(fontError.isEmpty(), qPrintable(fontError));
    Utils::StyleHelper::setBaseColor(Qt::darkGray);
    // QApplication takes ownership of the style. Naming the base style keeps the platform's
    // default from influencing the results.
    QApplication::setStyle(new ManhattanStyle(QStringLiteral("fusion")));
}

void TstManhattanStyle::panelRule()
{
    PanelFixture f;
    QVERIFY(!panelWidget(nullptr));
    QVERIFY(panelWidget(f.inToolBar<QToolButton>()));
    // The widget type is the same as in the check before; only the surrounding window differs, so
    // the dialog alone turns the answer to false.
    QVERIFY(!panelWidget(f.inDialog<QToolButton>()));
    QVERIFY(!panelWidget(&f.window));

    // The property sits on the parent while the question is asked about the label, so the mark has
    // to be found through the ancestors. The second property then wins although "panelwidget" is
    // still true.
    QWidget marked;
    marked.setProperty("panelwidget", true);
    auto *inside = new QLabel(&marked);
    QVERIFY(panelWidget(inside));
    marked.setProperty("_q_custom_style_disabled", true);
    QVERIFY(!panelWidget(inside));

    Utils::StyledBar bar;
    QVERIFY(panelWidget(&bar));
    QVERIFY(!lightColored(&bar));
    bar.setLightColored(true);
    QVERIFY(lightColored(&bar));
}

void TstManhattanStyle::polishPanelWidgets()
{
    PanelFixture f;
    auto *button = f.inToolBar<QToolButton>();
    auto *combo = f.inToolBar<QComboBox>();
    auto *dialogButton = f.inDialog<QToolButton>();
    Utils::StyledBar bar;
    QStatusBar statusBar;
    // Qt polishes a widget at the latest when it is first shown, so the sizes and attributes below
    // can be read only after these calls.
    f.window.show();
    bar.show();
    statusBar.show();

    QCOMPARE(button->maximumHeight(), 22);
    QVERIFY(button->testAttribute(Qt::WA_Hover));
    QCOMPARE(combo->maximumHeight(), 22);
    QCOMPARE(dialogButton->maximumHeight(), QWIDGETSIZE_MAX);
    QCOMPARE(bar.height(), 24);
    QCOMPARE(bar.minimumHeight(), 24);
    // Equal minimum and maximum pin the status bar to a fixed height of 26.
    QCOMPARE(statusBar.minimumHeight(), 26);
    QCOMPARE(statusBar.maximumHeight(), 26);
}

void TstManhattanStyle::labelInToolBarGetsPanelPalette()
{
    PanelFixture f;
    auto *label = f.inToolBar<QLabel>();
    f.window.show();
    QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(label->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::white));
    // Disabled text stays white and is dimmed by alpha alone: 100 of 255 is about 39 % opacity.
    QCOMPARE(label->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(255, 255, 255, 100));
}

void TstManhattanStyle::metricsAndSizes()
{
    PanelFixture f;
    auto *edit = f.inToolBar<QLineEdit>();
    auto *button = f.inToolBar<QToolButton>();
    auto *combo = f.inToolBar<QComboBox>();
    QLineEdit plainEdit;
    QComboBox plainCombo;
    QStyle *style = appStyle();
    QStyle *fusion = appStyle()->baseStyle();

    QCOMPARE(style->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, button), 16);
    // The frame width of 1 needs both conditions, a line edit and a panel. The next two
    // comparisons drop one condition each, first the type and then the panel, and expect the
    // fusion value back.
    QCOMPARE(style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit), 1);
    QCOMPARE(style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button),
             fusion->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    QCOMPARE(style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &plainEdit),
             fusion->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &plainEdit));
    QCOMPARE(style->pixelMetric(QStyle::PM_ButtonShiftHorizontal, nullptr, button), 0);
    QCOMPARE(style->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent), 1);

    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QSize contents(80, 18);
    // Only the width is compared here, as fusion's result for the same 80 x 18 contents plus 14.
    // Outside a panel the whole size must equal fusion's.
    QCOMPARE(style->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width(),
             fusion->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width() + 14);
    QCOMPARE(style->sizeFromContents(QStyle::CT_ComboBox, &option, contents, &plainCombo),
             fusion->sizeFromContents(QStyle::CT_ComboBox, &option, contents, &plainCombo));

    // This widget lies in no panel; the property by itself selects the 1-pixel splitter.
    QWidget splitter;
    splitter.setProperty("minisplitter", true);
    QCOMPARE(style->pixelMetric(QStyle::PM_SplitterWidth, nullptr, &splitter), 1);
    QCOMPARE(style->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren), 1);
}

void TstManhattanStyle::toolButtonPanelStates()
{
    // Returns the grey level at the centre of a 20 x 20 button drawn over a flat grey of 100. The
    // bar as parent makes the button a panel widget.
    auto panelAt = [&](QStyle::State state) {
        // Each state is the first drawing of a fresh button, so no animation takes part.
        Utils::StyledBar bar;
        QToolButton fresh(&bar);
        QStyleOption option;
        option.rect = QRect(0, 0, 20, 20);
        option.state = state;
        const QImage image = render(20, 20, [&](QPainter &p) {
            // A mid grey leaves room both ways, so a highlight reads above 100, a pressed look
            // below it, and exactly 100 means the centre was not painted.
            p.fillRect(0, 0, 20, 20, QColor(100, 100, 100));
            appStyle()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, &fresh);
        });
        return qGray(image.pixel(10, 10));
    };
    const int plain = panelAt(QStyle::State_Enabled);
    const int hover = panelAt(QStyle::State_Enabled | QStyle::State_MouseOver);
    const int sunken = panelAt(QStyle::State_Enabled | QStyle::State_Sunken);
    QCOMPARE(plain, 100);
    QVERIFY(hover > plain);
    QVERIFY(sunken < plain);
}

void TstManhattanStyle::toolBarBorderFollowsTopBorder()
{
    Utils::StyledBar bar;
    bar.resize(120, 24);
    // Draws the bar afresh on each call, so a property set between two calls shows in the second
    // image without polishing the bar again.
    auto rows = [&] {
        QStyleOption option;
        option.rect = QRect(0, 0, 120, 24);
        option.state = QStyle::State_Horizontal;
        return render(120, 24,
                      [&](QPainter &p) { appStyle()->drawControl(QStyle::CE_ToolBar, &option, &p, &bar); });
    };
    const QRgb border = Utils::StyleHelper::borderColor().rgb();
    QImage image = rows();
    // With a height of 24 the rows run from 0 to 23, so row 23 is the bottom edge. The border is
    // expected on exactly one edge, and the opposite one is checked too.
    QCOMPARE(image.pixel(60, 23), border);
    QVERIFY(image.pixel(60, 0) != border);
    bar.setProperty("topBorder", true);
    image = rows();
    QCOMPARE(image.pixel(60, 0), border);
    QVERIFY(image.pixel(60, 23) != border);
}

void TstManhattanStyle::statusBarPanel()
{
    QStatusBar statusBar;
    QStyleOption option;
    option.rect = QRect(0, 0, 100, 26);
    const QImage image = render(100, 26, [&](QPainter &p) {
        appStyle()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &p, &statusBar);
    });
    // darker(110) divides the brightness by 1.1, so a border value of 53 becomes about 48 in the
    // top row.
    QCOMPARE(image.pixel(50, 0), Utils::StyleHelper::borderColor().darker(110).rgb());
    // The gradient runs from the dark shadow at the top towards the base colour.
    QVERIFY(qGray(image.pixel(2, 3)) < qGray(image.pixel(50, 24)));
}

void TstManhattanStyle::emptyComboDrawsDisabledArrow()
{
    PanelFixture f;
    auto *combo = f.inToolBar<QComboBox>();
    combo->resize(80, 22);
    // Gives the brightest grey found in the right-hand 20 columns, where the arrow is expected.
    // The black backdrop adds no brightness of its own, and taking the maximum avoids depending on
    // the arrow's exact pixels.
    auto arrowColours = [&](const QString &text) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.rect = QRect(0, 0, 80, 22);
        option.state = QStyle::State_Enabled;
        option.currentText = text;
        const QImage image = render(80, 22, [&](QPainter &p) {
            p.fillRect(0, 0, 80, 22, Qt::black);
            appStyle()->drawComplexControl(QStyle::CC_ComboBox, &option, &p, combo);
        });
        int brightest = 0;
        for (int y = 0; y < 22; ++y) {
            for (int x = 60; x < 80; ++x) {
                brightest = qMax(brightest, qGray(image.pixel(x, y)));
            }
        }
        return brightest;
    };
    // Enabled arrows are drawn in near-white; an empty combo box gets the palette's Mid colour.
    QVERIFY(arrowColours(QStringLiteral("Plant")) > 190);
    QVERIFY(arrowColours(QString()) < 190);
}

void TstManhattanStyle::transitionsStartOnHoverAndOnChanges()
{
    PanelFixture f;
    auto *button = f.inToolBar<QToolButton>();
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    StyleAnimator *animator = appStyle()->animator();
    // The image is thrown away; what counts is the side effect of drawing, which compares the
    // state with the one remembered for the button and may start an animation.
    auto drawState = [&](QStyle::State state) {
        QStyleOption option;
        option.rect = button->rect();
        option.state = state;
        render(button->width(), button->height(), [&](QPainter &p) {
            appStyle()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, button);
        });
    };
    // Showing the window may already have painted the button. Clearing the remembered rectangle
    // and stopping any animation makes the next drawing count as the first. No events are
    // processed after this, so real painting cannot slip in between the steps.
    button->setProperty("_q_stylerect", QVariant());
    animator->stopAnimation(button);

    drawState(QStyle::State_Enabled);
    QVERIFY(!animator->widgetAnimation(button)); // first drawing: nothing to compare with
    drawState(QStyle::State_Enabled | QStyle::State_Sunken);
    QVERIFY(!animator->widgetAnimation(button)); // only Sunken changed

    // Hovering in takes 75 and hovering out 150. The animation is looked up again after each
    // drawing because the second one replaces the first, which the count of 1 confirms.
    drawState(QStyle::State_Enabled | QStyle::State_MouseOver);
    QVERIFY(animator->widgetAnimation(button));
    QCOMPARE(animator->widgetAnimation(button)->duration(), 75);
    drawState(QStyle::State_Enabled);
    QCOMPARE(animator->widgetAnimation(button)->duration(), 150);
    QCOMPARE(animator->animationCount(), 1);

    button->resize(button->width() + 5, button->height());
    drawState(QStyle::State_Enabled | QStyle::State_MouseOver);
    QVERIFY(!animator->widgetAnimation(button)); // a size change stops and starts nothing
    // Although no animation started, the new state must still be remembered, or the next drawing
    // would be compared with an outdated one.
    QVERIFY(button->property("_q_stylestate").toInt() & QStyle::State_MouseOver);
}

void TstManhattanStyle::hiddenWidgetLosesAnimationAtNextTick()
{
    // Outside a tool bar, whose layout would show the button again.
    Utils::StyledBar bar;
    auto *button = new QToolButton(&bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    StyleAnimator *animator = appStyle()->animator();
    auto *transition = new Transition;
    transition->setWidget(button);
    // Far longer than the five seconds QTRY_VERIFY waits by default, so the animation cannot run
    // out by itself and its removal has to come from hiding the button.
    transition->setDuration(100000);
    transition->startClock();
    animator->startAnimation(transition);
    QVERIFY(animator->timerActive());
    button->hide();
    QTRY_VERIFY(!animator->widgetAnimation(button));
    // Once the last animation is gone the timer has to stop as well, or it would keep ticking with
    // nothing to animate.
    QTRY_VERIFY(!animator->timerActive());
}

void TstManhattanStyle::blendFollowsWeight()
{
    QImage start(4, 4, QImage::Format_ARGB32_Premultiplied);
    start.fill(qRgba(0, 0, 0, 255));
    QImage end(4, 4, QImage::Format_ARGB32_Premultiplied);
    end.fill(qRgba(200, 200, 200, 255));
    Animation animation;
    animation.setStartImage(start);
    animation.setEndImage(end);
    // The weight is the share of the end image: 0 * 0.5 + 200 * 0.5 = 100, and at 1.0 the full
    // 200. Both images are opaque, so the premultiplied format does not alter the colours.
    const QImage half =
        render(4, 4, [&](QPainter &p) { animation.drawBlendedImage(&p, QRect(0, 0, 4, 4), 0.5f); });
    QCOMPARE(qRed(half.pixel(1, 1)), 100);
    const QImage full =
        render(4, 4, [&](QPainter &p) { animation.drawBlendedImage(&p, QRect(0, 0, 4, 4), 1.0f); });
    QCOMPARE(qRed(full.pixel(1, 1)), 200);

    // Without start and end images the call must leave the target transparent, even at full
    // weight.
    Animation empty;
    const QImage nothing =
        render(4, 4, [&](QPainter &p) { empty.drawBlendedImage(&p, QRect(0, 0, 4, 4), 1.0f); });
    QCOMPARE(qAlpha(nothing.pixel(1, 1)), 0);
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstManhattanStyle)
#include "tst_manhattanstyle.moc"
