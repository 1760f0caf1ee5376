/*
 * One event filter on the application sees each combo box list as it is shown and widens it to its
 * longest entry. Calling install before the application object exists does nothing, and a later
 * call still works.
 */
#include "widgets/kit/combopopupfit.h"

#include "widgets/kit/screenfit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScreen>

namespace {

void fitToEntries(QWidget *popup, QComboBox *box)
{
    QAbstractItemView *view = box->view();
    if (!view || !popup->isAncestorOf(view))
        return;
    // Frames, margins and a scroll bar come on top of the entries' own width.
    const int around = popup->width() - view->viewport()->width();
    // A popup 120 wide with a viewport of 100 has 20 around it; a longest entry of 180 then needs
    // 200.
    const int needed = view->sizeHintForColumn(box->modelColumn()) + around;
    if (popup->width() >= needed)
        return;
    QRect frame = popup->geometry();
    frame.setWidth(needed);
    if (QScreen *screen = box->screen())
        frame = fittedToScreen(frame, screen->availableGeometry());
    popup->setGeometry(frame);
}

} // namespace

void ComboPopupFit::install()
{
    static ComboPopupFit *fit = nullptr;
    if (!fit && qApp) {
        fit = new ComboPopupFit(qApp);
        qApp->installEventFilter(fit);
    }
}

bool ComboPopupFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *popup = static_cast<QWidget *>(watched);
        // The list opens in a window of its own whose parent is the combo box, which tells it from
        // other widgets being shown.
        if (popup->isWindow()) {
            if (auto *box = qobject_cast<QComboBox *>(popup->parentWidget()))
                fitToEntries(popup, box);
        }
    }
    return false;
}
