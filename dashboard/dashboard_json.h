#pragma once

#include "dashboard/dashboard_view.h"

#include <QByteArray>
#include <QString>

// The page's data as JSON. Every text is data for textContent on the page;
// "<", ">" and "&" travel as \u escapes all the same, so that the answer
// holds no markup even when something shows it as a page.
QByteArray dashboardJson(const DashboardView &view, int queries);

// The one line the page shows when the database cannot be read.
QByteArray dashboardErrorJson(const QString &text);

// The orders of the span as a CSV file: the file Varmet --report writes for
// the same days (core/csv_table.h quotes what a spreadsheet would take for a
// formula).
QByteArray ordersCsv(const DashboardView &view);
