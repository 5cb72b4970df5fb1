#include "controller/command_channel.h"

#include "controller/axis_link.h"
#include "controller/axis_units.h"
#include "core/operator_messages.h"
#include "core/pause.h"
#include "core/station_settings.h"
#include "core/station_timer.h"
#include "core/trace_log.h"

CommandChannel::CommandChannel(AxisLink &link, const StationSettings &settings, StationTimer &pollTimer,
                               TraceLog &trace, OperatorMessages &messages)
    : m_link(link), m_settings(settings), m_pollTimer(pollTimer), m_trace(trace), m_messages(messages)
{}

CommandChannel::Sequence::Sequence(CommandChannel &channel) : m_channel(channel)
{
    ++m_channel.m_sequencesRunning;
}

CommandChannel::Sequence::~Sequence()
{
    --m_channel.m_sequencesRunning;
}

// Only the outermost hold switches the poll: a group that runs nested in the
// pause of another (a click, a tick) must not let the poll's "GET_ALL" in
// between the outer group's paced commands.
CommandChannel::PollHold::PollHold(CommandChannel &channel, PollAfter after) : m_channel(channel), m_after(after)
{
    if (m_channel.m_pollHolds++ == 0) {
        m_channel.m_resumePoll = false;
        m_channel.setPolling(false);
    }
}

CommandChannel::PollHold::~PollHold()
{
    if (m_after == PollAfter::On)
        m_channel.m_resumePoll = true;
    if (--m_channel.m_pollHolds == 0)
        m_channel.setPolling(m_channel.m_resumePoll);
}

void CommandChannel::setPolling(bool on)
{
    m_pollTimer.setEnabled(on);
    m_link.setTakenByPoll(on);
}

void CommandChannel::write(const QString &command)
{
    m_link.write(command);
}

void CommandChannel::writeThenPause(const QString &command, int pauseAfterMs)
{
    write(command);
    pauseMs(pauseAfterMs);
}

void CommandChannel::sendHomingGroup(long double zeroMm, int pauseAfterMs)
{
    writeThenPause(QStringLiteral("setZERO") + mmToPulses(m_settings, zeroMm), pauseAfterMs);
    // Once the homing speed or acceleration has gone out, the working set is
    // gone, whatever happens to the rest of the group.
    write(QStringLiteral("setSpeed") + m_settings.homingSpeed);
    m_speedSet = SpeedSet::Homing;
    pauseMs(pauseAfterMs);
    write(QStringLiteral("setAccel") + QString::number(m_settings.homingAcceleration));
    m_speedSet = SpeedSet::Homing;
    pauseMs(pauseAfterMs);
    writeThenPause(QStringLiteral("setjitter") + QString::number(m_settings.jitter), pauseAfterMs);
}

void CommandChannel::sendStartupDownload(PollAfter pollAfter)
{
    const Sequence sequence(*this);
    const PollHold hold(*this, pollAfter);
    // The controller may have been switched off meanwhile: whatever speeds,
    // target and stop it held are not the ones the station set.
    m_speedSet = SpeedSet::Homing;
    m_operatorTarget = false;
    sendHomingGroup(m_settings.zeroMm, 100);
    writeThenPause(QStringLiteral("EncDis") + m_settings.encoderDisable, 100);
    writeThenPause(QStringLiteral("EndstT") + m_settings.endstopType, 100);
    writeThenPause(QStringLiteral("ACC_BAL") + QString::number(m_settings.accelerationBalance), 100);
    writeThenPause(QStringLiteral("Pila_t") + m_settings.sawTime, 100);
    write(QStringLiteral("UPOR0"));
    command([](Commanded &axis) { axis = Commanded{false, axis.sawOn, std::nullopt, false}; });
    requestStatus();
}

void CommandChannel::takeAnswers()
{
    m_link.takeArrived();
}

void CommandChannel::requestStatus()
{
    takeAnswers();
    if (m_link.isOpen())
        write(QStringLiteral("GET_ALL"));
}

void CommandChannel::home()
{
    const Sequence sequence(*this);
    const PollHold hold(*this);
    sendHomingGroup(m_settings.zeroMm, 100);
    writeThenPause(QStringLiteral("EncDis") + m_settings.encoderDisable, 100);
    writeThenPause(QStringLiteral("EndstT") + m_settings.endstopType, 100);
    // Here Pila_t comes before ACC_BAL, unlike the start-up download.
    writeThenPause(QStringLiteral("Pila_t") + m_settings.sawTime, 100);
    writeThenPause(QStringLiteral("ACC_BAL") + QString::number(m_settings.accelerationBalance), 100);
    write(QStringLiteral("UPOR0"));
    command([](Commanded &axis) { axis.stopUp = false; });
    sendHomingGroup(m_settings.zeroMm, 200);
    finishHoming();
}

