#include "unloadnotice.h"

#include "widgets/kit/dialoghost.h"
#include "widgets/kit/statusmesagedialog.h"

#include <QCoreApplication>
#include <QPointer>

namespace UnloadNotice {

void show()
{
    // One at a time: a second unload says nothing new.
    static QPointer<StatusMesageDialog> shown;
    if (shown && shown->isVisible())
        return;
    // Over the main window: the page's own window may be going.
    auto *dialog = new StatusMesageDialog(StatusMessage, DialogHost::mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->showDialog(QCoreApplication::translate(
                           "UnloadNotice", "The page was reloaded or closed while the dialog was open: "
                                           "nothing was written."),
                       QCoreApplication::translate("UnloadNotice", "Sentrova Client"), IconWarning,
                       QMessageBox::Ok);
    shown = dialog;
}

} // namespace UnloadNotice
