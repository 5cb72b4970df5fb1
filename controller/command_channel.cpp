#include "controller/command_channel.h"

#include "controller/axis_link.h"
#include "controller/axis_units.h"
#include "core/operator_messages.h"
#include "core/station_settings.h"
#include "core/trace_log.h"

CommandChannel::CommandChannel(AxisLink &link, const StationSettings &settings, CommandScheduler &scheduler,
                               TraceLog &trace, OperatorMessages &messages)
    : m_link(link), m_settings(settings), m_scheduler(scheduler), m_trace(trace), m_messages(messages)
{}

void CommandChannel::play(const CommandSequence &sequence, CommandScheduler::Ended ended)
{
    m_scheduler.play(sequence, std::move(ended));
}

bool CommandChannel::sequenceRunning() const
{
    return m_scheduler.busy();
}

CommandSequence CommandChannel::written(const QString &command, int pauseAfterMs)
{
    return CommandSequence().then([this, command] { m_link.write(command); }).pause(pauseAfterMs);
}

CommandSequence CommandChannel::homingGroup(long double zeroMm, int pauseAfterMs)
{
    // Once the homing speed or acceleration has gone out, the working set is
    // gone, whatever happens to the rest of the group.
    const auto homingSetSent = [this] { m_workingSpeeds = false; };
    CommandSequence group = written(QStringLiteral("setZERO") + mmToPulses(m_settings, zeroMm), pauseAfterMs);
    group.append(written(QStringLiteral("setSpeed") + m_settings.homingSpeed)).then(homingSetSent).pause(pauseAfterMs);
    group.append(written(QStringLiteral("setAccel") + QString::number(m_settings.homingAcceleration)))
        .then(homingSetSent)
        .pause(pauseAfterMs);
    return group.append(written(QStringLiteral("setjitter") + QString::number(m_settings.jitter), pauseAfterMs));
}

CommandSequence CommandChannel::startupDownload(PollAfter pollAfter)
{
    // The controller may have been switched off meanwhile: whatever speeds,
    // target and stop it held are not the ones the station set.
    CommandSequence download = CommandSequence().then([this] {
        m_workingSpeeds = false;
        m_operatorTarget = false;
    });
    download.append(homingGroup(m_settings.zeroMm, 100))
        .append(written(QStringLiteral("EncDis") + m_settings.encoderDisable, 100))
        .append(written(QStringLiteral("EndstT") + m_settings.endstopType, 100))
        .append(written(QStringLiteral("ACC_BAL") + QString::number(m_settings.accelerationBalance), 100))
        .append(written(QStringLiteral("Pila_t") + m_settings.sawTime, 100))
        .append(written(QStringLiteral("UPOR0")))
        .then([this] {
            command([](Commanded &axis) { axis = Commanded{false, axis.sawOn, std::nullopt, false}; });
            requestStatus();
        });
    return download.pollAfter(pollAfter == PollAfter::On);
}

void CommandChannel::takeAnswers()
{
    m_link.takeArrived();
}

void CommandChannel::requestStatus()
{
    takeAnswers();
    if (m_link.isOpen())
        m_link.write(QStringLiteral("GET_ALL"));
}

void CommandChannel::showHomingAsked()
{
    // The homing download before "goHOME" takes about two seconds: the
    // operator sees the homing from the press on, unless the port is closed
    // and nothing will go out.
    if (m_link.isOpen())
        command([](Commanded &axis) { axis.homing = true; });
}

CommandSequence CommandChannel::home()
{
    showHomingAsked();
    CommandSequence homing = homingGroup(m_settings.zeroMm, 100);
    homing.append(written(QStringLiteral("EncDis") + m_settings.encoderDisable, 100))
        .append(written(QStringLiteral("EndstT") + m_settings.endstopType, 100))
        // Here Pila_t comes before ACC_BAL, unlike the start-up download.
        .append(written(QStringLiteral("Pila_t") + m_settings.sawTime, 100))
        .append(written(QStringLiteral("ACC_BAL") + QString::number(m_settings.accelerationBalance), 100))
        .append(written(QStringLiteral("UPOR0")))
        .then([this] { command([](Commanded &axis) { axis.stopUp = false; }); })
        .append(homingGroup(m_settings.zeroMm, 200))
        .append(finishHoming());
    return homing;
}

