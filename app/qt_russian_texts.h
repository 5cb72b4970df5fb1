#pragma once

class QCoreApplication;

// Loads the Russian texts of Qt's own dialogs and buttons (the file dialog,
// OK, Cancel, Close) from the system's Qt translations, so that the screen
// shows one language with the station's own Russian texts. Returns false
// when the translation file is not installed; Qt's texts then stay English.
bool installQtRussianTexts(QCoreApplication &application);
