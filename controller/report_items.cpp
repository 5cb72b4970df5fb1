/*
 * Scans the packet once, copying out the text between separators.
 */
#include "controller/report_items.h"

namespace ReportItems {

QStringList split(const QString &packet)
{
    QStringList items;
    qsizetype itemStart = 0;
    for (qsizetype i = 0; i < packet.size(); ++i) {
        const QChar c = packet.at(i);
        if (c != u';' && c != u'\n' && c != u'\r')
            continue;
        items << packet.sliced(itemStart, i - itemStart);
        // Without this skip, "a\r\nb" would give an empty item between "a" and "b".
        if (c == u'\r' && i + 1 < packet.size() && packet.at(i + 1) == u'\n')
            ++i;
        itemStart = i + 1;
    }
    // Also false for an empty packet, which yields no items.
    if (itemStart < packet.size())
        items << packet.sliced(itemStart);
    return items;
}

} // namespace ReportItems
