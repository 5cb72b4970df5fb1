#pragma once

#include "dashboard/page_headers.h"

#include <QByteArray>

#include <optional>

// The longest request head the page reads.
constexpr qsizetype MaxHeadBytes = 8192;

// A complete request head (request line and header lines, without the blank
// line that ends it) as the office's page reads it.
struct RequestHead
{
    QByteArray method;
    QByteArray target;
    bool http10 = false;
    // Names in lower case, values trimmed, in the order sent.
    HeaderFields fields;

    QList<QByteArray> values(const QByteArray &name) const;
    // Whether the client wants the connection closed after the answer:
    // "Connection: close", or HTTP/1.0 without "keep-alive".
    bool closeAsked() const;
};

// The head, or nothing when it is one the page does not answer: too long,
// not HTTP/1.x, malformed, or carrying a body (the page takes none).
std::optional<RequestHead> parseRequestHead(const QByteArray &head);
