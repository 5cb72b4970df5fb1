#pragma once

#include "controller/axis_link.h"
#include "core/station_clock.h"
#include "core/station_error.h"

#include <QList>
#include <QStringList>

#include <functional>

// Stands in for the serial line: records every write with the station
// clock's time of it, can be opened and closed at will, and hands packets to whatever
// listens as if the controller had sent them. A write while closed throws
// the port's not-open error, as the real port does.
class RecordingLink : public AxisLink
{
public:
    struct Write
    {
        QString text;
        qint64 atNs; // station clock
    };

    explicit RecordingLink(bool open = true) : m_open(open) {}

    // Fails with openRefusal while it is set, as a port that is not there.
    void open() override
    {
        if (!openRefusal.isEmpty())
            throw StationError(openRefusal);
        m_open = true;
        ++opens;
    }
    bool isOpen() const override { return m_open; }
    void setOpen(bool open) { m_open = open; }

    // The device goes away, as the real port reports it.
    void loseLink(const QString &reason)
    {
        m_open = false;
        emit linkLost(reason);
    }

    void write(const QString &text) override
    {
        if (!m_open)
            throw StationError(portNotOpenText());
        writes.append({text, stationClock().nowNs()});
        if (onWrite)
            onWrite(text);
    }

    void injectPacket(const QString &packet) { emit packetReceived(packet); }

    QStringList texts() const
    {
        QStringList result;
        for (const Write &w : writes)
            result << w.text;
        return result;
    }

    // Milliseconds between write i-1 and write i.
    double gapMs(qsizetype i) const { return double(writes.at(i).atNs - writes.at(i - 1).atNs) / 1e6; }

    void clear() { writes.clear(); }

    QList<Write> writes;
    QString openRefusal;
    int opens = 0;
    // Called after each recorded write: lets a test look at the station
    // mid-sequence or pull the cable at a chosen command.
    std::function<void(const QString &)> onWrite;

private:
    bool m_open;
};
