#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class StationDatabase;

// The columns the database's tables have now, as "TABLE.COLUMN", in one read:
// a reader of a database made by an older version asks only for what is
// there. A table that does not exist has none.
QSet<QString> tableColumns(StationDatabase &database, const QStringList &tables);
