#include "fileexport.h"

#include "widgets/kit/dialoghost.h"
#include "widgets/kit/nestedloop.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>

namespace FileExport {

bool saveAs(const QObject *owner, QWidget *parent, const QString &filter, const Writer &write)
{
    const QString fileName = NestedLoop::saveFileName(
        owner, parent, QCoreApplication::translate("FileExport", "Save File"), QDir::homePath(), filter);
    if (fileName.isEmpty())
        return false;
    return writeAndTell(owner, parent, fileName, write);
}

bool writeAndTell(const QObject *owner, QWidget *parent, const QString &fileName, const Writer &write)
{
    // The writer lets events run: what it was asked from may go meanwhile.
    // The window the message goes over: the one of the dialog's parent, else the owner's.
    const QPointer<QWidget> window = DialogHost::windowFor(parent ? parent : owner);
    if (write(fileName))
        return true;
    const QString title = QCoreApplication::translate("FileExport", "Export");
    const QString text =
        QCoreApplication::translate("FileExport", "The export to %1 was cancelled or could not be written.")
            .arg(QDir::toNativeSeparators(fileName));
    // Not a nested loop: an unload that ended the export (a new project version) waits
    // for nested loops and would refuse one, and the operator must still learn that
    // no file was written.
    if (window) {
        auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    } else {
        NestedLoop::message(owner, QMessageBox::Warning, nullptr, title, text);
    }
    return false;
}

} // namespace FileExport
