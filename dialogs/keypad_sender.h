#pragma once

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
// workflow: one guarded positioning and nothing else. The current position,
// its target and the stop-up command are left alone.
class KeypadSender
{
public:
    KeypadSender(CommandChannel &channel, const StationSettings &settings);

    // Nothing for an empty entry; otherwise 150 ms, then the guarded
    // positioning. A length whose pulse count the controller's position
    // counter cannot hold lies beyond the axis: it gets the range message
    // and nothing is sent. False when the send was refused (out of range,
    // port closed): the operator corrects the entry.
    bool sendKeypadPosition(const QString &entry);

    // The send button: 100 ms, the send, the window closed after a send that
    // went out, 100 ms. The channel holds the status poll while the command
    // goes out and lets it run again also when the send fails, so the cycle
    // monitor never stays frozen behind an error; the window then stays open
    // with the entry.
    void sendAndClose(const QString &entry, const std::function<void()> &closeWindow);

private:
    bool sendLength(std::optional<long double> mm);

    CommandChannel &m_channel;
    const StationSettings &m_settings;
};
