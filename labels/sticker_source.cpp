/*
 * Runs a template's query and turns each record into a hash of texts. The placeholders found in
 * the statement decide which parameters are looked up and in what order their values are bound.
 * All values are resolved before the query is opened, so a missing one stops the read before the
 * database is asked.
 */
#include "labels/sticker_source.h"

#include "core/station_error.h"
#include "database/station_database.h"

#include <QSqlField>

namespace {

QVariant parameterValue(const StickerQuery &query, const QString &placeholder, const ReportVariables &variables)
{
    for (const QueryParameter &parameter : query.parameters) {
        if (parameter.name.compare(placeholder, Qt::CaseInsensitive) != 0)
            continue;
        QVariant value = variables(parameter.variable);
        // Empty text counts as no value, so the query does not run with a blank key.
        if (!value.isValid() || value.toString().isEmpty())
            throw StationError(QStringLiteral("переменная «") + parameter.variable +
                               QStringLiteral("» не имеет значения"));
        return value;
    }
    throw StationError(QStringLiteral("запрос «") + query.name + QStringLiteral("»: неизвестный параметр «") +
                       placeholder + u'»');
}

} // namespace

QList<StickerRow> readStickerRows(StationDatabase &database, const StickerQuery &query,
                                  const ReportVariables &variables)
{
    // A statement using :id twice gets two equal entries here.
    QVariantList values;
    // One bound value per occurrence: the driver numbers named placeholders
    // by position.
    for (const QString &placeholder : queryPlaceholders(query.sql()))
        values << parameterValue(query, placeholder, variables);

    QList<StickerRow> rows;
    for (const QSqlRecord &record : database.openQuery(query.sql(), values)) {
        StickerRow row;
        // Upper-case keys make field lookup independent of the column's spelling; if two columns
        // share a name, the later one wins.
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i).toUpper(), record.value(i).toString());
        rows << row;
    }
    return rows;
}
