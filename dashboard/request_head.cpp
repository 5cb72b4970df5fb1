/*
 * Turns the bytes of one request head into a RequestHead, or into nothing at the first line that
 * breaks the strict patterns. closeAsked later reads the parsed fields through values.
 */
#include "dashboard/request_head.h"

#include <QRegularExpression>

// The comparison is exact and parsing stores names in lower case, so name must be lower case. A
// repeated field gives one entry for each occurrence.
QList<QByteArray> RequestHead::values(const QByteArray &name) const
{
    QList<QByteArray> found;
    for (const auto &[field, value] : fields) {
        if (field == name)
            found << value;
    }
    return found;
}

bool RequestHead::closeAsked() const
{
    bool close = false;
    bool keepAlive = false;
    for (const QByteArray &value : values("connection")) {
        for (const QByteArray &token : value.split(',')) {
            const QByteArray option = token.trimmed().toLower();
            close = close || option == "close";
            keepAlive = keepAlive || option == "keep-alive";
        }
    }
    // "close" wins when both options are present, over several fields or in one comma-separated
    // list.
    return close || (http10 && !keepAlive);
}

std::optional<RequestHead> parseRequestHead(const QByteArray &head)
{
    static const QRegularExpression requestLine(QStringLiteral("^([A-Z]{1,16}) (/[!-~]*) HTTP/1\\.([01])$"));
    // A continuation line starting with a space fails here, as a name needs at least one character
    // of the set. Latin-1 decoding keeps one character per byte, so the upper range matches raw
    // bytes.
    static const QRegularExpression headerLine(
        QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+:[\\t -~\\x{80}-\\x{ff}]*$"));
    if (head.size() > MaxHeadBytes)
        return std::nullopt;
    RequestHead parsed;
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        // Only the last line may lack its CR, because the caller cuts the head off before the
        // closing blank line.
        if (!line.endsWith('\r') && i + 1 < lines.size())
            return std::nullopt;
        line.chop(line.endsWith('\r') ? 1 : 0);
        const QRegularExpressionMatch match = (i == 0 ? requestLine : headerLine).match(QString::fromLatin1(line));
        if (!match.hasMatch())
            return std::nullopt;
        if (i == 0) {
            parsed.method = match.captured(1).toLatin1();
            parsed.target = match.captured(2).toLatin1();
            parsed.http10 = match.captured(3) == u'0';
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        parsed.fields.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }
    // The page reads and takes nothing: a request with a body is not one of its own.
    if (!parsed.values("transfer-encoding").isEmpty())
        return std::nullopt;
    // Only the literal "0" passes, in every occurrence; "00" is refused.
    for (const QByteArray &length : parsed.values("content-length")) {
        if (length != "0")
            return std::nullopt;
    }
    return parsed;
}
