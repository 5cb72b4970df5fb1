#pragma once

#include "controller/command_sequence.h"

#include <QString>

#include <functional>
#include <optional>

class CommandChannel;
struct StationSettings;

// The keypad entry as a length in millimetres: no length for an empty entry.
// The keypad writes "." for the decimal point; the station's number format
// reads ",", so every "." is turned into "," first. Anything that is not a
// number after that (two points, a point alone, letters) throws StationError.
std::optional<long double> keypadLengthMm(const QString &entry);

// Sends a length typed on the keypad straight to the stop, outside the order
// workflow: one guarded positioning and nothing else, as a sequence of the
// command scheduler. The current position, its target and the stop-up
// command are left alone.
class KeypadSender
{
public:
    // Hears whether the length went out; an empty entry counts as sent.
    using Sent = std::function<void(bool sent)>;

    KeypadSender(CommandChannel &channel, const StationSettings &settings);

    // The Enter key: nothing for an empty entry; otherwise 150 ms, then the
    // guarded positioning. A length whose pulse count the controller's
    // position counter cannot hold lies beyond the axis: it gets the range
    // message and nothing is sent. sent hears false when the send was
    // refused (out of range, port closed): the operator corrects the entry.
    // An entry that is no length throws StationError before anything plays.
    void sendKeypadPosition(const QString &entry, const Sent &sent);

    // The send button: 100 ms, the send, the window closed after a send that
    // went out, 100 ms. The status poll waits for all of it and runs again
    // also when the send fails, so the cycle monitor never stays frozen
    // behind an error; the window then stays open with the entry.
    void sendAndClose(const QString &entry, const std::function<void()> &closeWindow);

private:
    CommandSequence lengthSend(std::optional<long double> mm, const Sent &sent);

    CommandChannel &m_channel;
    const StationSettings &m_settings;
};
