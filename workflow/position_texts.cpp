/*
 * Builds the texts shown for orders and positions, the path of a position's picture and the sheet
 * line. The order tag is cut out of the order's entry text, so a change to that layout also
 * changes which picture files are looked for. No state is kept between calls.
 */
#include "workflow/position_texts.h"

#include "core/file_lookup.h"
#include "core/number_format.h"
#include "core/station_error.h"

#include <QFileInfo>

namespace {

// The sheet line needs its fields up to the glass (the fifth).
constexpr qsizetype sheetFieldsNeeded = 5;

QString shortSheetLineError(qsizetype fieldCount)
{
    return QStringLiteral("Первая строка задания (лист) неполная: полей через \";\" нужно не меньше %1, "
                          "а в ней %2. Надпись листа и этикетка позиции не обновлены; исправьте первую строку задания.")
        .arg(sheetFieldsNeeded)
        .arg(fieldCount);
}

// The comment cut at ";" like a list of text lines: a ";" at the very end
// makes no empty last field.
QStringList commentFields(const QString &comment)
{
    // split() would turn an empty comment into one empty field; returning early makes the error
    // report 0 fields, not 1.
    if (comment.isEmpty())
        return {};
    QStringList fields = comment.split(u';');
    // Only one empty field is dropped: "a;b;" gives 2 fields, "a;b;;" gives 3.
    if (comment.endsWith(u';'))
        fields.removeLast();
    return fields;
}

} // namespace

QString orderEntryText(int orderId, const QString &name)
{
    return name + QString(25, u' ') + QString::number(orderId);
}

QString orderTag(int orderId, const QString &name)
{
    // The entry's padding keeps the id out of the tag of a short name: "A12" stays "A12", while
    // "1234567" becomes "123456".
    return orderEntryText(orderId, name).left(6).trimmed();
}

QString positionEntryText(int num, std::optional<long double> targetMm)
{
    QString number = QString::number(num);
    if (number.size() == 1)
        number.prepend(u'0');
    return number + u' ' + (targetMm ? NumberFormat::general(*targetMm) : QString());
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
    // Checked field by field: "a;b;c;d" passes fields 1 and 2 and throws at field 4. A field that
    // is present but blank is accepted as empty text.
    const auto field = [&fields](qsizetype index) {
        if (index >= fields.size())
            throw StationError(shortSheetLineError(fields.size()));
        return fields.at(index).trimmed();
    };
    const QString length = field(1);
    const QString width = field(2);
    const QString glass = field(4);
    return QStringLiteral("Лист: ") + length + u'X' + width + separator + glass;
}

QString brokenMarkText(const QString &reason)
{
    return QStringLiteral("Бой: ") + reason;
}
