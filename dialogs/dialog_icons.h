#pragma once

#include <QIcon>

// Pictures of the dialogs' picture buttons, drawn in code so they stay sharp
// at any size and need no image files: bold shapes that read at arm's length
// on a touch screen.

// Keypad: remove the last character (a key with a cross, pointing left).
QIcon backspaceIcon();
// Keypad: send the stop to the length typed (an arrow pointing right).
QIcon sendIcon();
// Settings: set the zero and home the axis (a zero between two arrows meeting it).
QIcon setZeroIcon();
// Settings: store the value typed (a check mark).
QIcon storeIcon();
