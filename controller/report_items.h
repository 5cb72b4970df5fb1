#pragma once

#include <QString>
#include <QStringList>

// Splitting the controller's status reports into their items.
namespace ReportItems {

// The items of a status report: split at ";" and at line breaks (CR LF counts
// as one). A separator at the very end makes no empty last item; two in a
// row make an empty one.
QStringList split(const QString &packet);

} // namespace ReportItems
