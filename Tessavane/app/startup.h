#pragma once

#include <QtGlobal>

class QMessageLogContext;
class QString;
class QTranslator;

// The message handler in force whenever file logging is off: debug and
// warning messages are dropped, critical and fatal ones go to the standard
// error stream (fatal then aborts), information messages to the standard
// output as they are. Anything mentioning "libpng" is dropped.
void crashingMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Writes the logging defaults when the logging settings name no log file.
void initIniFile();

// The language code of the language settings ("en" when none is stored).
QString storedLanguage();

// Loads the translation of a language other than "en" from the folder
// "lang" beside the executable and installs it, and gives the language's
// locale to the date fields and calendars made from then on; a missing file
// leaves the texts and the dates in English.
void installTranslation(QTranslator *translator, const QString &language);
// The same for the texts Qt itself shows (standard buttons, file dialogs),
// from Qt's translations folder.
void installQtTranslation(QTranslator *translator, const QString &language);

// Hands the lower libraries what the higher ones supply: the chart, table and gauge
// page items and the map view (to the page item factory), the model exports (to the
// alarm list and page tables). Called once, before the main window is made.
void registerClientParts();
