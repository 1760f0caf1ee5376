/*
 * Draws and measures the widgets that panelWidget() accepts, such as tool, menu and status bars
 * with what stands in them, and leaves most other work to the base style it wraps. polish() sets
 * sizes and attributes beforehand; the draw overrides ask panelWidget() at each call and hand the
 * element to a helper. Tool buttons and combo boxes both paint their background as
 * PE_PanelButtonTool, where transitionStep() compares the state with the one stored on the widget
 * and may start a fade in the shared animator.
 */
#include "widgets/style/manhattanstyle.h"

#include "widgets/style/styleanimation.h"
#include "widgets/style/stylehelper.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

using Utils::StyleHelper;

namespace {

bool boolProperty(const QWidget *widget, const char *name)
{
    return widget && widget->property(name).toBool();
}

// Needs a widget, so callers test for null first. The top-level window decides: a tool bar inside
// a dialog counts as in the dialog.
bool inDialogWindow(const QWidget *widget)
{
    return widget->window()->windowType() == Qt::Dialog;
}

} // namespace

// One marked ancestor switches the style off for its whole subtree. A null widget skips the loop
// and counts as enabled.
bool styleEnabled(const QWidget *widget)
{
    for (const QWidget *p = widget; p; p = p->parentWidget()) {
        if (p->property("_q_custom_style_disabled").toBool()) {
            return false;
        }
    }
    return true;
}

// The tests run in order: no widget or a dialog window refuses, a Utils::FancyMainWindow is taken
// without asking styleEnabled(), a tab bar is taken wherever it stands, and otherwise the widget
// or an ancestor must be a bar or carry the panelwidget property. The answer follows the parent
// chain, so reparenting a widget can change it.
bool panelWidget(const QWidget *widget)
{
    if (!widget || inDialogWindow(widget)) {
        return false;
    }
    if (widget->inherits("Utils::FancyMainWindow")) {
        return true;
    }
    if (qobject_cast<const QTabBar *>(widget)) {
        return styleEnabled(widget);
    }
    for (const QWidget *p = widget; p; p = p->parentWidget()) {
        if (qobject_cast<const QToolBar *>(p) || qobject_cast<const QStatusBar *>(p) ||
            qobject_cast<const QMenuBar *>(p) || p->property("panelwidget").toBool()) {
            return styleEnabled(widget);
        }
    }
    return false;
}

// The mark may sit on the widget or an ancestor, so a light bar lightens what it contains. In a
// dialog the answer is false even with the mark.
bool lightColored(const QWidget *widget)
{
    if (!widget || inDialogWindow(widget)) {
        return false;
    }
    for (const QWidget *p = widget; p; p = p->parentWidget()) {
        if (p->property("lightColored").toBool()) {
            return true;
        }
    }
    return false;
}

QPalette panelPalette(const QPalette &oldPalette, bool lightColored)
{
    const QColor color = StyleHelper::panelTextColor(lightColored);
    QPalette pal = oldPalette;
    pal.setBrush(QPalette::All, QPalette::WindowText, color);
    pal.setBrush(QPalette::All, QPalette::ButtonText, color);
    // The All calls above write the Disabled group too, so the fainter colour, alpha 100 of 255,
    // has to be set after them.
    QColor disabled = color;
    disabled.setAlpha(100);
    pal.setBrush(QPalette::Disabled, QPalette::WindowText, disabled);
    pal.setBrush(QPalette::Disabled, QPalette::ButtonText, disabled);
    return pal;
}

// State behind the style's d pointer. The const drawing methods can start and stop animations in
// it, as constness does not pass through the pointer.
class ManhattanStylePrivate
{
public:
    // The panel images; the resources hold none of them, so they stay empty and the
    // pixmap lookups fall back to the base style.
    QImage lineeditImage{QStringLiteral(":/core/inputfield.png")};
    QImage lineeditImage_disabled{QStringLiteral(":/core/inputfield_disabled.png")};
    QPixmap extButtonPixmap{QStringLiteral(":/core/extension.png")};
    QPixmap closeButtonPixmap{QStringLiteral(":/core/button_close.png")};
    StyleAnimator animator;
};

// QProxyStyle takes ownership of the created style. For an unknown name the factory returns null,
// and QProxyStyle then picks a default base itself.
ManhattanStyle::ManhattanStyle(const QString &baseStyleName)
    : QProxyStyle(QStyleFactory::create(baseStyleName))
    , d(new ManhattanStylePrivate)
{}

ManhattanStyle::~ManhattanStyle()
{
    delete d;
}

StyleAnimator *ManhattanStyle::animator() const
{
    return &d->animator;
}

