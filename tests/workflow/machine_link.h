#pragma once

#include "controller/axis_link.h"
#include "tools/axis_simulator/axis_machine.h"
#include "tools/axis_simulator/command_stream.h"

#include <QStringList>

#include <functional>

// The axis simulator's machine in the test's own process, on the station
// clock (a test's virtual clock): every write is split into commands as the
// simulator splits its line and runs on the machine, and the machine's
// packets come back as queued events, as they would from a port. The
// automatic cycle with realistic cut times (unless the test gives its own),
// motion twenty times as fast, unless the test plays the operator and the saw
// itself.
class MachineLink : public AxisLink
{
public:
    explicit MachineLink(bool automatic = true, AxisMachine::Timing timing = {300, 800, 500, 20})
        : machine(timing, automatic)
    {
        QObject::connect(&machine, &AxisMachine::packetToSend, this, [this](const QByteArray &packet) {
            const QString inner = QString::fromLatin1(packet.mid(1, packet.size() - 2));
            QMetaObject::invokeMethod(
                this, [this, inner] { emit packetReceived(inner); }, Qt::QueuedConnection);
        });
    }

    // The machine is always there: opening is nothing to do.
    void open() override {}
    bool isOpen() const override { return true; }

    void write(const QString &text) override
    {
        if (onWrite)
            onWrite(text);
        // One write is one whole command: nothing more of it is coming.
        QList<CommandStream::Command> commands = m_stream.feed(text.toLatin1(), stationClock().nowNs());
        commands += m_stream.flush();
        for (const CommandStream::Command &command : std::as_const(commands)) {
            received << command.word + command.argument;
            machine.execute(command.word, command.argument);
        }
    }

    AxisMachine machine;
    QStringList received;
    // Called with every write before the machine has it.
    std::function<void(const QString &)> onWrite;

private:
    CommandStream m_stream;
};
