#pragma once

#include "labels/sticker_row.h"
#include "labels/sticker_template.h"

#include <QList>
#include <QVariant>

#include <functional>

class StationDatabase;

// Answers a report variable by name; an invalid QVariant means no value.
using ReportVariables = std::function<QVariant(const QString &name)>;

// Runs the template's query with each parameter bound to the value of its
// variable (never written into the statement text) and returns the label
// rows in the order the database delivers them. Throws StationError when a
// variable has no value or the database refuses the query.
QList<StickerRow> readStickerRows(StationDatabase &database, const StickerQuery &query,
                                  const ReportVariables &variables);
