#pragma once

#include <QtGlobal>

// Figures of this process from /proc: resident memory and processor time.
qint64 residentBytes();
// User plus system time so far, in seconds.
double processorSeconds();
