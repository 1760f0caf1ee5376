/*
 * A bar that leaves its painting to the style. Its settings live in dynamic properties, which a
 * style can read from any QWidget without knowing this class, and the setters and getters go
 * straight to them.
 */
#include "widgets/style/styledbar.h"

#include <QPainter>
#include <QStyleOption>

namespace Utils {

StyledBar::StyledBar(QWidget *parent)
    : QWidget(parent)
{
    setProperty("panelwidget", true);
    setProperty("panelwidget_singlerow", true);
    setProperty("lightColored", false);
}

void StyledBar::setSingleRow(bool singleRow)
{
    setProperty("panelwidget_singlerow", singleRow);
}

bool StyledBar::isSingleRow() const
{
    return property("panelwidget_singlerow").toBool();
}

void StyledBar::setLightColored(bool lightColored)
{
    setProperty("lightColored", lightColored);
}

bool StyledBar::isLightColored() const
{
    return property("lightColored").toBool();
}

void StyledBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // A tool-bar option: a style sheet on the application passes only those on to the style.
    QStyleOptionToolBar option;
    option.rect = rect();
    option.state = QStyle::State_Horizontal;
    // Passing this as the widget lets the style reach the properties set above.
    style()->drawControl(QStyle::CE_ToolBar, &option, &painter, this);
}

} // namespace Utils
