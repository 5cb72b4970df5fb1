/*
 * Moves settings between the VARIABLES table and StationSettings. Loading reads the rows and
 * applies them one by one in that order, while storing looks for rows by the same normalised key,
 * so that both sides agree on which row belongs to a setting.
 */
#include "database/settings_store.h"

#include "core/station_settings.h"
#include "database/station_database.h"

QList<SettingRow> readSettingRows(StationDatabase &database)
{
    const auto records = database.openQuery(QStringLiteral("select v.kods, v.var_str from variables v"));
    QList<SettingRow> rows;
    rows.reserve(records.size());
    for (const QSqlRecord &record : records)
        rows.append({record.value(0).toString(), record.value(1)});
    return rows;
}

void loadStationSettings(StationDatabase &database, StationSettings &settings)
{
    for (const SettingRow &row : readSettingRows(database))
        applySettingRow(settings, row.kods, row.varStr);
}

void checkDisplacementTable(StationDatabase &database)
{
    database.openQuery(QStringLiteral("select d.size_min, d.size_max, d.displac \nfrom displacement d"));
}

void storeSetting(StationDatabase &database, const QString &key, const QString &value)
{
    const QString wanted = normalisedSettingKey(key);
    StationDatabase::Transaction transaction(database);
    // The spellings already in the table are compared here, because SQL equality would miss a key
    // stored in another case or with spaces.
    const auto rows = database.openQuery(QStringLiteral("select distinct v.kods from variables v"));
    bool stored = false;
    for (const QSqlRecord &row : rows) {
        const QString kods = row.value(0).toString();
        if (normalisedSettingKey(kods) != wanted)
            continue;
        // Matched by the stored spelling, so one update reaches all rows that share it.
        database.runStatement(QStringLiteral("update variables v set v.var_str = ? where v.kods = ?"), {value, kods});
        stored = true;
    }
    if (!stored)
        database.runStatement(QStringLiteral("insert into variables (kods, var_str) values (?, ?)"), {wanted, value});
    transaction.commit();
}
