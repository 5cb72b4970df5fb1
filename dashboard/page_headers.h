#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

using HeaderFields = QList<std::pair<QByteArray, QByteArray>>;

// The headers every answer of the office's page carries, its refusals
// included: nothing on it comes from elsewhere, nothing of it runs inside
// another site's frame, is guessed at as another type, kept in a cache or
// named to another site as the page a link was followed from.
const HeaderFields &pageHeaders();

// A whole answer as the page writes it itself, for the requests it refuses
// before the HTTP server sees them: the page's headers, extra, and
// "Connection: close".
QByteArray refusalAnswer(int status, const QByteArray &reason, const QByteArray &text, const HeaderFields &extra = {});
