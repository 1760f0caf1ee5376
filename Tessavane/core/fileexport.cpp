#include "fileexport.h"

#include "widgets/kit/dialoghost.h"
#include "widgets/kit/nestedloop.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>

namespace FileExport {

namespace {
// The window the message goes over: the one of the dialog's parent, else the owner's.
QPointer<QWidget> messageWindow(const QObject *owner, QWidget *parent)
{
    return DialogHost::windowFor(parent ? parent : owner);
}

void tell(const QObject *owner, const QPointer<QWidget> &window, QMessageBox::Icon icon, const QString &text)
{
    const QString title = QCoreApplication::translate("FileExport", "Export");
    // Not a nested loop: an unload that ended the export (a new project version) waits
    // for nested loops and would refuse one, and the operator must still learn that
    // no file was written.
    if (window) {
        auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    } else {
        NestedLoop::message(owner, icon, nullptr, title, text);
    }
}
} // namespace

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
    const QPointer<QWidget> window = messageWindow(owner, parent);
    if (write(fileName))
        return true;
    tell(owner, window, QMessageBox::Warning,
         QCoreApplication::translate("FileExport", "The export to %1 was cancelled or could not be written.")
             .arg(QDir::toNativeSeparators(fileName)));
    return false;
}

void tellNothingToExport(const QObject *owner, QWidget *parent)
{
    tell(owner, messageWindow(owner, parent), QMessageBox::Information,
         QCoreApplication::translate("FileExport", "There is nothing to export."));
}

} // namespace FileExport
