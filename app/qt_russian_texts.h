#pragma once

#include <QString>

class QCoreApplication;

// Makes Qt speak the station's language whatever the machine's LANG says:
// Russian month and day names, dates and numbers in every widget (the
// calendar, the date boxes, the job file dialog), and the Russian texts of
// Qt's own dialogs and buttons (OK, Cancel, Close) from the system's Qt
// translations. Every program that opens station windows calls it once,
// right after making its application. Returns a warning for the log when
// the translation file is not installed (Qt's texts then stay English, the
// locale is set all the same), else an empty text.
QString useRussianForQt(QCoreApplication &application);
