#pragma once

#include "core/station_clock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// The machine behind the axis controller: a positioning axis with a zero
// offset and homing, the stop and the saw as output bits, and the inputs the
// station watches (bit 1 emergency-stop circuit closed, bit 3 saw out, bit 8
// material). In automatic mode it also plays the operator and the saw: a
// piece arrives once the stop is up at the target, and after the stop goes
// down the piece is cut. Its time is the station clock as it was when the
// machine was made: the wall clock, a scaled one, or a test's virtual clock.
class AxisMachine : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int materialDelayMs = 1500; // stop up at target until the piece lies against it
        int cutDelayMs = 1000;      // stop down until the saw has cut
        int sawOutMs = 800;         // how long the saw-out input stays on after a cut
        double motionScale = 1;     // multiplies speed and acceleration
    };

    AxisMachine(Timing timing, bool automatic, QObject *parent = nullptr);

    // One command of the station's vocabulary.
    void execute(const QString &word, const QString &argument);

    // Inputs set by hand (manual mode, or to disturb the automatic cycle).
    void setMaterial(bool on);
    void setSawOut(bool on);
    void setEmergencyStop(bool pressed);

    int inputByte() const;
    int outputByte() const;
    qint64 position() const { return qRound64(m_position); }
    int stage() const { return m_stage; }
    QString describe() const;

signals:
    // A packet for the station, delimiters included.
    void packetToSend(const QByteArray &packet);

private:
    enum class Cycle
    {
        WaitingForPiece,
        PieceArriving,
        PieceAgainstStop,
        Cutting,
        SawOut
    };
    enum Stage
    {
        Idle = 0,
        Homing = 1,
        Moving = 2,
        InPosition = 3,
        Stopped = 4
    };

    void tick();
    void moveStep(double seconds);
    void startMove(double target, bool homing);
    void runCycle();
    void enterCycle(Cycle cycle, int delayMs);
    void setStage(int stage);
    bool atTarget() const;

    Timing m_timing;
    bool m_automatic;
    StationClock &m_clock;
    std::unique_ptr<ClockTicker> m_ticker;
    qint64 m_lastTickNs = 0;

    // Parameters as downloaded.
    double m_zero = 0;
    double m_speed = 0;
    double m_accel = 0;

    double m_position = 0;
    double m_velocity = 0;
    double m_target = 0;
    bool m_moving = false;
    bool m_homing = false;

    bool m_stopUp = false;
    bool m_sawOn = false;
    bool m_material = false;
    bool m_sawOut = false;
    bool m_emergencyStop = false;

    Cycle m_cycle = Cycle::WaitingForPiece;
    qint64 m_cycleDueNs = 0;
    int m_stage = Idle;
};
