#pragma once

#include "core/operator_messages.h"
#include "core/station_error.h"

#include <QObject>

#include <exception>
#include <type_traits>
#include <utility>

// Runs one event handler. An exception ends the handler at the failing step,
// its text appears in the standard error box and the station goes on: Qt does
// not let exceptions cross its event loop, so every handler runs through here.
template <typename Handler> void runGuarded(OperatorMessages &messages, Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const StationError &error) {
        messages.showError(error.message());
    } catch (const std::exception &error) {
        messages.showError(QString::fromUtf8(error.what()));
    }
}

// Connects a signal to a handler that runs through the guard. The handler may
// take the signal's arguments or none (a button's click needs no checked flag).
// The choice stays outside the inner lambda: clang 14 compiles the discarded
// branch of an "if constexpr" inside a lambda nested in a generic one.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, QObject *context, OperatorMessages &messages,
                                       Handler handler)
{
    return QObject::connect(sender, signal, context, [&messages, handler](auto &&...args) {
        if constexpr (std::is_invocable_v<const Handler &, decltype(args)...>)
            runGuarded(messages, [&] { handler(std::forward<decltype(args)>(args)...); });
        else
            runGuarded(messages, handler);
    });
}
