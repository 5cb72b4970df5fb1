/*
 * Turns lines typed on standard input into calls on the machine and into signals for what lies
 * outside it: noise, the line and quitting. The notifier wakes readLines(), which gathers bytes
 * until a newline completes a line, and apply() acts on it and prints the machine's state.
 */
#include "console_commands.h"

#include "axis_machine.h"

#include <cstdio>
#include <unistd.h>

ConsoleCommands::ConsoleCommands(AxisMachine &machine, QObject *parent)
    : QObject(parent), m_machine(machine), m_notifier(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &ConsoleCommands::readLines);
}

void ConsoleCommands::readLines()
{
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        // End of input: keep running on the automatic cycle or the station's
        // commands, but stop watching a closed descriptor.
        m_notifier.setEnabled(false);
        return;
    }
    m_pending.append(buffer, n);
    qsizetype end;
    // One read may hold several lines or end inside one; the unfinished tail stays in m_pending
    // for the next read.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        apply(m_pending.left(end).trimmed());
        m_pending.remove(0, end + 1);
    }
}

void ConsoleCommands::apply(const QByteArray &line)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    // value() yields an empty array for a missing word, so "material" alone switches the input off
    // and "noise" alone asks for rate 0.
    const QByteArray name = words.value(0);
    const bool on = words.value(1) == "1";
    if (name == "material")
        m_machine.setMaterial(on);
    else if (name == "sawout")
        m_machine.setSawOut(on);
    else if (name == "estop")
        m_machine.setEmergencyStop(on);
    else if (name == "noise")
        emit noiseRateRequested(words.value(1).toInt());
    else if (name == "drop")
        emit dropRequested();
    else if (name == "return")
        emit returnRequested();
    else if (name == "quit")
        emit quitRequested();
    else if (name != "status" && !name.isEmpty())
        std::fprintf(stderr, "unknown input line: %s\n", line.constData());
    // Printed after the change, so the answer shows the new state; "status" does nothing else.
    if (!name.isEmpty())
        std::printf("%s\n", m_machine.describe().toLocal8Bit().constData());
    std::fflush(stdout);
}
