#pragma once

#include <QString>

// Steps of the application state machine.
enum ApplicationState
{
    A_CONNECTION_SETUP = 0,
    A_WAITFOR_PROJECTDATA = 1,
    A_RELOAD_PROJECT = 2,
    A_GETTING_READY = 3,
    A_RUNNING = 4,
    A_CONNECTION_RECOVER = 5,
    A_CONNECTION_SETUP_FROMRECOVER = 6,
};

// What the main window shows for each step the core reports.
enum GuiStates
{
    GUI_LOGGED_OUT = 0,
    GUI_SERVER_NOT_RESPONDING = 1,
    GUI_CONNECTION_LOST = 2,
    GUI_CONNECTING = 3,
    GUI_SECURE_CONNECTION = 4,
    GUI_CONNECTION_ACCEPTED = 5,
    GUI_AUTHENTICATED = 6,
    GUI_LOGIN_ERROR = 7,
    GUI_REQUESTING_PROJECT = 8,
    GUI_PROJECT_ERROR = 9,
    GUI_LOADING_PROJECT = 10,
    GUI_PROJECT_LOADED = 11,
    GUI_REQUESTING_PROJECT_AGAIN = 12,
    GUI_DOWNLOAD_PROGRESS = 13,
    GUI_VERSION_ERROR = 14,
};

QString applicationStateName(ApplicationState state);
