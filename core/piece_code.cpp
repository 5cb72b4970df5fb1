/*
 * Turns a piece's identity into a short code, puts that code behind a page address, and checks and
 * takes apart a scanned text. Station and order are shortened to fixed-width base-32 keys, which
 * cannot be turned back into the full values. A parsed code therefore keeps its upper-case text,
 * and identifies() builds the code of a candidate piece and compares the two.
 */
#include "core/piece_code.h"

#include <QCryptographicHash>
#include <QStringList>

namespace {

// Crockford's base 32: every character is in the QR code's alphanumeric set,
// and none is read as another (no I, L, O, U).
constexpr QStringView alphabet = u"0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int stationChars = 6;
constexpr int orderChars = 12;
// Fifteen hex digits are sixty bits, twelve base-32 characters exactly.
constexpr int orderHexDigits = orderChars * 5 / 4;
const QString prefix = QStringLiteral("V1");
const QString piecePath = QStringLiteral("/piece/");

// Fills from the right, five bits a character, and keeps leading zeros: 33 in six characters is
// 000011.
QString base32(quint64 bits, int chars)
{
    QString text(chars, u'0');
    for (int at = chars - 1; at >= 0; --at, bits >>= 5)
        text[at] = alphabet.at(qsizetype(bits & 31));
    return text;
}

// Twelve characters fill 60 of the 64 bits; parsePieceCode checks the lengths first, so no bits
// are shifted out.
std::optional<quint64> fromBase32(QStringView text)
{
    quint64 bits = 0;
    for (const QChar character : text) {
        const qsizetype value = alphabet.indexOf(character);
        if (value < 0)
            return std::nullopt;
        bits = bits << 5 | quint64(value);
    }
    return bits;
}

QString stationKey(const QString &station)
{
    const QByteArray digest = QCryptographicHash::hash(station.toUtf8(), QCryptographicHash::Sha256);
    quint64 bits = 0;
    // The first four bytes give 32 bits; dropping the lowest two leaves 30, exactly six
    // characters.
    for (int i = 0; i < 4; ++i)
        bits = bits << 8 | quint8(digest.at(i));
    return base32(bits >> 2, stationChars);
}

QString orderKey(const QString &orderSource)
{
    bool ok = false;
    const quint64 bits = orderSource.left(orderHexDigits).toULongLong(&ok, 16);
    // Without a digest (a piece of no order) the key is all zeros.
    return base32(ok && orderSource.size() >= orderHexDigits ? bits : 0, orderChars);
}

// Zero passes here, so the caller checks the copy itself. Nine digits always fit an int, and 007
// is refused because pieceCode writes 7.
std::optional<int> positiveNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text.startsWith(u'0')))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 ? std::optional(value) : std::nullopt;
}

} // namespace

QString pieceCode(const PieceIdentity &piece)
{
    return QStringList{prefix, stationKey(piece.station), orderKey(piece.orderSource), QString::number(piece.position),
                       QString::number(piece.copy)}
        .join(u'-');
}

QString pieceAddress(const QString &pageAddress, const QString &code)
{
    QString address = pageAddress.trimmed();
    if (address.isEmpty())
        return code;
    while (address.endsWith(u'/'))
        address.chop(1);
    return address + piecePath + code;
}

std::optional<ParsedPieceCode> parsePieceCode(const QString &text)
{
    QString code = text.trimmed();
    if (const qsizetype path = code.lastIndexOf(piecePath, -1, Qt::CaseInsensitive); path >= 0)
        code = code.mid(path + piecePath.size());
    // The prefix and the base-32 alphabet are upper case, so a lower-case text must be raised
    // before it is compared.
    code = code.toUpper();
    const QStringList parts = code.split(u'-');
    if (parts.size() != 5 || parts.at(0) != prefix || parts.at(1).size() != stationChars ||
        parts.at(2).size() != orderChars || !fromBase32(parts.at(1)))
        return std::nullopt;
    const std::optional<quint64> order = fromBase32(parts.at(2));
    const std::optional<int> position = positiveNumber(parts.at(3));
    const std::optional<int> copy = positiveNumber(parts.at(4));
    if (!order || !position || !copy || *copy < 1)
        return std::nullopt;
    // Padding to 15 digits restores the leading zeros the number lost.
    return ParsedPieceCode{code, parts.at(1), QStringLiteral("%1").arg(*order, orderHexDigits, 16, QLatin1Char('0')),
                           *position, *copy};
}