QPixmap ManhattanStyle::standardPixmap(StandardPixmap standardPixmap, const QStyleOption *opt,
                                       const QWidget *widget) const
{
    // A null widget goes on to the panel pixmaps, unlike in the draw methods, where panelWidget()
    // refuses null and the base style takes over.
    if (widget && !panelWidget(widget)) {
        return QProxyStyle::standardPixmap(standardPixmap, opt, widget);
    }
    QPixmap pixmap;
    switch (standardPixmap) {
    case QStyle::SP_TitleBarCloseButton:
        pixmap = d->closeButtonPixmap;
        break;
    case QStyle::SP_ToolBarHorizontalExtensionButton:
        pixmap = d->extButtonPixmap;
        break;
    default:
        break;
    }
    // An empty panel pixmap would leave the button without a picture.
    if (pixmap.isNull()) {
        pixmap = QProxyStyle::standardPixmap(standardPixmap, opt, widget);
    }
    return pixmap;
}

QIcon ManhattanStyle::standardIconImplementation(QStyle::StandardPixmap standardIcon,
                                                 const QStyleOption *option, const QWidget *widget) const
{
    switch (standardIcon) {
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_ToolBarHorizontalExtensionButton:
        return QIcon(standardPixmap(standardIcon, option, widget));
    default:
        return baseStyle()->standardIcon(standardIcon, option, widget);
    }
}

// A case that breaks out of the switch leaves the answer to the base style. The arrow-key hint is
// 1 for all widgets, in a panel or not.
int ManhattanStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    switch (hint) {
    case QStyle::SH_EtchDisabledText:
        if (panelWidget(widget)) {
            return 0;
        }
        break;
    case QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren:
        return 1;
    case QStyle::SH_ItemView_PaintAlternatingRowColorsForEmptyArea:
        if (boolProperty(widget, "AlternateEmpty")) {
            return 1;
        }
        break;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

// The base value is returned wherever no panel rule applies. Dock separators and handles are 1
// pixel for all widgets. The button shifts are 0 in panels, so drawComboBox() asks QProxyStyle
// directly when it wants the base style's shift.
int ManhattanStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
    case PM_MenuBarPanelWidth:
    case PM_ToolBarItemSpacing:
    case PM_ToolBarItemMargin:
        return panelWidget(widget) ? 0 : base;
    case PM_MenuPanelWidth:
    case PM_MenuBarVMargin:
    case PM_MenuBarHMargin:
    case PM_ToolBarFrameWidth:
        return panelWidget(widget) ? 1 : base;
    case PM_DockWidgetSeparatorExtent:
    case PM_DockWidgetHandleExtent:
        return 1;
    case PM_DefaultFrameWidth:
        return (qobject_cast<const QLineEdit *>(widget) && panelWidget(widget)) ? 1 : base;
    case PM_SplitterWidth:
        return boolProperty(widget, "minisplitter") ? 1 : base;
    case PM_ToolBarIconSize:
        return panelWidget(widget) ? 16 : base;
    default:
        return base;
    }
}

// A splitter marked minisplitter drops the base size altogether. A panel combo box gets 14 pixels
// more width, so 80 by 20 becomes 94 by 20.
QSize ManhattanStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                       const QWidget *widget) const
{
    QSize newSize = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_Splitter && boolProperty(widget, "minisplitter")) {
        return QSize(1, 1);
    }
    if (type == CT_ComboBox && panelWidget(widget)) {
        newSize += QSize(14, 0);
    }
    return newSize;
}

// The base style goes first, so that the attributes and sizes set below win over its own.
void ManhattanStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);

    // An event filter that Oxygen put on the widget during the call above can only be taken off
    // after it. Standing before the panel test, this step reaches docks outside panels too.
    if (baseStyle()->inherits("OxygenStyle") || baseStyle()->inherits("Oxygen::Style")) {
        if (qobject_cast<QToolBar *>(widget) || qobject_cast<QDockWidget *>(widget)) {
            widget->removeEventFilter(baseStyle());
            widget->setContentsMargins(0, 0, 0, 0);
        }
    }
    if (!panelWidget(widget)) {
        return;
    }
    if (qobject_cast<QDockWidget *>(widget)) {
        widget->setContentsMargins(0, 0, 0, 0);
    }
    widget->setAttribute(Qt::WA_LayoutUsesWidgetRect, true);
    // The first matching branch wins: a status bar that also carries panelwidget_singlerow becomes
    // 24 pixels high, not 26. WA_Hover makes Qt repaint the widget when the pointer enters or
    // leaves, which the hover look needs.
    if (qobject_cast<QToolButton *>(widget) || qobject_cast<QLineEdit *>(widget)) {
        widget->setAttribute(Qt::WA_Hover);
        widget->setMaximumHeight(22);
    } else if (qobject_cast<QLabel *>(widget)) {
        // Labels paint with their own palette, so the panel text colour is stored in it; tool
        // buttons get theirs at each draw in drawToolButton().
        widget->setPalette(panelPalette(widget->palette()));
    } else if (widget->property("panelwidget_singlerow").toBool()) {
        widget->setFixedHeight(24);
    } else if (qobject_cast<QStatusBar *>(widget)) {
        widget->setFixedHeight(26);
    } else if (qobject_cast<QComboBox *>(widget)) {
        widget->setMaximumHeight(22);
        widget->setAttribute(Qt::WA_Hover);
    }
}

