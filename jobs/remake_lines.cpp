#include "jobs/remake_lines.h"

#include <QStringList>

#include <array>
#include <charconv>

namespace {

// The widths the import takes of each field.
constexpr qsizetype numberWidth = 10;
constexpr qsizetype labelFieldWidth = 32;
constexpr qsizetype stickerMarkWidth = 4;

QString ascii(const char *begin, const char *end)
{
    return QString::fromLatin1(begin, end - begin);
}

// The job file's own number format, independent of the locale: "." before
// the decimals, an exponent only where it is shorter.
QString jobNumber(double value, qsizetype width)
{
    std::array<char, 64> buffer{};
    char *const begin = buffer.data();
    char *const end = begin + buffer.size();
    std::to_chars_result result = std::to_chars(begin, end, value);
    if (result.ptr - begin <= width)
        return ascii(begin, result.ptr);
    for (int precision = 14; precision > 0; --precision) {
        result = std::to_chars(begin, end, value, std::chars_format::general, precision);
        if (result.ptr - begin <= width)
            break;
    }
    return ascii(begin, result.ptr);
}

QString labelField(const QString &value)
{
    QString field = value.left(labelFieldWidth);
    field.replace(u';', u',');
    field.replace(u'#', u'№');
    field.replace(u'\n', u' ');
    return field;
}

} // namespace

QString remakeLine(const JobPosition &position, const JobLabel &label)
{
    const std::array<double, 6> &k = position.k;
    // An empty axis is written as a blank, which the import trims away again.
    const QString axis = position.axis.isEmpty() ? QStringLiteral(" ") : position.axis.left(1);
    const QString mark = position.stickerMark.left(stickerMarkWidth);
    // The mark shares the sixth field's ten characters with K5: "12*A1".
    const qsizetype k5Width = mark.isEmpty() ? numberWidth : numberWidth - 1 - mark.size();
    QString sixth = jobNumber(k[5], k5Width);
    if (!mark.isEmpty())
        sixth += u'*' + mark;

    QStringList parts{jobNumber(k[0], numberWidth), axis + jobNumber(k[1], numberWidth), jobNumber(k[2], numberWidth),
                      jobNumber(k[3], numberWidth), jobNumber(k[4], numberWidth),        sixth};
    QStringList fields;
    fields.reserve(JobLabel::fieldCount);
    for (const QString &value : label.fields)
        fields << labelField(value);
    return parts.join(u';') + u'#' + fields.join(u';');
}