CommandSequence CommandChannel::homeWithZero(long double newZeroMm)
{
    showHomingAsked();
    return homingGroup(newZeroMm, 100).append(finishHoming());
}

CommandSequence CommandChannel::finishHoming()
{
    CommandSequence finish = written(QStringLiteral("goHOME")).then([this] {
        command([](Commanded &axis) { axis.homing = true; });
        // The controller homes with the homing set and keeps it: the next
        // guarded send downloads the working one first.
        m_homedFlag = 1;
        m_workingSpeeds = false;
    });
    return finish.pause(100).pollAfter(true);
}

CommandSequence CommandChannel::workingDownload()
{
    CommandSequence download =
        written(QStringLiteral("setZERO") + mmToPulses(m_settings, m_settings.zeroMm), 150)
            .append(written(QStringLiteral("setSpeed") + m_settings.defaultSpeed.text(), 150))
            .append(written(QStringLiteral("setAccel") + QString::number(m_settings.acceleration), 150));
    // No pause: the guarded command follows at once.
    return download.append(written(QStringLiteral("setjitter") + QString::number(m_settings.jitter))).then([this] {
        m_workingSpeeds = true;
        m_homedFlag = 1;
        command([](Commanded &axis) { axis.homing = false; });
    });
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

CommandSequence CommandChannel::guarded(const QString &command, std::optional<long double> targetMm, const Sent &sent,
                                        const std::function<void(Commanded &)> &change)
{
    const auto expansion = [this, command, targetMm, sent, change](CommandSequence &steps) {
        // The open state as the caller would have read it: a working download
        // on a closed port fails at its first write, before the message below.
        const bool portOpen = m_link.isOpen();
        m_trace.appendLine(QStringLiteral("My Send Positioning = ") + QString::number(m_homedFlag) +
                           QStringLiteral("  k = ") + command);
        if (!holdsWorkingSpeeds())
            steps.append(workingDownload());
        steps.thenInsert([this, command, targetMm, sent, change, portOpen](CommandSequence &send) {
            m_trace.appendLine(QStringLiteral("My Send 2 Positioning = ") + QString::number(m_homedFlag));
            const auto refused = [&sent] {
                if (sent)
                    sent(false);
            };
            if (targetMm && !lengthInRange(*targetMm)) {
                showRangeRefusal();
                refused();
                return;
            }
            if (!portOpen) {
                m_messages.showMessage(QStringLiteral("Порт закрыт!!!"));
                refused();
                return;
            }
            // Sent twice: the line has no acknowledgement.
            send.append(written(command, 150)).append(written(command)).then([this, sent, change] {
                this->command(change);
                if (sent)
                    sent(true);
            });
        });
    };
    return CommandSequence().thenInsert(expansion).pollAfter(true);
}

CommandSequence CommandChannel::moveTo(long double mm, const Sent &sent)
{
    return movement(mm, sent, false);
}

CommandSequence CommandChannel::moveByHand(long double mm, const Sent &sent)
{
    return movement(mm, sent, true);
}

CommandSequence CommandChannel::movement(long double mm, const Sent &sent, bool byHand)
{
    return guarded(QStringLiteral("setPos") + mmToPulses(m_settings, mm), mm, sent,
                   [this, mm, byHand](Commanded &axis) {
                       m_operatorTarget = true;
                       axis.targetMm = mm;
                       axis.targetByHand = byHand;
                   });
}

CommandSequence CommandChannel::raiseStop(const Sent &sent)
{
    return guarded(QStringLiteral("UPOR1"), std::nullopt, sent, [](Commanded &axis) { axis.stopUp = true; });
}

CommandSequence CommandChannel::lowerStop(const Sent &sent)
{
    return guarded(QStringLiteral("UPOR0"), std::nullopt, sent, [](Commanded &axis) { axis.stopUp = false; });
}

CommandSequence CommandChannel::sawOn(const Sent &sent)
{
    return guarded(QStringLiteral("PILA_ON1"), std::nullopt, sent, [](Commanded &axis) { axis.sawOn = true; });
}

CommandSequence CommandChannel::sawOff(const Sent &sent)
{
    return guarded(QStringLiteral("PILA_ON0"), std::nullopt, sent, [](Commanded &axis) { axis.sawOn = false; });
}

void CommandChannel::command(const std::function<void(Commanded &)> &change)
{
    change(m_commanded);
    if (m_commandedChanged)
        m_commandedChanged();
}
