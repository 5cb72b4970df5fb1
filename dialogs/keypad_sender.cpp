/*
 * Turns keypad text into millimetres and, if the axis counter can hold the length, sends it with
 * one moveTo(); sendAndClose() wraps that send in a channel sequence.
 */
#include "dialogs/keypad_sender.h"

#include "controller/axis_units.h"
#include "controller/command_channel.h"
#include "core/number_format.h"
#include "core/pause.h"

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

bool KeypadSender::sendKeypadPosition(const QString &entry)
{
    return sendLength(keypadLengthMm(entry));
}

void KeypadSender::sendAndClose(const QString &entry, const std::function<void()> &closeWindow)
{
    // Lives until the method ends, so it spans both pauses and is released on an exception too.
    const CommandChannel::Sequence sequence(m_channel);
    pauseMs(100);
    if (sendKeypadPosition(entry))
        closeWindow();
    pauseMs(100);
}

bool KeypadSender::sendLength(std::optional<long double> mm)
{
    // An empty entry counts as success, so sendAndClose() closes the window without sending.
    if (!mm)
        return true;
    pauseMs(150);
    if (!fitsAxisCounter(m_settings, *mm)) {
        m_channel.showRangeRefusal();
        return false;
    }
    return m_channel.moveTo(*mm);
}
