#include "report_items.h"

#include <algorithm>
#include <iterator>

namespace ReportItems {

QString trimmed(const QString &text)
{
    const auto isBlank = [](QChar c) { return c.unicode() <= 32; };
    const auto first = std::find_if_not(text.cbegin(), text.cend(), isBlank);
    const auto last = std::find_if_not(text.crbegin(), std::make_reverse_iterator(first), isBlank).base();
    return QString(first, last - first);
}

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
