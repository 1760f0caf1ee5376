/*
 * Declares the proxy style that Qt calls to paint and measure widgets, together with free
 * functions that take a widget or a palette. Calls enter through the public overrides; the private
 * draw functions take the same kind of option and painter, each for one sort of element. The
 * drawing functions are all const, so state that changes while painting has to sit behind the d
 * pointer or in the animator.
 */
#pragma once

#include <QProxyStyle>

class ManhattanStylePrivate;
class StyleAnimator;

// Application style: paints panel widgets (tab bars, tool bars, status bars, menu bars and
// widgets marked "panelwidget") in a flat look built from Utils::StyleHelper and leaves every
// other widget to the base style.
class ManhattanStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit ManhattanStyle(const QString &baseStyleName);
    ~ManhattanStyle() override;

    // Qt calls this before a widget is first shown and unpolish() when the style is taken away, so
    // a change made to the widget here needs its undoing there.
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    // StyledBar::paintEvent() enters here with CE_ToolBar, an option in which it sets just a rect
    // and a state, and itself as the widget.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    // Option and widget may both be null: StyleHelper::drawArrow() asks the application's style
    // for the button shifts with neither.
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap standardPixmap, const QStyleOption *opt,
                           const QWidget *widget = nullptr) const override;

    void drawButtonSeparator(QPainter *painter, const QRect &rect, bool reverse) const;

    StyleAnimator *animator() const;

protected slots:
    QIcon standardIconImplementation(QStyle::StandardPixmap standardIcon, const QStyleOption *option,
                                     const QWidget *widget) const;

private:
    // Gets no painter, so it cannot draw on the widget directly; the blending of the two images
    // happens in Animation.
    void transitionStep(const QStyleOption *option, const QWidget *widget) const;
    void drawPanelButtonTool(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawToolBarHandle(const QStyleOption *option, QPainter *painter) const;
    void drawMenuBarItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawSizeGrip(const QStyleOption *option, QPainter *painter) const;
    void drawComboBoxLabel(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawToolBar(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    void drawComboBox(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const;
    void drawToolButton(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const;

    ManhattanStylePrivate *d;
};

bool panelWidget(const QWidget *widget);
bool styleEnabled(const QWidget *widget);
bool lightColored(const QWidget *widget);
QPalette panelPalette(const QPalette &oldPalette, bool lightColored = false);
