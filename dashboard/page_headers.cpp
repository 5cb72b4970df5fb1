/*
 * Holds the fixed headers of the page and writes a complete plain-text HTTP answer around them,
 * for requests that are turned away early.
 */
#include "dashboard/page_headers.h"

const HeaderFields &pageHeaders()
{
    static const HeaderFields headers{
        {QByteArrayLiteral("Content-Security-Policy"),
         QByteArrayLiteral("default-src 'self'; img-src 'self' data:; frame-ancestors 'none'")},
        {QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")},
        {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")},
        {QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer")},
    };
    return headers;
}

QByteArray refusalAnswer(int status, const QByteArray &reason, const QByteArray &text, const HeaderFields &extra)
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    // The page's own headers come first; a name repeated in extra would be written twice, not
    // replaced.
    for (const HeaderFields &fields : {pageHeaders(), extra}) {
        for (const auto &[name, value] : fields)
            answer += name + ": " + value + "\r\n";
    }
    // The length must be in bytes, which text.size() gives here: a Cyrillic letter counts as two.
    answer += "Content-Type: text/plain; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
              QByteArray::number(text.size()) + "\r\n\r\n" + text;
    return answer;
}
