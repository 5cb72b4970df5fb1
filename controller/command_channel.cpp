#include "controller/command_channel.h"

#include "controller/axis_link.h"
#include "controller/axis_units.h"
#include "core/blank_trim.h"
#include "core/number_format.h"
#include "core/operator_messages.h"
#include "core/pause.h"
#include "core/station_settings.h"
#include "core/station_state.h"
#include "core/station_timer.h"
#include "core/trace_log.h"

CommandChannel::CommandChannel(AxisLink &link, const StationSettings &settings, StationState &state,
                               StationTimer &pollTimer, TraceLog &trace, OperatorMessages &messages)
    : m_link(link), m_settings(settings), m_state(state), m_pollTimer(pollTimer), m_trace(trace), m_messages(messages)
{}

void CommandChannel::write(const QString &command)
{
    m_link.write(command);
}

void CommandChannel::writeThenPause(const QString &command, int pauseMs)
{
    write(command);
    PauseMs(pauseMs);
}

void CommandChannel::sendHomingGroup(long double zeroMm, int pauseMs)
{
    writeThenPause(QStringLiteral("setZERO") + MmToPulses(m_settings, zeroMm), pauseMs);
    writeThenPause(QStringLiteral("setSpeed") + m_settings.homingSpeed, pauseMs);
    writeThenPause(QStringLiteral("setAccel") + QString::number(m_settings.homingAcceleration), pauseMs);
    writeThenPause(QStringLiteral("setjitter") + QString::number(m_settings.jitter), pauseMs);
}

void CommandChannel::sendStartupDownload()
{
    const Sequence sequence(*this);
    sendHomingGroup(m_settings.zeroMm, 100);
    writeThenPause(QStringLiteral("EncDis") + m_settings.encoderDisable, 100);
    writeThenPause(QStringLiteral("EndstT") + m_settings.endstopType, 100);
    writeThenPause(QStringLiteral("ACC_BAL") + QString::number(m_settings.accelerationBalance), 100);
    writeThenPause(QStringLiteral("Pila_t") + m_settings.sawTime, 100);
    write(QStringLiteral("UPOR0"));
    if (m_link.isOpen())
        write(QStringLiteral("GET_ALL"));
}

void CommandChannel::runHomingDownload()
{
    const Sequence sequence(*this);
    m_pollTimer.setEnabled(false);
    sendHomingGroup(m_settings.zeroMm, 100);
    writeThenPause(QStringLiteral("EncDis") + m_settings.encoderDisable, 100);
    writeThenPause(QStringLiteral("EndstT") + m_settings.endstopType, 100);
    // Here Pila_t comes before ACC_BAL, unlike the start-up download.
    writeThenPause(QStringLiteral("Pila_t") + m_settings.sawTime, 100);
    writeThenPause(QStringLiteral("ACC_BAL") + QString::number(m_settings.accelerationBalance), 100);
    write(QStringLiteral("UPOR0"));
    sendHomingGroup(m_settings.zeroMm, 200);
    finishHoming();
}

void CommandChannel::runSettingsZeroHoming(long double newZeroMm)
{
    const Sequence sequence(*this);
    m_pollTimer.setEnabled(false);
    sendHomingGroup(newZeroMm, 100);
    finishHoming();
}

void CommandChannel::finishHoming()
{
    write(QStringLiteral("goHOME"));
    // The controller now holds the homing speed and acceleration: the next
    // guarded send downloads the working ones first.
    m_homedFlag = 1;
    m_state.workingParamsSent = false;
    PauseMs(100);
    m_pollTimer.setEnabled(true);
}

void CommandChannel::sendWorkingDownload()
{
    writeThenPause(QStringLiteral("setZERO") + MmToPulses(m_settings, m_settings.zeroMm), 150);
    writeThenPause(QStringLiteral("setSpeed") + m_settings.defaultSpeed.text(), 150);
    writeThenPause(QStringLiteral("setAccel") + QString::number(m_settings.acceleration), 150);
    // No pause: the guarded command follows at once.
    write(QStringLiteral("setjitter") + QString::number(m_settings.jitter));
    m_state.workingParamsSent = true;
    m_homedFlag = 1;
}

bool CommandChannel::targetInRange(const QString &command) const
{
    if (!command.startsWith(QStringLiteral("setPos")))
        return true;
    // The check works on the length the controller will reach, at tenth of a
    // millimetre resolution, not on the length the caller had in mind.
    const int pulses = NumberFormat::parseInt(trimBlanksAndControls(command.mid(6, 10)));
    const long double mm = PulsesToMm(m_settings, pulses);
    const int minSize = m_settings.minLengthMm.number();
    const int maxLength = m_settings.maxLengthMm.number();
    return mm >= minSize && mm <= maxLength;
}

void CommandChannel::showRangeRefusal()
{
    m_messages.showErrorChoice(QStringLiteral("Размер не соответ заданному диапазону!!!\r\nДИАПАЗОН РАБОТЫ от ") +
                               m_settings.minLengthMm.text() + QStringLiteral(" до ") + m_settings.maxLengthMm.text() +
                               QStringLiteral(" мм"));
}

bool CommandChannel::SendPositioning(const QString &command, bool portOpen)
{
    const Sequence sequence(*this);
    m_trace.appendLine(QStringLiteral("My Send Positioning = ") + QString::number(m_homedFlag) +
                       QStringLiteral("  k = ") + command);
    m_pollTimer.setEnabled(false);
    if (!m_state.workingParamsSent)
        sendWorkingDownload();
    m_trace.appendLine(QStringLiteral("My Send 2 Positioning = ") + QString::number(m_homedFlag));

    const bool inRange = targetInRange(command);
    if (!inRange) {
        showRangeRefusal();
    } else if (portOpen) {
        // Sent twice: the line has no acknowledgement.
        writeThenPause(command, 150);
        write(command);
    } else {
        m_messages.showMessage(QStringLiteral("Порт закрыт!!!"));
    }
    m_pollTimer.setEnabled(true);
    return inRange && portOpen;
}
