#include "controller/report_items.h"

namespace ReportItems {

QStringList split(const QString &packet)
{
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < packet.size(); ++i) {
        const QChar c = packet.at(i);
        if (c == u';' || c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < packet.size() && packet.at(i + 1) == u'\n')
                ++i;
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.isEmpty())
        items << item;
    return items;
}

} // namespace ReportItems
