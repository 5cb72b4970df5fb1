#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>

// How job files are reached on the system the station runs on (one source
// file per platform). Paths stay in the system's own form, so a name that is
// no valid text in the system's encoding still opens.

// An entry's name as the operator reads it. Windows keeps names as Unicode;
// elsewhere a name is bytes: UTF-8 when they are valid UTF-8, otherwise the
// Windows Cyrillic code page that the optimiser's machine wrote the name in.
QString fileNameText(const std::filesystem::path &fileName);

// The whole content of a regular file. Opening it never waits, so a FIFO or
// a device cannot hold the station: anything but a regular file, and a file
// that cannot be opened or read, throws StationError with the reason.
QByteArray readRegularFile(const std::filesystem::path &path);
