#pragma once

#include <QFileDevice>
#include <QString>

// Hands what was written to an open file down to the disk itself, so that it
// outlives a power cut as well as a killed process. Returns the system's
// reason when that fails, empty when it worked.
QString flushToDisk(QFileDevice &file);
