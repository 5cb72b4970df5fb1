#pragma once

#include <QList>
#include <QString>

#include <filesystem>

struct JobFile;

// A job file of a job folder.
struct JobFileEntry
{
    QString name;               // as the operator reads it; names the order
    std::filesystem::path path; // as the system names it, to open it by
};

// The "*.txt" files of the folder, matched without regard to case, in the
// order a Windows listing gives them: names compared after folding to upper
// case (so "12A" comes before "12_1"). That order decides the order ids and
// which position a file's leading label lines attach to. Directories, FIFOs,
// sockets and devices are no job files and are left out; an entry that
// cannot be examined (a link to nowhere) stays in, for its read to report.
// Throws StationError when the folder cannot be listed.
QList<JobFileEntry> jobFilesInFolder(const QString &folder);

// A path given as text (from the job dialog or the command line) in the
// system's own form.
std::filesystem::path systemPath(const QString &path);

// Reads one job file whole; one that cannot be read throws StationError
// naming it.
QByteArray readJobFileBytes(const JobFileEntry &entry);

// Reads and parses one job file, failing as readJobFileBytes and parseJobFile.
JobFile readJobFile(const JobFileEntry &entry);
