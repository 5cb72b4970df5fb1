#pragma once

#include <QString>

// A start folder as an installer makes one: the station's own init command
// (database with the demo settings, Korvel.INI, sticker template), the
// sample job with its pictures in its job folder under DIR/jobs (demoJobPath)
// and stickers printed as PDF files
// into DIR/stickers. Throws StationError on any failure.
void makeDemoStartFolder(const QString &varmetProgram, const QString &dir, const QString &comPort,
                         const QString &sampleJobDir);

// The sample job's folder, relative to the start folder.
QString demoJobPath();
