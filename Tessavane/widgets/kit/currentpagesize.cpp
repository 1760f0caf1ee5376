/*
 * Makes a stack ask only for its current page's room by giving the hidden pages an ignored size
 * policy. Each page carries its own policy as a property, from which it is restored when shown.
 */
#include "widgets/kit/currentpagesize.h"

#include <QSizePolicy>
#include <QStackedWidget>
#include <QVariant>

namespace CurrentPageSize {

namespace {

// The page's own policy, kept while it is hidden.
constexpr char OwnPolicy[] = "_tv_ownSizePolicy";
// Set on a stack once it follows its current page.
constexpr char Following[] = "_tv_sizedToCurrentPage";

void apply(QStackedWidget *stack)
{
    const QWidget *current = stack->currentWidget();
    for (int i = 0; i < stack->count(); ++i) {
        QWidget *page = stack->widget(i);
        const QVariant kept = page->property(OwnPolicy);
        // Saved once only: on later runs a hidden page's policy is the ignored one, and saving
        // that would lose its own.
        if (!kept.isValid())
            page->setProperty(OwnPolicy, QVariant::fromValue(page->sizePolicy()));
        const QSizePolicy own = page->property(OwnPolicy).value<QSizePolicy>();
        if (page == current) {
            page->setSizePolicy(own);
        } else {
            QSizePolicy ignored = own;
            ignored.setHorizontalPolicy(QSizePolicy::Ignored);
            ignored.setVerticalPolicy(QSizePolicy::Ignored);
            page->setSizePolicy(ignored);
        }
    }
    stack->updateGeometry();
}

} // namespace

void follow(QStackedWidget *stack)
{
    // The mark keeps a second call from connecting the same stack twice.
    if (!stack || stack->property(Following).toBool())
        return;
    stack->setProperty(Following, true);
    apply(stack);
    QObject::connect(stack, &QStackedWidget::currentChanged, stack, [stack] { apply(stack); });
}

void followAll(QWidget *widget)
{
    if (!widget)
        return;
    if (auto *stack = qobject_cast<QStackedWidget *>(widget))
        follow(stack);
    // findChildren leaves out the widget itself, hence the separate check above.
    const QList<QStackedWidget *> stacks = widget->findChildren<QStackedWidget *>();
    for (QStackedWidget *stack : stacks)
        follow(stack);
}

} // namespace CurrentPageSize
