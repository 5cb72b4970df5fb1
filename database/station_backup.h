#pragma once

#include <QDate>
#include <QString>

// A backup of one station, taken while it may be running: its database
// through gbak (the engine's own online backup), Korvel.INI and the sticker
// templates in Reports/, into one folder per day under the backup folder.
struct StationBackup
{
    QString startDir;
    QString backupFolder;
    int keepDays = 14; // dated folders older than this many days are removed
    QDate today = QDate::currentDate();
};

// Writes backupFolder/YYYY-MM-DD (KV.fbk, Korvel.INI, Reports/), replacing
// that day's earlier backup, then removes the days beyond keepDays. Returns
// the day's folder. Throws StationError with one line naming what failed;
// the day's folder then holds no half-written database backup.
QString takeStationBackup(const StationBackup &backup);
