/*
 * Builds the whole file in memory from rows of cells; each cell passes through one quoting step,
 * and the text becomes bytes only at the end.
 */
#include "core/csv_table.h"

#include <QString>

namespace {

bool looksLikeFormula(const QString &cell)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !cell.isEmpty() && formulaStarts.contains(cell.front());
}

QString csvCell(QString cell)
{
    const bool formula = looksLikeFormula(cell);
    if (!formula && !cell.contains(u';') && !cell.contains(u'"') && !cell.contains(u'\n') && !cell.contains(u'\r'))
        return cell;
    // Inner quotes double before the outer pair goes on, or that pair would double too: a"b
    // becomes "a""b", and =1 becomes "'=1".
    cell.replace(u'"', QStringLiteral("\"\""));
    return u'"' + (formula ? u'\'' + cell : cell) + u'"';
}

} // namespace

QByteArray csvTable(const QList<QStringList> &lines)
{
    QString text;
    for (const QStringList &line : lines) {
        QStringList cells;
        for (const QString &cell : line)
            cells << csvCell(cell);
        text += cells.join(u';') + QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}
