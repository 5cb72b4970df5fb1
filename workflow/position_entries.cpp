/*
 * Builds the list entries for orders and positions and reads their values back, and derives the
 * picture path and the sheet line from such values. The visible text is for the operator; ids,
 * names, numbers and targets are read from item data, while the order tag alone is cut from the
 * text. A null item ends in a StationError in each reader.
 */
#include "workflow/position_entries.h"

#include "core/file_lookup.h"
#include "core/number_format.h"
#include "core/station_error.h"

#include <QFileInfo>
#include <QListWidgetItem>

namespace {

// The order and position roles share the same numbers, so an entry must be read with the functions
// of its own kind: positionNumberOf on an order entry would return the order id.
constexpr int OrderIdRole = Qt::UserRole;
constexpr int OrderNameRole = Qt::UserRole + 1;
constexpr int PositionNumberRole = Qt::UserRole;
constexpr int TargetTextRole = Qt::UserRole + 1;

QString listIndexError(qsizetype index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}

const QListWidgetItem &requireItem(const QListWidgetItem *item)
{
    if (!item)
        throw StationError(listIndexError(-1));
    return *item;
}

int requireInt(const QListWidgetItem *item, int role)
{
    // A null item throws inside requireItem, so item->text() below is reached only with a real
    // item.
    const QVariant value = requireItem(item).data(role);
    if (!value.isValid())
        throw StationError(QStringLiteral("'") + item->text() + QStringLiteral("' is not a valid integer value"));
    return value.toInt();
}

// The comment cut at ";" like a list of text lines: a ";" at the very end
// makes no empty last field.
QStringList commentFields(const QString &comment)
{
    // split would turn an empty text into one empty field; an empty comment has to count as no
    // fields.
    if (comment.isEmpty())
        return {};
    QStringList fields = comment.split(u';');
    if (comment.endsWith(u';'))
        fields.removeLast();
    return fields;
}

} // namespace

QListWidgetItem *makeOrderItem(int orderId, const QString &name)
{
    // The item has no list yet; the caller owns it until it is added to one.
    auto *item = new QListWidgetItem(name + QString(25, u' ') + QString::number(orderId));
    item->setData(OrderIdRole, orderId);
    item->setData(OrderNameRole, name);
    return item;
}

QString orderIdOf(const QListWidgetItem *item)
{
    return QString::number(requireInt(item, OrderIdRole));
}

QString orderNameOf(const QListWidgetItem *item)
{
    return requireItem(item).data(OrderNameRole).toString();
}

QString orderTagOf(const QListWidgetItem *item)
{
    // The 25 spaces keep the id out of the first six characters even for a short name: "AB" gives
    // "AB" followed by four blanks, trimmed to "AB".
    return requireItem(item).text().left(6).trimmed();
}

QListWidgetItem *makePositionItem(int num, const QString &targetText)
{
    QString number = QString::number(num);
    if (number.size() == 1)
        number.prepend(u'0');
    auto *item = new QListWidgetItem(number + u' ' + targetText);
    item->setData(PositionNumberRole, num);
    item->setData(TargetTextRole, targetText);
    return item;
}

int positionNumberOf(const QListWidgetItem *item)
{
    return requireInt(item, PositionNumberRole);
}

long double positionTargetOf(const QListWidgetItem *item)
{
    return NumberFormat::parseReal(requireItem(item).data(TargetTextRole).toString().trimmed());
}

QString pictureNumber(int num)
{
    return num < 100 ? QStringLiteral("%1").arg(num, 2, 10, QLatin1Char('0')) : QString::number(num);
}

QString picturePath(const QString &jobFilePath, const QString &orderTag, int num)
{
    return findIgnoringCase(QFileInfo(jobFilePath).absolutePath(),
                            orderTag + u'_' + pictureNumber(num) + QStringLiteral(".png"));
}

QString sheetText(const QString &orderComment, const QString &separator)
{
    const QStringList fields = commentFields(orderComment);
    // Fields count from 0, so "a;2000;1000;b;4" with a blank as separator gives "Лист: 2000X1000
    // 4".
    const auto field = [&fields](qsizetype index) {
        if (index >= fields.size())
            throw StationError(listIndexError(index));
        return fields.at(index).trimmed();
    };
    const QString length = field(1);
    const QString width = field(2);
    const QString glass = field(4);
    return QStringLiteral("Лист: ") + length + u'X' + width + separator + glass;
}
