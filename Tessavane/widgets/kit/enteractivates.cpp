#include "widgets/kit/enteractivates.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>

EnterActivates::EnterActivates(QAbstractItemView *view)
    : QObject(view)
    , m_view(view)
{
    view->installEventFilter(this);
}

void EnterActivates::install(QAbstractItemView *view)
{
    if (view && !view->findChild<EnterActivates *>(QString(), Qt::FindDirectChildrenOnly))
        new EnterActivates(view);
}

bool EnterActivates::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers other = key->modifiers() & ~Qt::KeypadModifier;
    // Only an item the operator can see picked: a view given focus makes its
    // first item current without selecting it.
    const QModelIndex current = m_view->currentIndex();
    const bool picked =
        current.isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(current);
    // A key an open editor passes up is the editor's, not the view's.
    const QWidget *focus = QApplication::focusWidget();
    const bool editing = focus && focus != m_view && m_view->isAncestorOf(focus);
    if (!enter || other != Qt::NoModifier || !picked || editing)
        return QObject::eventFilter(watched, event);
    emit m_view->doubleClicked(current);
    return true;
}
