#include "workflow/cycle_monitor.h"

#include "controller/axis_link.h"
#include "controller/axis_units.h"
#include "controller/command_channel.h"
#include "core/number_format.h"
#include "core/pause.h"
#include "workflow/production_record.h"
#include "core/station_state.h"
#include "core/station_timer.h"
#include "core/trace_log.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>

namespace {

constexpr int SawOutBit = 3;
constexpr int MaterialBit = 8;
// How far the axis may stand from the target before the display warns, in mm.
constexpr long double PositionTolerance = 0.3L;

long double labelNumber(QString text)
{
    return NumberFormat::parseReal(text.replace(u'.', u','));
}

} // namespace

CycleMonitor::CycleMonitor(StationState &state, CommandChannel &channel, StationTimer &pollTimer, TraceLog &trace,
                           ProductionRecord &record, std::function<void()> clickNext, const MonitorControls &controls)
    : m_state(state), m_channel(channel), m_pollTimer(pollTimer), m_trace(trace), m_record(record),
      m_clickNext(std::move(clickNext)), m_controls(controls)
{}

// Ticks can run inside the pauses of an earlier tick: the flags are set
// before the sends they guard, so a nested tick never lowers twice.
void CycleMonitor::pollTick()
{
    const int materialBit = InputBit(m_state.machineInputs, MaterialBit);
    m_state.sawOut = InputBit(m_state.machineInputs, SawOutBit) == 1;
    // The answer comes later: this tick works on the report before it.
    if (m_channel.link().isOpen())
        m_channel.write(QStringLiteral("GET_ALL"));
    showStatus(materialBit);
    // Figures from before a loss, or from a controller that has not answered
    // since the port opened again, must not lower the stop or move on.
    if (m_linkAnswering && !m_linkAnswering()) {
        colourPosition();
        m_pollTimer.setEnabled(true);
        return;
    }

    if (!m_state.sawOut && !m_state.stopLowered && materialBit == 1)
        lowerStop();
    if (m_state.stopLowered && m_state.sawOut && m_controls.positionList->currentRow() >= 0 && materialBit == 0) {
        m_record.pieceCut();
        advance();
    }

    colourPosition();
    m_pollTimer.setEnabled(true);
}

void CycleMonitor::nextPressed()
{
    if (m_state.stopLowered && InputBit(m_state.machineInputs, SawOutBit) == 1 &&
        InputBit(m_state.machineInputs, MaterialBit) == 0)
        m_record.pieceCut();
}

void CycleMonitor::showStatus(int materialBit)
{
    m_controls.controllerTraceLine->setText(QStringLiteral("DIN = ") + QString::number(m_state.machineInputs) +
                                            QStringLiteral("  == ControllerOut = ") +
                                            QString::number(m_state.controllerOutputs) + QStringLiteral(" Otezd 0"));
    m_controls.actualPosition->setText(positionText(m_state.actualPositionTenths));
    m_controls.cycleFlagsLine->setText(QStringLiteral("vyhod_pila = ") + QString::number(int(m_state.sawOut)) +
                                       QStringLiteral(" Perehod = ") + QString::number(int(m_state.stopLowered)) +
                                       QStringLiteral(" mat = ") + QString::number(materialBit));
}

// The piece lies against the stop: take the stop down so the saw can cut.
void CycleMonitor::lowerStop()
{
    const CommandChannel::Sequence sequence(m_channel);
    m_trace.appendLine(QStringLiteral(" = ") + QString::number(int(m_state.sawOut)));
    m_state.stopLowered = true;
    m_record.stopLowered();
    m_channel.SendPositioning(QStringLiteral("UPOR0"), m_channel.link().isOpen());
    PauseMs(300);
    m_channel.SendPositioning(QStringLiteral("UPOR0"), m_channel.link().isOpen());
}

// The piece is cut and gone: the next position, as if Next had been pressed.
void CycleMonitor::advance()
{
    const CommandChannel::Sequence sequence(m_channel);
    m_pollTimer.setEnabled(false);
    m_state.stopLowered = false;
    PauseMs(100);
    m_clickNext();
    PauseMs(500);
    m_pollTimer.setEnabled(true);
}

void CycleMonitor::colourPosition()
{
    QLabel *label = m_controls.actualPosition;
    const bool away = awayFromTarget(m_controls.targetLength->text(), label->text());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     away ? QColor(Qt::red) : QApplication::palette(label).color(QPalette::WindowText));
    label->setPalette(palette);
}

QString CycleMonitor::positionText(int tenths)
{
    QString text = NumberFormat::fixed(static_cast<long double>(tenths) / 10, 1);
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0)
        text[comma] = u'.';
    return text;
}

bool CycleMonitor::awayFromTarget(const QString &targetText, const QString &actualText)
{
    const long double difference = labelNumber(targetText) - labelNumber(actualText);
    return difference > PositionTolerance || difference < -PositionTolerance;
}
