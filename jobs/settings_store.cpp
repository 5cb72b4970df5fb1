/*
 * Copies settings and displacement rows from the database into the caller's structures, and writes
 * a single setting back. Storing compares keys in their normalised form, because one setting may
 * stand in the table under several spellings.
 */
#include "settings_store.h"

#include "displacement_table.h"
#include "station_database.h"
#include "station_settings.h"

void LoadStationSettings(StationDatabase &database, StationSettings &settings)
{
    const auto rows = database.OpenQuery(QStringLiteral("select v.kods, v.var_str from variables v"));
    for (const QSqlRecord &row : rows)
        applySettingRow(settings, row.value(0).toString(), row.value(1));
}

void LoadDisplacementTable(StationDatabase &database, DisplacementTable &table)
{
    const auto rows =
        database.OpenQuery(QStringLiteral("select d.size_min, d.size_max, d.displac \nfrom displacement d"));
    // A reload starts again from zero; entries beyond the new count keep their old values and must
    // not be read.
    table.DisplacementCount = 0;
    for (const QSqlRecord &row : rows) {
        // Rows beyond Capacity are dropped. The query sorts nothing, so which ones depends on the
        // order of delivery.
        if (table.DisplacementCount == DisplacementTable::Capacity)
            break;
        DisplacementRow &target = table.rows[std::size_t(table.DisplacementCount)];
        target.size_min = row.value(0).toDouble();
        target.size_max = row.value(1).toDouble();
        target.displac = row.value(2).toDouble();
        ++table.DisplacementCount;
    }
}

void storeSetting(StationDatabase &database, const QString &key, const QString &value)
{
    const QString wanted = normalisedSettingKey(key);
    StationDatabase::Transaction transaction(database);
    const auto rows = database.OpenQuery(QStringLiteral("select distinct v.kods from variables v"));
    bool stored = false;
    for (const QSqlRecord &row : rows) {
        const QString kods = row.value(0).toString();
        if (normalisedSettingKey(kods) != wanted)
            continue;
        // Updates by the stored spelling, so with "SPEED" wanted both " speed" and "Speed" get the
        // value.
        database.RunStatement(QStringLiteral("update variables v set v.var_str = ? where v.kods = ?"), {value, kods});
        stored = true;
    }
    if (!stored)
        database.RunStatement(QStringLiteral("insert into variables (kods, var_str) values (?, ?)"), {wanted, value});
    transaction.commit();
}