void ManhattanStyle::unpolish(QWidget *widget)
{
    QProxyStyle::unpolish(widget);
    if (panelWidget(widget)) {
        widget->setAttribute(Qt::WA_LayoutUsesWidgetRect, false);
        if (qobject_cast<QTabBar *>(widget) || qobject_cast<QToolBar *>(widget) ||
            qobject_cast<QComboBox *>(widget)) {
            widget->setAttribute(Qt::WA_Hover, false);
        }
    }
}

// Runs at the start of each tool panel draw. When On or MouseOver has flipped since the last draw,
// it renders the old and the new look into two images and hands the animator a Transition between
// them; the caller then looks the animation up and paints through it.
void ManhattanStyle::transitionStep(const QStyleOption *option, const QWidget *widget) const
{
    // The marker is set on the draws made below for the two images. They come back here through
    // drawPrimitive(), and without this test they would overwrite the stored state and start
    // transitions of their own.
    if (!widget || (option->state & kAnimatingMarker)) {
        return;
    }
    // The style keeps the last drawn state on the widget itself to see what changed.
    auto *w = const_cast<QWidget *>(widget);
    // At the first draw both properties are unset and read as 0 and an empty rectangle, so a
    // widget with a size leaves at the rectangle test and appears without a fade.
    const int oldState = w->property("_q_stylestate").toInt();
    const QRect oldRect = w->property("_q_stylerect").toRect();
    const QRect newRect = w->rect();
    w->setProperty("_q_stylestate", int(option->state));
    w->setProperty("_q_stylerect", newRect);

    // rect() has its corner at 0,0, so this catches a new size, not a move. Images made for the
    // old size would no longer fit.
    if (oldRect != newRect) {
        d->animator.stopAnimation(w);
        return;
    }
    // Xor leaves the bits that differ and the mask keeps two of them. Enabled (0x1) to Enabled
    // with MouseOver (0x2001) gives 0x2000 and starts a fade; Enabled to Enabled with Sunken (0x5)
    // gives 0x4, which the mask drops, so a press starts none.
    const int changed = (oldState ^ int(option->state)) & int(State_On | State_MouseOver);
    if (!changed) {
        return;
    }

    QImage startImage(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
    QImage endImage(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
    Animation *previous = d->animator.widgetAnimation(w);

    QStyleOption oldOption(*option);
    oldOption.state = State(oldState) | kAnimatingMarker;
    startImage.fill(0);
    auto *transition = new Transition;
    transition->setWidget(w);
    if (!startImage.isNull()) {
        QPainter startPainter(&startImage);
        // A fade still running lends its present picture as the start, so a quick in and out of
        // the pointer does not make the button jump. It must be painted before it is stopped
        // below.
        if (previous) {
            previous->paint(&startPainter, &oldOption);
        } else {
            drawPrimitive(PE_PanelButtonTool, &oldOption, &startPainter, widget);
        }
    }
    if (previous) {
        d->animator.stopAnimation(w);
    }

    // The transition is handed to the animator before the end image is drawn. The marker makes
    // drawPanelButtonTool() pass over it and draw the plain look; without it the image would be
    // taken from the unfinished fade.
    QStyleOption newOption(*option);
    newOption.state |= kAnimatingMarker;
    transition->setStartImage(startImage);
    d->animator.startAnimation(transition);

    endImage.fill(0);
    if (!endImage.isNull()) {
        QPainter endPainter(&endImage);
        drawPrimitive(PE_PanelButtonTool, &newOption, &endPainter, widget);
    }
    transition->setEndImage(endImage);
    // Twice as long when the pointer was over the widget before: leaving takes 150, entering 75. A
    // check toggled under the pointer takes 150 as well.
    transition->setDuration((oldState & State_MouseOver) ? 150 : 75);
    transition->startClock();
}

// Background of both tool buttons and combo boxes. While a fade runs it paints the widget; a
// marked draw, made for one of the fade's images, goes past it to the plain look.
void ManhattanStyle::drawPanelButtonTool(const QStyleOption *option, QPainter *painter,
                                         const QWidget *widget) const
{
    transitionStep(option, widget);
    Animation *animation = d->animator.widgetAnimation(widget);
    if (animation && !(option->state & kAnimatingMarker)) {
        animation->paint(painter, option);
        return;
    }

    const QRect rect = option->rect;
    painter->save();
    painter->setPen(QColor(0, 0, 0, 30));
    // The order sets the precedence: pressed or checked hides the hover tint, and hover hides the
    // highlightWidget shade. A disabled widget shows no hover.
    if (option->state & (State_Sunken | State_On)) {
        painter->fillRect(rect, QColor(0, 0, 0, 40));
        // The top line stops 1 pixel short at both ends, as the side lines paint the corners and
        // the translucent pen would darken them if it passed twice.
        painter->drawLine(rect.left() + 1, rect.top(), rect.right() - 1, rect.top());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        painter->drawLine(rect.topRight(), rect.bottomRight());
    } else if ((option->state & State_Enabled) && (option->state & State_MouseOver)) {
        painter->fillRect(rect, QColor(255, 255, 255, 37));
    } else if (boolProperty(widget, "highlightWidget")) {
        painter->fillRect(rect, QColor(0, 0, 0, 128));
    }
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
        QColor highlight = option->palette.highlight().color();
        highlight.setAlphaF(0.4);
        painter->setPen(QPen(highlight.lighter(150), 1));
        highlight.setAlphaF(0.3);
        painter->setBrush(highlight);
        painter->setRenderHint(QPainter::Antialiasing);
        // Half-pixel edges put the 1 pixel pen on whole pixels under antialiasing: for a rect 20
        // wide at 0 the box runs from 2.5 to 17.5, and the pen covers 2 to 3 and 17 to 18.
        const QRectF focusRect(rect.left() + 2.5, rect.top() + 2.5, rect.width() - 5, rect.height() - 5);
        painter->drawRoundedRect(focusRect, 2, 2);
    }
    painter->restore();
}

// Collects the dots in one path and fills it four times, light at offset 0, dark at 1, light at 3
// and dark at 4 pixels down and right, so each square gives two shaded dots.
void ManhattanStyle::drawToolBarHandle(const QStyleOption *option, QPainter *painter) const
{
    const QRect rect = option->rect;
    painter->save();
    QPainterPath path;
    // Xor with 6 swaps the offsets: a horizontal bar has o 4, so x starts at left + 2 and y at top
    // + 6; a vertical one has o 0, so x starts at left + 6 and y at top + 2.
    const int o = (option->state & State_Horizontal) ? 4 : 0;
    int x = rect.left() + (o ^ 6);
    int y = rect.top() + o + 2;
    if (option->state & State_Horizontal) {
        // With a height of 24 at top 0 the bound is 23 - 0 - 7 = 16, so squares stand at y 6 and
        // 12.
        while (y < rect.bottom() - rect.top() - 7) {
            path.addRect(x, y, 2, 2);
            y += 6;
        }
    } else {
        while (x < rect.right() - rect.left() - 7) {
            path.addRect(x, y, 2, 2);
            x += 6;
        }
    }
    painter->setPen(Qt::NoPen);
    QColor dark = StyleHelper::borderColor();
    dark.setAlphaF(0.4);
    QColor light = StyleHelper::baseColor();
    light.setAlphaF(0.4);
    painter->fillPath(path, light);
    painter->save();
    painter->translate(1, 1);
    painter->fillPath(path, dark);
    painter->restore();
    painter->translate(3, 3);
    painter->fillPath(path, light);
    painter->translate(1, 1);
    painter->fillPath(path, dark);
    painter->restore();
}

void ManhattanStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (!panelWidget(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect rect = option->rect;
    switch (element) {
    case PE_PanelButtonTool:
        drawPanelButtonTool(option, painter, widget);
        break;
    case PE_PanelLineEdit: {
        painter->save();
        const QRect filledRect = rect.adjusted(1, 1, -1, -1);
        painter->setBrushOrigin(filledRect.topLeft());
        painter->fillRect(filledRect, option->palette.base());
        const QImage &frame = (option->state & State_Enabled) ? d->lineeditImage : d->lineeditImage_disabled;
        StyleHelper::drawCornerImage(frame, painter, rect, 5, 5, 5, 5);
        if (option->state & (State_HasFocus | State_MouseOver)) {
            QColor hover = StyleHelper::baseColor();
            hover.setAlpha((option->state & State_HasFocus) ? 100 : 50);
            painter->setPen(QPen(hover, 1));
            // drawRect() with a 1 pixel pen paints one column and row past the rectangle, hence
            // -2: in a field 100 wide at 0 the outline ends at x 98, where the fill above ends
            // too.
            painter->drawRect(rect.adjusted(1, 1, -2, -2));
        }
        painter->restore();
        break;
    }
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight:
    case PE_IndicatorArrowUp:
        StyleHelper::drawArrow(element, painter, option);
        break;
    case PE_FrameDockWidget:
        // Names QCommonStyle, so the base style wrapped by the proxy is passed over.
        QCommonStyle::drawPrimitive(element, option, painter, widget);
        break;
    case PE_FrameStatusBarItem:
        break;
    case PE_IndicatorDockWidgetResizeHandle:
        painter->fillRect(rect, StyleHelper::borderColor());
        break;
    case PE_IndicatorToolBarHandle:
        drawToolBarHandle(option, painter);
        break;
    case PE_IndicatorToolBarSeparator: {
        QColor separatorColor = StyleHelper::borderColor();
        separatorColor.setAlpha(100);
        painter->setPen(separatorColor);
        const int margin = 6;
        // State_Horizontal tells the bar's direction and the line runs across it, so a horizontal
        // bar gets a vertical line, 6 pixels short of both edges.
        if (option->state & State_Horizontal) {
            const int x = rect.left() + rect.width() / 2;
            painter->drawLine(x, rect.bottom() - margin, x, rect.top() + margin);
        } else {
            painter->setPen(option->palette.window().color().darker(110));
            const int y = rect.top() + rect.height() / 2;
            painter->drawLine(rect.left() + margin, y, rect.right() - margin, y);
        }
        break;
    }
    case PE_PanelStatusBar: {
        painter->save();
        painter->fillRect(rect, StyleHelper::statusBarGradient(rect));
        painter->setPen(QColor(255, 255, 255, 60));
        painter->drawLine(rect.left(), rect.top() + 1, rect.right(), rect.top() + 1);
        painter->setPen(StyleHelper::borderColor().darker(110));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->restore();
        break;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        break;
    }
}

// Draws the normal look first. A sunken item then gets a filled box over it and its text again,
// since the fill covers the first text. An option of another type draws nothing.
void ManhattanStyle::drawMenuBarItem(const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    painter->save();
    if (const auto *mbi = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
        const QRect r = option->rect;
        const bool disabled = !(mbi->state & State_Enabled);
        StyleHelper::menuGradient(painter, r, r);

        QStyleOptionMenuItem item = *mbi;
        QPalette pal = mbi->palette;
        // QCommonStyle draws the item text with the ButtonText role, so a changed copy of the
        // option sets its colour.
        pal.setBrush(QPalette::ButtonText, disabled ? Qt::gray : Qt::black);
        item.palette = pal;
        QCommonStyle::drawControl(CE_MenuBarItem, &item, painter, widget);

        if (mbi->state & State_Sunken) {
            const QColor base = StyleHelper::baseColor();
            QLinearGradient grad(r.topLeft(), r.bottomLeft());
            grad.setColorAt(0, base.lighter(120));
            grad.setColorAt(1, base.lighter(130));
            // The fill reaches the bottom row and no line closes it there, so the box stays open
            // downwards. The lines also leave out the upper corners, where faint points make them
            // look rounded.
            painter->fillRect(r.adjusted(1, 1, -1, 0), grad);

            QColor outline = StyleHelper::borderColor().lighter(120);
            painter->setPen(QPen(outline, 0));
            painter->drawLine(QPoint(r.left(), r.top() + 1), QPoint(r.left(), r.bottom()));
            painter->drawLine(QPoint(r.right(), r.top() + 1), QPoint(r.right(), r.bottom()));
            painter->drawLine(QPoint(r.left() + 1, r.top()), QPoint(r.right() - 1, r.top()));
            outline.setAlpha(60);
            painter->setPen(QPen(outline, 0));
            painter->drawPoint(r.topLeft());
            painter->drawPoint(r.topRight());

            int alignment = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
            if (!styleHint(SH_UnderlineShortcut, mbi, widget)) {
                alignment |= Qt::TextHideMnemonic;
            }
            // The shadow goes first and 1 pixel lower, so the white text drawn next lies over it.
            // A disabled item uses grey for both.
            QPalette textPalette = mbi->palette;
            textPalette.setBrush(QPalette::Text, disabled ? QColor(Qt::gray) : QColor(0, 0, 0, 60));
            drawItemText(painter, r.translated(0, 1), alignment, textPalette, !disabled, mbi->text,
                         QPalette::Text);
            textPalette.setBrush(QPalette::Text, disabled ? Qt::gray : Qt::white);
            drawItemText(painter, r, alignment, textPalette, !disabled, mbi->text, QPalette::Text);
        }
    }
    painter->restore();
}

// Draws four diagonal lines in a square as wide as the shorter side, moved to the bottom or right
// end of the rectangle: 20 by 13 gives s 13 and a shift of 7 to the right. The colour named dark
// is white at a tenth of full opacity.
void ManhattanStyle::drawSizeGrip(const QStyleOption *option, QPainter *painter) const
{
    painter->save();
    QColor dark = Qt::white;
    dark.setAlphaF(0.1);
    painter->setPen(dark);
    const QRect r = option->rect;
    const int s = qMin(r.width(), r.height());
    if (r.height() > r.width()) {
        painter->translate(0, r.height() - r.width());
    } else {
        painter->translate(r.width() - r.height(), 0);
    }
    for (int k = 0; k <= 12; k += 4) {
        if (option->direction == Qt::RightToLeft) {
            painter->drawLine(r.left(), r.top() + k, r.left() + s - k, s);
        } else {
            painter->drawLine(r.left() + k, s, s, r.top() + k);
        }
    }
    painter->restore();
}

void ManhattanStyle::drawComboBoxLabel(const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    const auto *cb = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!cb) {
        return;
    }
    painter->save();
    QRect editRect = QProxyStyle::subControlRect(CC_ComboBox, cb, SC_ComboBoxEditField, widget);
    const QPalette customPal = cb->palette;
    if (!cb->currentIcon.isNull() && !boolProperty(widget, "hideicon")) {
        const QIcon::Mode mode = (cb->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap = cb->currentIcon.pixmap(cb->iconSize, mode, QIcon::Off);
        // The cell is 4 pixels wider than the icon, and alignedRect() mirrors it for right-to-left
        // layouts. A 16 pixel icon takes 20, and the text rectangle moves by the same 20.
        const QRect iconRect = alignedRect(cb->direction, Qt::AlignLeft | Qt::AlignVCenter,
                                           QSize(cb->iconSize.width() + 4, editRect.height()), editRect);
        if (cb->editable) {
            painter->fillRect(iconRect, customPal.brush(QPalette::Base));
        }
        drawItemPixmap(painter, iconRect, Qt::AlignCenter, pixmap);
        if (cb->direction == Qt::RightToLeft) {
            editRect.translate(-4 - cb->iconSize.width(), 0);
        } else {
            editRect.translate(cb->iconSize.width() + 4, 0);
        }
        // Room for the down arrow.
        editRect.adjust(0, 0, -13, 0);
    }

    int available = editRect.width();
    QString suffix;
    const QLatin1Char asterisk('*');
    // Keeps a closing asterisk visible when the text is cut. With 60 pixels available, a text of
    // 80 and an asterisk of 6, the text is elided to 54 and the asterisk put back behind it.
    // Without the width test a text that fits would show it twice.
    if (boolProperty(widget, "notelideasterisk") && cb->currentText.endsWith(asterisk) &&
        option->fontMetrics.horizontalAdvance(cb->currentText) > available) {
        suffix = asterisk;
        available -= option->fontMetrics.horizontalAdvance(asterisk);
    }
    const QString text = option->fontMetrics.elidedText(cb->currentText, Qt::ElideRight, available) + suffix;
    const QRect textRect = editRect.adjusted(1, 0, -1, 0);
    // Enabled text is drawn twice in the same place, translucent black first and the panel colour
    // over it; disabled text once, at 80 percent opacity.
    if (option->state & State_Enabled) {
        painter->setPen(QColor(0, 0, 0, 70));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        painter->setOpacity(0.8);
    }
    painter->setPen(StyleHelper::panelTextColor());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

void ManhattanStyle::drawToolBar(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const QRect rect = option->rect;
    const bool horizontal = option->state & State_Horizontal;
    // The gradient spans the whole window so that neighbouring bars line up.
    QRect gradientSpan;
    if (widget) {
        const QWidget *window = widget->window();
        // The same point mapped through both widgets gives the window's corner in the bar's own
        // coordinates: a bar 30 pixels below the window's top gets 0,-30.
        const QPoint offset =
            window->mapToGlobal(option->rect.topLeft()) - widget->mapToGlobal(option->rect.topLeft());
        gradientSpan = QRect(offset, window->size());
    }
    const bool light = lightColored(widget);
    if (horizontal) {
        StyleHelper::horizontalGradient(painter, gradientSpan, rect, light);
    } else {
        StyleHelper::verticalGradient(painter, gradientSpan, rect, light);
    }
    painter->setPen(light ? QColor(136, 136, 136) : StyleHelper::borderColor());
    if (horizontal) {
        const QColor highlight(255, 255, 255, light ? 180 : 40);
        // topBorder moves the border from the bottom row to the top one, and the highlight from
        // the top row to the second, so that it does not cover the border.
        if (boolProperty(widget, "topBorder")) {
            painter->drawLine(rect.topLeft(), rect.topRight());
            painter->setPen(highlight);
            painter->drawLine(rect.topLeft() + QPoint(0, 1), rect.topRight() + QPoint(0, 1));
        } else {
            painter->drawLine(rect.bottomLeft(), rect.bottomRight());
            painter->setPen(highlight);
            painter->drawLine(rect.topLeft(), rect.topRight());
        }
    } else {
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        painter->drawLine(rect.topRight(), rect.bottomRight());
    }
}

// CE_ToolButtonLabel, asked for by drawToolButton(), falls to the default case here, so the base
// style draws the label with the palette set there.
void ManhattanStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (!panelWidget(widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    switch (element) {
    case CE_TabBarTabShape:
        if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
            QStyleOptionTab adjustedTab = *tab;
            // The first tab grows 1 pixel outward when no corner widget is present: one from x 0
            // to 79 becomes -1 to 79, so its outer edge falls outside the tab bar. Right-to-left
            // layouts mirror this.
            if (tab->cornerWidgets == QStyleOptionTab::NoCornerWidgets &&
                (tab->position == QStyleOptionTab::Beginning ||
                 tab->position == QStyleOptionTab::OnlyOneTab)) {
                if (option->direction == Qt::RightToLeft) {
                    adjustedTab.rect.adjust(0, 0, 1, 0);
                } else {
                    adjustedTab.rect.adjust(-1, 0, 0, 0);
                }
            }
            QProxyStyle::drawControl(element, &adjustedTab, painter, widget);
        }
        break;
    case CE_MenuBarItem:
        drawMenuBarItem(option, painter, widget);
        break;
    case CE_MenuBarEmptyArea:
        StyleHelper::menuGradient(painter, option->rect, option->rect);
        painter->save();
        painter->setPen(StyleHelper::borderColor());
        painter->drawLine(option->rect.bottomLeft(), option->rect.bottomRight());
        painter->restore();
        break;
    case CE_SizeGrip:
        drawSizeGrip(option, painter);
        break;
    case CE_Splitter:
        painter->fillRect(option->rect, StyleHelper::borderColor());
        break;
    case CE_ComboBoxLabel:
        drawComboBoxLabel(option, painter, widget);
        break;
    case CE_ToolBar:
        drawToolBar(option, painter, widget);
        break;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
        break;
    }
}

void ManhattanStyle::drawComboBox(const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    const auto *cb = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!cb) {
        return;
    }
    const QRect rect = option->rect;
    const bool reverse = option->direction == Qt::RightToLeft;
    painter->save();
    const bool isEmpty = cb->currentText.isEmpty() && cb->currentIcon.isNull();
    const bool hideBorder = boolProperty(widget, "hideborder");
    const bool alignArrow = boolProperty(widget, "alignarrow");
    if (!hideBorder) {
        drawButtonSeparator(painter, rect, reverse);
    }

    QStyleOption panel = *option;
    // A box with neither text nor icon loses Enabled and Sunken, so it shows no hover or pressed
    // look; State_On still draws as pressed.
    if (isEmpty) {
        panel.state &= ~(State_Enabled | State_Sunken);
    }
    // The separator holds the two right-hand pixel columns, and the clip keeps the panel off them.
    // The inner save() ends the clip before the arrow is drawn.
    painter->save();
    if (!hideBorder) {
        painter->setClipRect(rect.adjusted(0, 0, -2, 0));
    }
    drawPrimitive(PE_PanelButtonTool, &panel, painter, widget);
    painter->restore();

    int left;
    // alignarrow puts the arrow next to the text, within limits. In a box 100 wide at 0, a text of
    // 40 gives min(50, 84) = 50 and one of 90 gives 84; reversed, 40 gives 99 - 13 - 40 = 46 and
    // 95 would give -9, so 4 is used.
    if (alignArrow) {
        const int textWidth = option->fontMetrics.horizontalAdvance(cb->currentText);
        if (reverse) {
            const int candidate = rect.right() - rect.left() - 13 - textWidth;
            left = candidate > 3 ? candidate : 4;
        } else {
            left = qMin(textWidth + 10, rect.right() - rect.left() - 15);
        }
    } else {
        left = reverse ? rect.left() + 12 : rect.right() - 12;
    }
    const int cy = rect.center().y();
    QRect arrowRect(QPoint(left, cy - 3), QPoint(left + 8, cy + 5));
    if (option->state & State_On) {
        // Asks QProxyStyle by name, as pixelMetric() here returns 0 for both metrics in a panel
        // and the arrow would not shift.
        arrowRect.translate(QProxyStyle::pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                            QProxyStyle::pixelMetric(PM_ButtonShiftVertical, option, widget));
    }
    QStyleOption arrowOption = *option;
    arrowOption.rect = arrowRect;
    if (isEmpty) {
        arrowOption.state &= ~(State_Enabled | State_Sunken);
    }
    // A box with a popup list gets a pair of arrows: up at 3 pixels above the usual place, then 6
    // down from there, which is 3 below it.
    if (styleHint(SH_ComboBox_Popup, option, widget)) {
        arrowOption.rect.translate(0, -3);
        drawPrimitive(PE_IndicatorArrowUp, &arrowOption, painter, widget);
        arrowOption.rect.translate(0, 6);
        drawPrimitive(PE_IndicatorArrowDown, &arrowOption, painter, widget);
    } else {
        drawPrimitive(PE_IndicatorArrowDown, &arrowOption, painter, widget);
    }
    painter->restore();
}

void ManhattanStyle::drawToolButton(const QStyleOptionComplex *option, QPainter *painter,
                                    const QWidget *widget) const
{
    const auto *toolbutton = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    if (!toolbutton) {
        return;
    }
    const QRect rect = option->rect;
    if (boolProperty(widget, "showborder")) {
        drawButtonSeparator(painter, rect, option->direction == Qt::RightToLeft);
    }
    const QRect button = subControlRect(CC_ToolButton, toolbutton, SC_ToolButton, widget);
    const QRect menuArea = subControlRect(CC_ToolButton, toolbutton, SC_ToolButtonMenu, widget);

    // Sunken is taken off both parts and given back below just to the one being pressed, so a
    // press on the menu arrow does not press the button. An auto-raise button loses Raised unless
    // the pointer is over it.
    State bflags = toolbutton->state & ~State_Sunken;
    if ((bflags & State_AutoRaise) && !(bflags & State_MouseOver)) {
        bflags &= ~State_Raised;
    }
    State mflags = bflags;
    if (toolbutton->state & State_Sunken) {
        if (toolbutton->activeSubControls & SC_ToolButton) {
            bflags |= State_Sunken;
        }
        if (toolbutton->activeSubControls & SC_ToolButtonMenu) {
            mflags |= State_Sunken;
        }
    }

    QStyleOption tool(0);
    tool.palette = toolbutton->palette;
    if (toolbutton->subControls & SC_ToolButton) {
        tool.rect = button;
        tool.state = bflags;
        // This draw passes through transitionStep(), so bflags is the state stored on the widget.
        // The menu part uses no such primitive and leaves it alone.
        drawPrimitive(PE_PanelButtonTool, &tool, painter, widget);
    }

    QStyleOptionToolButton label = *toolbutton;
    label.palette = panelPalette(option->palette, lightColored(widget));
    if (boolProperty(widget, "highlightWidget")) {
        // Set after panelPalette(), as setColor() without a group writes all groups; a disabled
        // button turns red too.
        label.palette.setColor(QPalette::ButtonText, Qt::red);
    }
    const int fw = pixelMetric(PM_DefaultFrameWidth, option, widget);
    label.rect = button.adjusted(fw, fw, -fw, -fw);
    drawControl(CE_ToolButtonLabel, &label, painter, widget);

    if (toolbutton->subControls & SC_ToolButtonMenu) {
        tool.state = mflags;
        tool.rect = menuArea.adjusted(1, 1, -1, -1);
        // An idle auto-raise button has none of these flags and shows the bare arrow, without
        // dividing line or tint.
        if (mflags & (State_Sunken | State_On | State_Raised)) {
            painter->setPen(Qt::gray);
            painter->drawLine(tool.rect.topLeft(), tool.rect.bottomLeft());
            if (mflags & State_Sunken) {
                painter->fillRect(tool.rect.adjusted(0, -1, 1, 1), QColor(0, 0, 0, 50));
            } else if (mflags & State_MouseOver) {
                painter->fillRect(tool.rect.adjusted(0, -1, 1, 1), QColor(255, 255, 255, 50));
            }
        }
        tool.rect = tool.rect.adjusted(2, 2, -2, -2);
        drawPrimitive(PE_IndicatorArrowDown, &tool, painter, widget);
    } else if ((toolbutton->features & QStyleOptionToolButton::HasMenu) && !boolProperty(widget, "noArrow")) {
        QStyleOptionToolButton arrow = *toolbutton;
        arrow.palette = panelPalette(option->palette, false);
        // Marks a menu on a button without a separate menu part. For a button 24 by 24 at 0,0 this
        // is the 6 by 6 square from 15,14 to 20,19, near the bottom right corner.
        arrow.rect =
            QRect(QPoint(rect.right() - 8, rect.height() - 10), QPoint(rect.right() - 3, rect.height() - 5));
        drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }
}

void ManhattanStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                        QPainter *painter, const QWidget *widget) const
{
    if (!panelWidget(widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    switch (control) {
    case CC_ToolButton:
        drawToolButton(option, painter, widget);
        break;
    case CC_ComboBox:
        drawComboBox(option, painter, widget);
        break;
    default:
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        break;
    }
}

// Draws a light and a dark line, each 1 pixel wide with a vertical gradient. The light one stays
// on the right edge; the dark one stands beside it, or on the left edge when reversed.
void ManhattanStyle::drawButtonSeparator(QPainter *painter, const QRect &rect, bool reverse) const
{
    QLinearGradient grad(rect.topRight(), rect.bottomRight());
    grad.setColorAt(0, QColor(255, 255, 255, 20));
    grad.setColorAt(0.4, QColor(255, 255, 255, 60));
    grad.setColorAt(0.7, QColor(255, 255, 255, 50));
    grad.setColorAt(1, QColor(255, 255, 255, 40));
    painter->setPen(QPen(grad, 0));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    // A stop set again at the same position replaces its colour, and the light line is already
    // painted, so one gradient serves both.
    grad.setColorAt(0, QColor(0, 0, 0, 30));
    grad.setColorAt(0.4, QColor(0, 0, 0, 70));
    grad.setColorAt(0.7, QColor(0, 0, 0, 70));
    grad.setColorAt(1, QColor(0, 0, 0, 40));
    painter->setPen(QPen(grad, 0));
    if (reverse) {
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
    } else {
        painter->drawLine(rect.topRight() - QPoint(1, 0), rect.bottomRight() - QPoint(1, 0));
    }
}
