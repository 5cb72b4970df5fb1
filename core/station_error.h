#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the station. Handlers let it (and any other
// std::exception) run up to the handler guard, which shows its text in the
// standard error box; the text is kept as UTF-8 so Cyrillic survives what().
class StationError : public std::runtime_error
{
public:
    explicit StationError(const QString &message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromUtf8(what()); }
};