void CommandChannel::homeWithZero(long double newZeroMm)
{
    const Sequence sequence(*this);
    const PollHold hold(*this);
    sendHomingGroup(newZeroMm, 100);
    finishHoming();
}

void CommandChannel::finishHoming()
{
    write(QStringLiteral("goHOME"));
    command([](Commanded &axis) { axis.homing = true; });
    // The controller homes with the homing set and keeps it: the next guarded
    // send downloads the working one first.
    m_homedFlag = 1;
    m_speedSet = SpeedSet::Homing;
    pauseMs(100);
}

void CommandChannel::sendWorkingDownload()
{
    m_speedSet = SpeedSet::Replacing;
    writeThenPause(QStringLiteral("setZERO") + mmToPulses(m_settings, m_settings.zeroMm), 150);
    writeThenPause(QStringLiteral("setSpeed") + m_settings.defaultSpeed.text(), 150);
    writeThenPause(QStringLiteral("setAccel") + QString::number(m_settings.acceleration), 150);
    // No pause: the guarded command follows at once.
    write(QStringLiteral("setjitter") + QString::number(m_settings.jitter));
    // A homing nested in one of the pauses above sent its own set after part
    // of this one: the working set is due again then.
    if (m_speedSet == SpeedSet::Replacing)
        m_speedSet = SpeedSet::Working;
    m_homedFlag = 1;
    command([](Commanded &axis) { axis.homing = false; });
}

// Refuses what the check of the "setPos" text refused: the pulse count the
// controller gets, back in millimetres at a tenth, against the limits read
// as whole numbers. That check read at most ten characters of the count;
// a longer count, or one the controller's position counter cannot hold,
// lies beyond the axis.
bool CommandChannel::lengthInRange(long double mm) const
{
    const int minSize = m_settings.minLengthMm.number();
    const int maxLength = m_settings.maxLengthMm.number();
    const QString pulses = mmToPulses(m_settings, mm);
    if (pulses.size() > 10 || !fitsAxisCounter(m_settings, mm))
        return false;
    const long double reached = pulsesToMm(m_settings, pulses.toInt());
    return reached >= minSize && reached <= maxLength;
}

void CommandChannel::showRangeRefusal()
{
    m_messages.showError(QStringLiteral("Размер не соответствует заданному диапазону!!!\r\nДИАПАЗОН РАБОТЫ от ") +
                         m_settings.minLengthMm.text() + QStringLiteral(" до ") + m_settings.maxLengthMm.text() +
                         QStringLiteral(" мм"));
}

bool CommandChannel::sendGuarded(const QString &command, std::optional<long double> targetMm)
{
    const Sequence sequence(*this);
    // The open state as the caller would have read it: a working download
    // on a closed port fails at its first write, before the message below.
    const bool portOpen = m_link.isOpen();
    const PollHold hold(*this);
    m_trace.appendLine(QStringLiteral("My Send Positioning = ") + QString::number(m_homedFlag) +
                       QStringLiteral("  k = ") + command);
    if (!holdsWorkingSpeeds())
        sendWorkingDownload();
    m_trace.appendLine(QStringLiteral("My Send 2 Positioning = ") + QString::number(m_homedFlag));

    if (targetMm && !lengthInRange(*targetMm)) {
        showRangeRefusal();
        return false;
    }
    if (!portOpen) {
        m_messages.showMessage(QStringLiteral("Порт закрыт!!!"));
        return false;
    }
    // Sent twice: the line has no acknowledgement.
    writeThenPause(command, 150);
    write(command);
    return true;
}

bool CommandChannel::moveTo(long double mm)
{
    const bool sent = sendGuarded(QStringLiteral("setPos") + mmToPulses(m_settings, mm), mm);
    if (sent) {
        m_operatorTarget = true;
        command([mm](Commanded &axis) { axis.targetMm = mm; });
    }
    return sent;
}

bool CommandChannel::raiseStop()
{
    return sendGuarded(QStringLiteral("UPOR1")) && command([](Commanded &axis) { axis.stopUp = true; });
}

bool CommandChannel::lowerStop()
{
    return sendGuarded(QStringLiteral("UPOR0")) && command([](Commanded &axis) { axis.stopUp = false; });
}

bool CommandChannel::sawOn()
{
    return sendGuarded(QStringLiteral("PILA_ON1")) && command([](Commanded &axis) { axis.sawOn = true; });
}

bool CommandChannel::sawOff()
{
    return sendGuarded(QStringLiteral("PILA_ON0")) && command([](Commanded &axis) { axis.sawOn = false; });
}

bool CommandChannel::command(const std::function<void(Commanded &)> &change)
{
    change(m_commanded);
    if (m_commandedChanged)
        m_commandedChanged();
    return true;
}
