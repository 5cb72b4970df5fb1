#include "workflow/cycle_monitor.h"

#include "controller/command_channel.h"
#include "controller/status_reports.h"
#include "core/number_format.h"
#include "core/trace_log.h"
#include "workflow/order_sequencer.h"
#include "workflow/order_session.h"
#include "workflow/production_record.h"

namespace {

// How far the axis may stand from the target before the display warns, in mm.
constexpr long double PositionTolerance = 0.3L;

QString digit(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

CycleMonitor::CycleMonitor(OrderSession &session, OrderSequencer &sequencer, CommandChannel &channel,
                           const StatusReports &reports, ProductionRecord &record, TraceLog &trace, QObject *parent)
    : QObject(parent), m_session(session), m_sequencer(sequencer), m_channel(channel), m_reports(reports),
      m_record(record), m_trace(trace)
{}

// Ticks come only while no command sequence plays: a cut made meanwhile is
// seen at the first tick after it (the saw-out input stays on for longer
// than a sequence lasts).
void CycleMonitor::pollTick()
{
    // The request takes in the answer to the one before, which has come by
    // now, and asks for the next: this tick works on the report before it.
    m_channel.requestStatus();
    const MachineStatus status = m_reports.status();
    show(status);
    // Figures from before a loss, or from a controller that has not answered
    // since the port opened again, must not lower the stop or move on.
    if (m_linkAnswering && !m_linkAnswering())
        return;
    if (pieceIsCut(status))
        bookCut(status);
    else if (!status.sawOut() && status.material() && !m_session.piece() && m_channel.holdsOperatorTarget() &&
             !m_channel.sequenceRunning())
        lowerStop();
}

void CycleMonitor::nextPressed()
{
    m_channel.takeAnswers();
    if (!pieceIsCut(m_reports.status()))
        return;
    if (const std::optional<PieceUnderStop> piece = m_session.takePiece())
        m_record.pieceCut(*piece, m_reports.status().positionTenths);
}

bool CycleMonitor::pieceIsCut(const MachineStatus &status) const
{
    return m_session.piece() && status.sawOut() && !status.material();
}

void CycleMonitor::show(const MachineStatus &status)
{
    // The actual position against where the axis was last sent (a length by
    // hand included), not the position's target: a stop standing where it
    // was sent is not away.
    const DisplaySource source{status, m_session.piece().has_value(),
                               m_channel.commanded().targetMm.value_or(m_session.shownTarget())};
    if (m_shown == source)
        return;
    m_shown = source;
    CycleDisplay display;
    display.controllerLine = QStringLiteral("DIN = ") + QString::number(status.inputs) +
                             QStringLiteral("  == ControllerOut = ") + QString::number(status.outputs) +
                             QStringLiteral(" Otezd 0");
    display.flagsLine = QStringLiteral("vyhod_pila = ") + digit(status.sawOut()) + QStringLiteral(" Perehod = ") +
                        digit(source.pieceUnderStop) + QStringLiteral(" mat = ") + digit(status.material());
    display.actualPosition = positionText(status.positionTenths);
    display.awayFromTarget = awayFromTarget(source.comparedTarget, status.positionTenths);
    emit displayChanged(display);
}

// The piece lies against the stop: take the stop down so the saw can cut.
// The command goes out again after 300 ms, for a line with no
// acknowledgement, unless the piece has meanwhile been booked (the
// operator's Next took it): the station may have moved on and raised the
// stop for the next position, and the repeat would take it down again before
// that position's piece lies against it.
void CycleMonitor::lowerStop()
{
    m_trace.appendLine(QStringLiteral(" = 0"));
    lowerForPiece();
    m_channel.play(m_channel.lowerStop().pause(300).thenInsert([this](CommandSequence &steps) {
        if (m_session.piece())
            steps.append(m_channel.lowerStop());
    }));
}

// The piece belongs to the current position when the stop stands at that
// position's target; a length sent by hand since (the keypad) makes it a
// piece of its own, cut at that length.
void CycleMonitor::lowerForPiece()
{
    const std::optional<OrderPosition> current = m_session.currentPosition();
    const std::optional<long double> sent = m_channel.commanded().targetMm;
    if (sent && (!current || current->targetMm != sent))
        m_session.pieceLoweredByHand(*sent);
    else
        m_session.pieceLoweredAtCurrent();
}

// The piece is cut and gone: booked first (on disk before anything moves),
// then the next position as if Next had been pressed, when the piece's
// position is still the current one and the operator's target is in force.
void CycleMonitor::bookCut(const MachineStatus &status)
{
    const std::optional<PieceUnderStop> piece = m_session.takePiece();
    m_record.pieceCut(*piece, status.positionTenths);
    if (!piece->position.isValid() || piece->position != m_session.currentRef() || !m_channel.holdsOperatorTarget())
        return;
    m_sequencer.advanceAfterCut(piece->position);
}

QString CycleMonitor::positionText(int tenths)
{
    QString text = NumberFormat::fixed(static_cast<long double>(tenths) / 10, 1);
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0)
        text[comma] = u'.';
    return text;
}

bool CycleMonitor::awayFromTarget(long double targetMm, int actualTenths)
{
    const long double difference = targetMm - static_cast<long double>(actualTenths) / 10;
    return difference > PositionTolerance || difference < -PositionTolerance;
}
