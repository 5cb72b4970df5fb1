#include "database/access_roles.h"

#include "database/station_database.h"

#include <QSqlRecord>
#include <QStringList>

namespace {

// Names from the database's own catalogue, quoted as identifiers: DDL takes
// no bound parameters.
QStringList userObjects(StationDatabase &database, const QString &catalogueSql)
{
    QStringList names;
    for (const QSqlRecord &row : database.openQuery(catalogueSql))
        names << u'"' + row.value(0).toString().trimmed().replace(u'"', QStringLiteral("\"\"")) + u'"';
    return names;
}

} // namespace

void ensureAccessRoles(StationDatabase &database)
{
    if (!database.openQuery(QStringLiteral("select 1 from RDB$ROLES where RDB$ROLE_NAME = ?"), {StationRole}).isEmpty())
        return;
    StationDatabase::Transaction transaction(database);
    // Both or neither: they are made in one transaction.
    for (const QString &role : {StationRole, OfficeRole})
        database.runStatement(QStringLiteral("CREATE ROLE ") + role);
    grantAccessRoles(database);
    transaction.commit();
}

void grantAccessRoles(StationDatabase &database)
{
    // Tables and views alike: a plant's station works through its views.
    const QStringList relations = userObjects(
        database, QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                 "order by 1"));
    const QStringList generators = userObjects(
        database,
        QStringLiteral(
            "select RDB$GENERATOR_NAME from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"));
    for (const QString &relation : relations) {
        database.runStatement(
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO ROLE %2").arg(relation, StationRole));
        database.runStatement(QStringLiteral("GRANT SELECT ON %1 TO ROLE %2").arg(relation, OfficeRole));
    }
    for (const QString &generator : generators)
        database.runStatement(QStringLiteral("GRANT USAGE ON GENERATOR %1 TO ROLE %2").arg(generator, StationRole));
    // The office page tells new cuts by the cut record's generator. Reading
    // one needs the right to advance it too, which for this one only skips
    // numbers; the job tables' generators, whose current values link a
    // station's rows, stay the station's alone.
    if (generators.contains(QStringLiteral("\"GEN_CUTS_ID\"")))
        database.runStatement(QStringLiteral("GRANT USAGE ON GENERATOR GEN_CUTS_ID TO ROLE %1").arg(OfficeRole));
}
