#pragma once

#include "pseudo_terminal.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

// The simulator's end of the serial line, which can be dropped and brought
// back as a pulled USB adapter or a controller switched off and on: dropping
// closes the pseudo-terminal (the station's side sees a hang-up) and removes
// the link path; bringing it back opens a fresh pseudo-terminal and points
// the link path at it, so a station that reopens the link path finds it.
class SimulatedLine : public QObject
{
    Q_OBJECT
public:
    // linkPath: also a symbolic link to the device (may be empty). Throws
    // std::runtime_error when no pseudo-terminal or link can be made.
    explicit SimulatedLine(const QString &linkPath, QObject *parent = nullptr);
    ~SimulatedLine() override;

    bool isUp() const { return m_terminal != nullptr; }
    // The device while the line is up, else empty.
    QString devicePath() const;

    // What the line cannot take is dropped; nothing goes out while it is down.
    void send(const QByteArray &bytes);

    void drop();
    void bringBack();

signals:
    void received(const QByteArray &bytes);

private:
    void removeLink();

    QString m_linkPath;
    std::unique_ptr<PseudoTerminal> m_terminal;
    std::unique_ptr<QSocketNotifier> m_reader;
};
