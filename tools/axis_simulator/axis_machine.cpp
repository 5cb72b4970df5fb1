/*
 * Models the machine at the controller's end of the line: an axis moving to its targets, a stop, a
 * saw and the bytes that report them. Commands enter through execute, a ticker moves the axis, and
 * packets leave on GET_ALL and on a change of stage. In automatic mode runCycle also plays the
 * arriving piece and the cutting saw; it runs after every command, input change and tick. All
 * times come from the station clock, so a virtual clock drives the whole model.
 */
#include "axis_machine.h"

#include <cmath>

namespace {

constexpr int TickMs = 5;
// Used until the station has downloaded its own values.
constexpr double DefaultSpeed = 1000;  // pulses per second
constexpr double DefaultAccel = 10000; // pulses per second squared

} // namespace

AxisMachine::AxisMachine(Timing timing, bool automatic, QObject *parent)
    : QObject(parent), m_timing(timing), m_automatic(automatic), m_clock(stationClock()),
      m_ticker(m_clock.makeTicker([this] { tick(); }))
{
    // Set before the ticker starts, so the first step covers only the time since construction.
    m_lastTickNs = m_clock.nowNs();
    m_ticker->start(TickMs);
}

void AxisMachine::execute(const QString &word, const QString &argument)
{
    // Parsed once for all words. A command that needs a number is ignored when its argument is not
    // one; goHOME, UPOR and the like never look at it.
    bool ok = false;
    const double value = argument.trimmed().toDouble(&ok);
    if (word == QLatin1String("setZERO") && ok)
        m_zero = value;
    else if (word == QLatin1String("setSpeed") && ok)
        m_speed = value;
    else if (word == QLatin1String("setAccel") && ok)
        m_accel = value;
    else if (word == QLatin1String("goHOME"))
        startMove(m_zero, true);
    else if (word == QLatin1String("setPos") && ok)
        startMove(value, false);
    else if (word == QLatin1String("UPOR1") || word == QLatin1String("UPOR0"))
        m_stopUp = word.endsWith(u'1');
    else if (word == QLatin1String("PILA_ON1") || word == QLatin1String("PILA_ON0"))
        m_sawOn = word.endsWith(u'1');
    else if (word == QLatin1String("GET_ALL"))
        emit packetToSend(QStringLiteral("<GET_ALL;getIn %1;Pos %2;setOut %3>")
                              .arg(inputByte())
                              .arg(position())
                              .arg(outputByte())
                              .toLatin1());
    // setjitter, EncDis, EndstT, Pila_t and ACC_BAL tune the real drive; the
    // model has nothing they would change.
    runCycle();
}

void AxisMachine::setMaterial(bool on)
{
    m_material = on;
    runCycle();
}

void AxisMachine::setSawOut(bool on)
{
    m_sawOut = on;
    runCycle();
}

void AxisMachine::setEmergencyStop(bool pressed)
{
    m_emergencyStop = pressed;
    // A move under way ends where the axis stands and does not resume on release; it takes a new
    // setPos or goHOME. Without a move the stage stays as it was.
    if (pressed && m_moving) {
        m_moving = false;
        m_homing = false;
        m_velocity = 0;
        setStage(Stopped);
    }
    runCycle();
}

int AxisMachine::inputByte() const
{
    // Bit 0 is inverted: it is set while the emergency stop is released. A piece at the stop gives
    // 1 + 128 = 129.
    return (m_emergencyStop ? 0 : 1) | (m_sawOut ? 4 : 0) | (m_material ? 128 : 0);
}

int AxisMachine::outputByte() const
{
    return (m_stopUp ? 1 : 0) | (m_sawOn ? 2 : 0);
}

QString AxisMachine::describe() const
{
    return QStringLiteral("pos %1 target %2 stage %3 getIn %4 setOut %5 speed %6 accel %7 zero %8")
        .arg(position())
        .arg(qRound64(m_target))
        .arg(m_stage)
        .arg(inputByte())
        .arg(outputByte())
        .arg(m_speed)
        .arg(m_accel)
        .arg(m_zero);
}

