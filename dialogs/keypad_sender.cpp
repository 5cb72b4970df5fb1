#include "keypad_sender.h"

#include "axis_link.h"
#include "axis_units.h"
#include "command_channel.h"
#include "number_format.h"
#include "pause.h"
#include "station_error.h"
#include "station_timer.h"

std::optional<long double> keypadLengthMm(const QString &entry)
{
    if (entry.isEmpty())
        return std::nullopt;
    QString regional = entry;
    regional.replace(u'.', u',');
    return NumberFormat::parseReal(regional);
}

KeypadSender::KeypadSender(CommandChannel &channel, AxisLink &link, const StationSettings &settings,
                           StationTimer &timer1)
    : m_channel(channel), m_link(link), m_settings(settings), m_timer1(timer1)
{}

void KeypadSender::SendKeypadPosition(const QString &entry)
{
    sendLength(keypadLengthMm(entry));
}

void KeypadSender::sendAndClose(const QString &entry, const std::function<void()> &closeWindow)
{
    m_timer1.setEnabled(false);
    PauseMs(100);
    std::optional<long double> mm;
    try {
        mm = keypadLengthMm(entry);
    } catch (const StationError &) {
        m_timer1.setEnabled(true);
        throw;
    }
    sendLength(mm);
    closeWindow();
    PauseMs(100);
    m_timer1.setEnabled(true);
}

void KeypadSender::sendLength(std::optional<long double> mm)
{
    if (!mm)
        return;
    PauseMs(150);
    m_channel.SendPositioning(QStringLiteral("setPos") + MmToPulses(m_settings, *mm), m_link.isOpen());
}
