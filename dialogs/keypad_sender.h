#pragma once

#include <QString>

#include <functional>
#include <optional>

class AxisLink;
class CommandChannel;
class StationTimer;
struct StationSettings;

// The keypad entry as a length in millimetres: no length for an empty entry.
// The keypad writes "." for the decimal point; the station's number format
// reads ",", so every "." is turned into "," first. Anything that is not a
// number after that (two points, a point alone, letters) throws StationError.
std::optional<long double> keypadLengthMm(const QString &entry);

// Sends a length typed on the keypad straight to the stop, outside the order
// workflow: one guarded "setPos" and nothing else. The current position, its
// target and the stop-up command are left alone.
class KeypadSender
{
public:
    KeypadSender(CommandChannel &channel, AxisLink &link, const StationSettings &settings, StationTimer &pollTimer);

    // Nothing for an empty entry; otherwise 150 ms, then the guarded "setPos"
    // with the port's open state as it is at that moment. A length whose
    // pulse count the controller's position counter cannot hold lies beyond
    // the axis: it gets the range message and nothing is sent. False when the
    // send was refused (out of range, port closed): the operator corrects
    // the entry.
    bool SendKeypadPosition(const QString &entry);

    // The send button: the status poll is off while the command goes out and
    // the window closes after the send. A send that fails (refused, an entry
    // that is no number, settings that do not convert) ends with the poll
    // running again before the error reaches the operator, so the cycle
    // monitor never stays frozen behind it; the window then stays open with
    // the entry.
    void sendAndClose(const QString &entry, const std::function<void()> &closeWindow);

private:
    bool sendLength(std::optional<long double> mm);
    // Runs one step of a send; when it fails, the poll runs again before the
    // error goes on.
    bool restartPollOnFailure(const std::function<bool()> &step);

    CommandChannel &m_channel;
    AxisLink &m_link;
    const StationSettings &m_settings;
    StationTimer &m_pollTimer;
};
