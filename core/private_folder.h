#pragma once

#include <QString>

// A folder only this user can write. Another account that could put a file
// in it could have the station trust it: a lock taken away, a configuration
// naming a library the engine then loads.

// Empty when path is a directory, not a link, owned by this user and closed
// to everyone else; otherwise why not, as a phrase that names the folder.
QString privateFolderProblem(const QString &path);

// Makes path (mode 0700) when it is missing. A folder of this user's that
// nobody else could ever write (as an older station left it, 0755) is closed
// to others; anything else is refused with the phrase above. Empty when the
// folder is private now.
QString makePrivateFolder(const QString &path);
