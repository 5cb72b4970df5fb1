/*
 * Turns a keypad entry into a command sequence and plays it on the channel. Both ways of sending
 * parse the entry first, so a malformed one throws before any step is queued, and both share
 * lengthSend() for the range check and the move.
 */
#include "dialogs/keypad_sender.h"

#include "controller/axis_units.h"
#include "controller/command_channel.h"
#include "core/number_format.h"

std::optional<long double> keypadLengthMm(const QString &entry)
{
    if (entry.isEmpty())
        return std::nullopt;
    QString regional = entry;
    regional.replace(u'.', u',');
    return NumberFormat::parseReal(regional);
}

KeypadSender::KeypadSender(CommandChannel &channel, const StationSettings &settings)
    : m_channel(channel), m_settings(settings)
{}

void KeypadSender::sendKeypadPosition(const QString &entry, const Sent &sent)
{
    m_channel.play(lengthSend(keypadLengthMm(entry), sent));
}

void KeypadSender::sendAndClose(const QString &entry, const std::function<void()> &closeWindow)
{
    const std::optional<long double> mm = keypadLengthMm(entry);
    m_channel.play(CommandSequence()
                       .pause(100)
                       .append(lengthSend(mm,
                                          [closeWindow](bool sent) {
                                              if (sent)
                                                  closeWindow();
                                          }))
                       .pause(100));
}

CommandSequence KeypadSender::lengthSend(std::optional<long double> mm, const Sent &sent)
{
    // With an empty entry sendAndClose() therefore closes the window too, without a move.
    if (!mm)
        return CommandSequence().then([sent] { sent(true); });
    // The range is checked when this step runs, after the pause, and the move is inserted only if
    // the length fits; a refusal adds no steps, and whatever follows in the sequence still plays.
    return CommandSequence().pause(150).thenInsert([this, length = *mm, sent](CommandSequence &steps) {
        if (!fitsAxisCounter(m_settings, length)) {
            m_channel.showRangeRefusal();
            sent(false);
            return;
        }
        steps.append(m_channel.moveByHand(length, sent));
    });
}
