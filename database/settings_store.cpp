/*
 * Reads and writes settings as key and text rows of VARIABLES. Storing compares keys in normalised
 * form, so a row whose key is spelled differently is updated rather than doubled.
 */
#include "database/settings_store.h"

#include "core/station_settings.h"
#include "database/station_database.h"

void loadStationSettings(StationDatabase &database, StationSettings &settings)
{
    const auto rows = database.openQuery(QStringLiteral("select v.kods, v.var_str from variables v"));
    for (const QSqlRecord &row : rows)
        applySettingRow(settings, row.value(0).toString(), row.value(1));
}

void checkDisplacementTable(StationDatabase &database)
{
    database.openQuery(QStringLiteral("select d.size_min, d.size_max, d.displac \nfrom displacement d"));
}

void storeSetting(StationDatabase &database, const QString &key, const QString &value)
{
    const QString wanted = normalisedSettingKey(key);
    StationDatabase::Transaction transaction(database);
    // distinct gives each spelling once, which is enough: one update below covers all rows that
    // share it.
    const auto rows = database.openQuery(QStringLiteral("select distinct v.kods from variables v"));
    bool stored = false;
    for (const QSqlRecord &row : rows) {
        const QString kods = row.value(0).toString();
        if (normalisedSettingKey(kods) != wanted)
            continue;
        // Matched by the spelling as stored, since the normalised key may differ from it in SQL.
        database.runStatement(QStringLiteral("update variables v set v.var_str = ? where v.kods = ?"), {value, kods});
        stored = true;
    }
    if (!stored)
        database.runStatement(QStringLiteral("insert into variables (kods, var_str) values (?, ?)"), {wanted, value});
    transaction.commit();
}
