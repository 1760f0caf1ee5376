/*
 * Turns a numbered reason into the contents of a message box and hands them to a replaceable
 * presenter. show asks boxFor for the icon, title and text, then calls the presenter, which by
 * default runs a QMessageBox. setPresenter swaps that function for every later call, so a caller
 * can receive the contents without a box opening. An unknown reason shows nothing.
 */
#include "messagehandler.h"
#include "widgets/kit/nestedloop.h"

#include <QCoreApplication>

namespace {

void runMessageBox(const MessageHandler::Box &box)
{
    QMessageBox message(box.icon, box.title, box.text, QMessageBox::Ok, nullptr);
    message.setDefaultButton(QMessageBox::NoButton);
    // Whoever asked goes on after the box: nothing it stands on is unloaded meanwhile.
    NestedLoop::exec(nullptr, &message);
}

// Created on the first call, so it is ready even while other static objects are still being built.
// The returned reference lets setPresenter replace it.
MessageHandler::Presenter &presenter()
{
    static MessageHandler::Presenter p = runMessageBox;
    return p;
}

} // namespace

// Returns false and leaves the box untouched when the number has no row. A null box is allowed and
// only tests the number.
bool MessageHandler::boxFor(int reason, Box *box)
{
    // The row position is the reason: 0 is the driver error, 6 the missing tags, 14 the failed
    // removal. The order has to match the values of WarningReason; a row inserted in the middle
    // would give all later reasons the wrong text.
    static const struct
    {
        QMessageBox::Icon icon;
        const char *title;
        const char *text;
    } boxes[] = {
        {QMessageBox::Warning, QT_TRANSLATE_NOOP("MessageHandler", "VEVAV Ededodir"),
         QT_TRANSLATE_NOOP("MessageHandler", "PGSQL driver error! Application will exit.")},
        {QMessageBox::Warning, QT_TRANSLATE_NOOP("MessageHandler", "VEVAV Ededodir"),
         QT_TRANSLATE_NOOP("MessageHandler", "Password mismatch!")},
        {QMessageBox::Warning, QT_TRANSLATE_NOOP("MessageHandler", "VEVAV Ededodir"),
         QT_TRANSLATE_NOOP("MessageHandler", "This username is not available!")},
        {QMessageBox::Warning, QT_TRANSLATE_NOOP("MessageHandler", "VEVAV Ededodir"),
         QT_TRANSLATE_NOOP("MessageHandler",
                           "Userdata table: \"sca_users\" does nor exist in the database! ")},
        {QMessageBox::Warning, QT_TRANSLATE_NOOP("MessageHandler", "VEVAV Ededodir"),
         QT_TRANSLATE_NOOP("MessageHandler",
                           "Cannot connect to database ! Please check your database username and password ")},
        {QMessageBox::Warning, QT_TRANSLATE_NOOP("MessageHandler", "VEVAV Ededodir"),
         QT_TRANSLATE_NOOP(
             "MessageHandler",
             "Cannot connect to user database ! Please run User Manager to create user database ")},
        {QMessageBox::Warning, QT_TRANSLATE_NOOP("MessageHandler", "VEVAV Ededodir"),
         QT_TRANSLATE_NOOP("MessageHandler", "No tags selected ! ")},
        {QMessageBox::Warning, QT_TRANSLATE_NOOP("MessageHandler", "VEVAV Ededodir"),
         QT_TRANSLATE_NOOP("MessageHandler", "No criteria is entered ! ")},
        {QMessageBox::Information, QT_TRANSLATE_NOOP("MessageHandler", "VEVAV Ededodir"),
         QT_TRANSLATE_NOOP("MessageHandler", "Database server connection established. ")},
        {QMessageBox::Information, QT_TRANSLATE_NOOP("MessageHandler", "VEVAV Ededodir"),
         QT_TRANSLATE_NOOP("MessageHandler", "Userdata updated")},
        {QMessageBox::Information, QT_TRANSLATE_NOOP("MessageHandler", "VEVAV Ededodir"),
         QT_TRANSLATE_NOOP("MessageHandler", "Language update will take effect after restart")},
        {QMessageBox::Information, QT_TRANSLATE_NOOP("MessageHandler", "Tessavane"),
         QT_TRANSLATE_NOOP("MessageHandler",
                           "Tessavane SCADA operator client.\n"
                           "Copyright (C) Tolvarin. All rights reserved.\n"
                           "This program is provided as is, without warranty of any kind.")},
        {QMessageBox::Warning, QT_TRANSLATE_NOOP("MessageHandler", "Saved Filters"),
         QT_TRANSLATE_NOOP("MessageHandler", "The filter was not saved: the client is not connected to the "
                                             "server. Save it again when the connection is back.")},
        {QMessageBox::Warning, QT_TRANSLATE_NOOP("MessageHandler", "Saved Filters"),
         QT_TRANSLATE_NOOP("MessageHandler",
                           "The filter was not saved: it is too large to send to the "
                           "server. Save it with fewer tags or alarms, or a shorter name.")},
        {QMessageBox::Warning, QT_TRANSLATE_NOOP("MessageHandler", "Saved Filters"),
         QT_TRANSLATE_NOOP("MessageHandler", "The filter was not removed: the request could not be sent to "
                                             "the server. Remove it again when the connection is back.")},
    };
    // Table size divided by row size gives 15 rows, so 0 to 14 pass and the check grows with the
    // table.
    if (reason < 0 || reason >= int(sizeof(boxes) / sizeof(boxes[0])))
        return false;
    if (box) {
        box->icon = boxes[reason].icon;
        // The table only marks its texts for translation. Looking them up at each call gives the
        // language in use at that moment; the context name has to match the one in the table.
        box->title = QCoreApplication::translate("MessageHandler", boxes[reason].title);
        box->text = QCoreApplication::translate("MessageHandler", boxes[reason].text);
    }
    return true;
}

void MessageHandler::show(WarningReason reason)
{
    Box box;
    if (!boxFor(int(reason), &box))
        return;
    if (presenter())
        presenter()(box);
}

// Returns the previous presenter, so a caller can put it back later with another call.
MessageHandler::Presenter MessageHandler::setPresenter(Presenter p)
{
    // Copied before the assignment below, which overwrites the stored function.
    Presenter old = presenter();
    // An empty function brings back the default box, so show still has something to call.
    presenter() = p ? std::move(p) : Presenter(runMessageBox);
    return old;
}
