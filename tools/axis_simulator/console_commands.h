#pragma once

#include <QObject>
#include <QSocketNotifier>

class AxisMachine;

// Lines on standard input that set the machine's inputs by hand:
//   material 0|1   sawout 0|1   estop 0|1   noise BYTES_PER_S   drop   return
//   status   quit
class ConsoleCommands : public QObject
{
    Q_OBJECT
public:
    explicit ConsoleCommands(AxisMachine &machine, QObject *parent = nullptr);

signals:
    void quitRequested();
    // 0 stops the noise.
    void noiseRateRequested(int bytesPerSecond);
    // The serial line goes away, as a pulled adapter; and comes back.
    void dropRequested();
    void returnRequested();

private:
    void readLines();
    void apply(const QByteArray &line);

    AxisMachine &m_machine;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};
