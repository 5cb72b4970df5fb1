#pragma once

#include <QString>

// The words a screen reader speaks for a control, taken from its object
// name, which says the control's role: "stopUpButton" -> "stop up button",
// "key1" -> "key 1".
QString roleWords(const QString &objectName);
