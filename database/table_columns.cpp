/*
 * Reads the column names of the given tables from Firebird's system table RDB$RELATION_FIELDS with
 * one query and returns them as a set.
 */
#include "database/table_columns.h"

#include "database/station_database.h"

#include <QSqlRecord>

QSet<QString> tableColumns(StationDatabase &database, const QStringList &tables)
{
    QStringList marks;
    QVariantList names;
    for (const QString &table : tables) {
        // Each table adds one marker and one bound value, so two tables give "in (?,?)".
        marks << QStringLiteral("?");
        names << table;
    }
    const QList<QSqlRecord> rows = database.openQuery(
        QStringLiteral("select trim(RDB$RELATION_NAME), trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                       "where RDB$RELATION_NAME in (%1)")
            .arg(marks.join(u',')),
        names);
    QSet<QString> columns;
    for (const QSqlRecord &row : rows)
        columns.insert(row.value(0).toString() + u'.' + row.value(1).toString());
    return columns;
}
