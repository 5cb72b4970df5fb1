/*
 * Decides whether a request may reach the page, from its Host field, its sender and the token it
 * carries. passGate() checks the Host first, then whether this sender needs a token at all, then a
 * token in the address, and last the bearer field and the cookie. An empty GateAnswer lets the
 * request through; any other result holds the complete bytes to send back. The helpers only take
 * values out of the head or compare them, and keep no state between requests.
 */
#include "dashboard/page_gate.h"

#include "dashboard/request_head.h"

namespace {

const QByteArray TokenCookie = QByteArrayLiteral("varmet_token");

// Whether the host part of a Host field names this page: localhost, a name
// the installer gave, or an address literal of loopback or of the page.
bool namesThePage(const QByteArray &host, const PageAccess &access, const ConnectionEnds &ends)
{
    // An IPv6 literal comes in brackets, as in "[::1]". The protocol check refuses an IPv4 address
    // written that way.
    if (host.startsWith('[')) {
        if (!host.endsWith(']'))
            return false;
        const QHostAddress address(QString::fromLatin1(host.mid(1, host.size() - 2)));
        // The tolerant comparison matches an IPv4 address with its IPv6-mapped form, which a
        // socket listening on both protocols can report as its local address.
        return address.protocol() == QAbstractSocket::IPv6Protocol &&
               (address.isLoopback() || address.isEqual(ends.local, QHostAddress::TolerantConversion));
    }
    const QString name = QString::fromLatin1(host);
    const QHostAddress address(name);
    // Text that parses as an address is settled here and is not looked up among hostNames. An IPv6
    // address without brackets fails the protocol check.
    if (!address.isNull()) {
        return address.protocol() == QAbstractSocket::IPv4Protocol &&
               (address.isLoopback() || address.isEqual(ends.local, QHostAddress::TolerantConversion));
    }
    if (name.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    return std::any_of(access.hostNames.cbegin(), access.hostNames.cend(),
                       [&](const QString &given) { return name.compare(given, Qt::CaseInsensitive) == 0; });
}

// The Host field with or without a port; the port, when given, is the one
// the request reached.
bool hostIsThePage(const QByteArray &field, const PageAccess &access, const ConnectionEnds &ends)
{
    QByteArray host = field;
    const qsizetype colon = field.lastIndexOf(':');
    // Only a colon after the closing bracket starts a port. In "[::1]" the last colon is at 2 and
    // the bracket at 4, so there is none; in "[::1]:8080" the colon at 5 starts it.
    if (colon >= 0 && colon > field.lastIndexOf(']')) {
        host = field.left(colon);
        const QByteArray port = field.mid(colon + 1);
        bool number = false;
        const uint value = port.toUInt(&number);
        // toUInt() can accept more than digits, such as a leading sign, so the characters are
        // checked too. "localhost:" is refused because an empty port is no number.
        const bool digits = std::all_of(port.cbegin(), port.cend(), [](char c) { return c >= '0' && c <= '9'; });
        if (!number || !digits || value != ends.port)
            return false;
    }
    return !host.isEmpty() && namesThePage(host, access, ends);
}

QByteArray cookieValue(const RequestHead &head, const QByteArray &name)
{
    for (const QByteArray &field : head.values("cookie")) {
        for (const QByteArray &pair : field.split(';')) {
            const QByteArray item = pair.trimmed();
            // The '=' is part of the match, so a cookie whose name merely begins with this one is
            // passed over. The first match wins.
            if (item.startsWith(QByteArray(name + '=')))
                return item.mid(name.size() + 1);
        }
    }
    return {};
}

QByteArray bearerToken(const RequestHead &head)
{
    for (const QByteArray &field : head.values("authorization")) {
        // The scheme is compared without regard to case, and 7 is the length of "bearer " with its
        // space. Fields of other schemes are skipped.
        if (field.left(7).toLower() == "bearer ")
            return field.mid(7).trimmed();
    }
    return {};
}

// The target without its token item, and the token it carried (empty when
// none). A target starting "//" would lead to another host: it leads home.
std::pair<QByteArray, QByteArray> takeToken(const QByteArray &target)
{
    const qsizetype mark = target.indexOf('?');
    if (mark < 0)
        return {target, {}};
    QByteArray token;
    QList<QByteArray> kept;
    // "/piece/A?token=k%2B1&x=2" splits into the token "k+1" and the kept item "x=2", which gives
    // the target "/piece/A?x=2". When token= is repeated, the last one counts.
    for (const QByteArray &item : target.mid(mark + 1).split('&')) {
        if (item.startsWith("token="))
            token = QByteArray::fromPercentEncoding(item.mid(6));
        else if (!item.isEmpty())
            kept << item;
    }
    QByteArray rest = target.left(mark);
    if (rest.startsWith("//"))
        rest = "/";
    if (!kept.isEmpty())
        rest += '?' + kept.join('&');
    return {rest, token};
}

// Also used for the 303 that accepts a token: it stands for any answer that ends the request here.
GateAnswer refusal(int status, const QByteArray &reason, const QString &text, const HeaderFields &extra = {})
{
    return {status, refusalAnswer(status, reason, text.toUtf8(), extra)};
}

} // namespace

bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    // Every byte of the longer one is looked at, so the time tells nothing
    // of where they part.
    const qsizetype length = std::max(a.size(), b.size());
    // Different lengths must count by themselves, because the shorter text is padded with zero
    // bytes below: "ab" and "ab" followed by a zero byte would otherwise compare equal.
    unsigned difference = a.size() == b.size() ? 0U : 1U;
    for (qsizetype i = 0; i < length; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        difference |= unsigned(x ^ y);
    }
    // Two empty texts do not match, so a request without a cookie or bearer field cannot pass by
    // comparing nothing with nothing.
    return difference == 0 && !a.isEmpty();
}

GateAnswer passGate(const RequestHead &head, const PageAccess &access, const ConnectionEnds &ends)
{
    const QList<QByteArray> hosts = head.values("host");
    if (hosts.size() != 1 || hosts.first().isEmpty())
        return refusal(400, "Bad Request", u"Неверный запрос\n"_qs);
    if (!hostIsThePage(hosts.first(), access, ends))
        return refusal(421, "Misdirected Request", u"Эта страница открывается по другому адресу\n"_qs);
    // With no token set everyone who passed the Host check is let in, and tokenFree is not asked.
    if (access.token.isEmpty() || access.tokenFree(ends.peer))
        return {};
    const auto [rest, offered] = takeToken(head.target);
    if (!offered.isEmpty() && sameSecret(offered, access.token)) {
        // The redirect takes the token out of the address, and the cookie carries it from then on.
        // Max-Age is in seconds: 365 days of 86400. HttpOnly hides the cookie from scripts, and
        // SameSite=Strict keeps it off requests that other sites start.
        return refusal(303, "See Other", u"Ключ принят\n"_qs,
                       {{"Location", rest},
                        {"Set-Cookie",
                         TokenCookie + '=' + access.token + "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict"}});
    }
    // A wrong token in the address is refused even when the cookie is right. An empty "token="
    // counts as none, so the field and the cookie are still tried.
    if (offered.isEmpty() &&
        (sameSecret(bearerToken(head), access.token) || sameSecret(cookieValue(head, TokenCookie), access.token)))
        return {};
    return refusal(401, "Unauthorized", u"Нужен ключ доступа к странице: спросите его у наладчика станции\n"_qs,
                   {{"WWW-Authenticate", "Bearer"}});
}
