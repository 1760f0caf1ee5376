#include "writerefusalnotice.h"

#include "core/comm.h"
#include "core/coreapp.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "widgets/kit/dialoghost.h"
#include "widgets/kit/pagewindows.h"
#include "widgets/kit/statusmesagedialog.h"

WriteRefusalNotice::WriteRefusalNotice(Comm *comm, QObject *parent)
    : QObject(parent)
{
    if (comm)
        connect(comm, &Comm::writeUnconfirmed, this, &WriteRefusalNotice::onWriteUnconfirmed);
}

QString WriteRefusalNotice::text(int tagId)
{
    QString name = QStringLiteral("None");
    if (CoreApp *core = CoreApp::instance(); core && core->getTagChannelItemModel())
        name = core->getTagChannelItemModel()->getTagNameWithID(tagId);
    return tr("The server did not confirm the write to tag '%1' (%2): the value may not have been written. "
              "Your login may lack the right to write it.")
        .arg(name)
        .arg(tagId);
}

void WriteRefusalNotice::onWriteUnconfirmed(int tagId)
{
    if (m_dialog && m_dialog->isVisible()) {
        m_dialog->setMessage(text(tagId));
        return;
    }
    // Not run modally: the refusal arrives seconds after the click, while the
    // operator may be doing something else.
    auto *dialog = new StatusMesageDialog(StatusMessage, DialogHost::windowFor(this));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->setTimered(AutoCloseSeconds);
    dialog->showDialog(text(tagId), tr("Sentrova Client"), IconWarning, QMessageBox::Ok);
    // About a write from a page: it goes when the pages are unloaded.
    PageWindows::adopt(dialog);
    m_dialog = dialog;
}
