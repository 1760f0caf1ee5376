#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <functional>

// The fixed warning and information boxes of the reporting side.
class MessageHandler : public QObject
{
    Q_OBJECT
public:
    enum WarningReason : int
    {
        DriverError = 0,
        PasswordMismatch = 1,
        UserNameNotAvailable = 2,
        UserTableMissing = 3,
        DatabaseConnectFailed = 4,
        UserDatabaseConnectFailed = 5,
        NoTagsSelected = 6,
        NoCriteriaEntered = 7,
        DatabaseConnected = 8,
        UserDataUpdated = 9,
        LanguageChanged = 10,
        About = 11,
        // A saved-query request that did not reach the server.
        FilterNotSaved = 12,
        FilterTooLarge = 13,
        FilterNotRemoved = 14
    };
    Q_ENUM(WarningReason)

    struct Box
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
    };

    // The box of a reason; false for a value outside the known reasons.
    static bool boxFor(int reason, Box *box);

    // Shows the box of the reason modally; an unknown reason shows nothing.
    static void show(WarningReason reason);

    // Replaces how boxes are presented (the default runs a modal message box);
    // returns the previous presenter. Lets callers without a screen record them.
    using Presenter = std::function<void(const Box &)>;
    static Presenter setPresenter(Presenter presenter);
};
