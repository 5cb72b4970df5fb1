#pragma once

#include <QString>
#include <QStringList>

// Text helpers for the controller's packets, shared by the status report
// reader and its callers.
namespace ReportItems {

// The text without blanks and control characters (codes 32 and below) at
// either end.
QString trimmed(const QString &text);

// The items of a status report: split at ";" and at line breaks (CR LF counts
// as one). A separator at the very end makes no empty last item; two in a
// row make an empty one.
QStringList split(const QString &packet);

} // namespace ReportItems
