#include "dialogs/keypad_sender.h"

#include "controller/axis_link.h"
#include "controller/axis_units.h"
#include "controller/command_channel.h"
#include "core/number_format.h"
#include "core/pause.h"
#include "core/station_timer.h"

std::optional<long double> keypadLengthMm(const QString &entry)
{
    if (entry.isEmpty())
        return std::nullopt;
    QString regional = entry;
    regional.replace(u'.', u',');
    return NumberFormat::parseReal(regional);
}

KeypadSender::KeypadSender(CommandChannel &channel, AxisLink &link, const StationSettings &settings,
                           StationTimer &pollTimer)
    : m_channel(channel), m_link(link), m_settings(settings), m_pollTimer(pollTimer)
{}

bool KeypadSender::SendKeypadPosition(const QString &entry)
{
    return sendLength(keypadLengthMm(entry));
}

void KeypadSender::sendAndClose(const QString &entry, const std::function<void()> &closeWindow)
{
    const CommandChannel::Sequence sequence(m_channel);
    m_pollTimer.setEnabled(false);
    PauseMs(100);
    if (restartPollOnFailure([&] { return SendKeypadPosition(entry); }))
        closeWindow();
    PauseMs(100);
    m_pollTimer.setEnabled(true);
}

bool KeypadSender::sendLength(std::optional<long double> mm)
{
    if (!mm)
        return true;
    PauseMs(150);
    if (!FitsAxisCounter(m_settings, *mm)) {
        m_channel.showRangeRefusal();
        return false;
    }
    // The guarded send switches the poll off first and on at its end, but
    // not when it fails on the way.
    return restartPollOnFailure([&] {
        return m_channel.SendPositioning(QStringLiteral("setPos") + MmToPulses(m_settings, *mm), m_link.isOpen());
    });
}

bool KeypadSender::restartPollOnFailure(const std::function<bool()> &step)
{
    try {
        return step();
    } catch (...) {
        m_pollTimer.setEnabled(true);
        throw;
    }
}
