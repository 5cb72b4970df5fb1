#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Cuts the controller's byte stream into packets: "<" opens a packet, the
// first ">" after it closes it, and the text between them is the packet. Text
// outside packets is dropped; a second "<" inside a packet is packet text.
// When 1024 or more characters are still pending after a chunk, all of them
// are dropped, so a packet whose ">" never comes cannot grow without bound.
// No I/O: the link feeds it whatever chunks the port delivers.
class PacketSplitter
{
public:
    static constexpr qsizetype PendingLimit = 1024;

    // Appends a received chunk (one character per byte, same code) and
    // returns the packets it completed, in order, without their delimiters.
    QStringList feed(const QByteArray &chunk);

    qsizetype pendingSize() const { return m_pending.size(); }

private:
    QString m_pending;
};