void AxisMachine::startMove(double target, bool homing)
{
    if (m_emergencyStop)
        return;
    // The velocity is kept, so a new target in mid-move carries on from the present speed.
    // Repeating a target already reached goes to Moving and back to InPosition on the next tick.
    m_target = target;
    m_homing = homing;
    m_moving = true;
    setStage(homing ? Homing : Moving);
}

void AxisMachine::tick()
{
    const qint64 now = m_clock.nowNs();
    // Steps use the measured time, so a late tick makes a longer step and not a slower axis.
    const double seconds = double(now - m_lastTickNs) / 1e9;
    m_lastTickNs = now;
    if (m_moving)
        moveStep(seconds);
    runCycle();
}

// A trapezoidal profile: accelerate to the set speed, brake in time to stop
// at the target.
void AxisMachine::moveStep(double seconds)
{
    const double maxSpeed = (m_speed > 0 ? m_speed : DefaultSpeed) * m_timing.motionScale;
    const double accel = (m_accel > 0 ? m_accel : DefaultAccel) * m_timing.motionScale;
    const double distance = m_target - m_position;
    // The distance needed to stop, v²/2a: at the default 1000 and 10000 with a scale of 1, braking
    // starts 50 pulses before the target.
    const double brakingDistance = m_velocity * m_velocity / (2 * accel);
    // Braking never goes below 2% of full speed; at zero the axis could stop short and never
    // arrive.
    if (std::fabs(distance) <= brakingDistance)
        m_velocity = std::max(m_velocity - accel * seconds, maxSpeed * 0.02);
    else
        m_velocity = std::min(m_velocity + accel * seconds, maxSpeed);

    const double step = m_velocity * seconds;
    if (step < std::fabs(distance)) {
        m_position += distance > 0 ? step : -step;
        return;
    }
    m_position = m_target;
    m_velocity = 0;
    m_moving = false;
    // All state is settled before setStage emits, since a directly connected receiver may start
    // the next move from inside the signal. Homing ends in Idle, so atTarget stays false until a
    // setPos move is done.
    const bool homed = m_homing;
    m_homing = false;
    setStage(homed ? Idle : InPosition);
}

bool AxisMachine::atTarget() const
{
    return !m_moving && m_stage == InPosition && std::fabs(m_position - m_target) < 1;
}

void AxisMachine::enterCycle(Cycle cycle, int delayMs)
{
    m_cycle = cycle;
    m_cycleDueNs = m_clock.nowNs() + qint64(delayMs) * 1000000;
}

void AxisMachine::runCycle()
{
    if (!m_automatic)
        return;
    // Read once before the switch, so a call makes at most one transition, and a state entered
    // with no delay ends on a later call.
    const bool due = m_clock.nowNs() >= m_cycleDueNs;
    switch (m_cycle) {
    case Cycle::WaitingForPiece:
        if (m_stopUp && atTarget() && !m_material && !m_sawOut && !m_emergencyStop)
            enterCycle(Cycle::PieceArriving, m_timing.materialDelayMs);
        break;
    case Cycle::PieceArriving:
        // Lowering the stop or moving the axis before the piece has arrived calls the piece off.
        if (!m_stopUp || !atTarget())
            m_cycle = Cycle::WaitingForPiece;
        else if (due) {
            m_material = true;
            m_cycle = Cycle::PieceAgainstStop;
        }
        break;
    case Cycle::PieceAgainstStop:
        if (!m_material)
            m_cycle = Cycle::WaitingForPiece;
        else if (!m_stopUp)
            enterCycle(Cycle::Cutting, m_timing.cutDelayMs);
        break;
    case Cycle::Cutting:
        // The piece leaves as the saw comes out, so the input byte goes from 129 to 5. Raising the
        // stop again does not call off a cut.
        if (due) {
            m_material = false;
            m_sawOut = true;
            enterCycle(Cycle::SawOut, m_timing.sawOutMs);
        }
        break;
    case Cycle::SawOut:
        if (due) {
            m_sawOut = false;
            m_cycle = Cycle::WaitingForPiece;
        }
        break;
    }
}

void AxisMachine::setStage(int stage)
{
    // Only a change sends a packet, so repeated commands during a move do not repeat the stage.
    if (stage == m_stage)
        return;
    m_stage = stage;
    emit packetToSend(QStringLiteral("<STAGE %1>").arg(stage).toLatin1());
}
