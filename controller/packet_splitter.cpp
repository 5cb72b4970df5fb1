#include "controller/packet_splitter.h"

QStringList PacketSplitter::feed(const QByteArray &chunk)
{
    m_pending += QString::fromLatin1(chunk);

    QStringList packets;
    qsizetype consumed = 0; // everything before this index is handled
    for (;;) {
        const qsizetype start = m_pending.indexOf(u'<', consumed);
        if (start < 0)
            break;        // no packet open: the text waits for a "<" or the limit
        consumed = start; // text before the "<" is dropped
        const qsizetype stop = m_pending.indexOf(u'>', start + 1);
        if (stop < 0)
            break; // the open packet waits for its ">"
        packets << m_pending.mid(start + 1, stop - start - 1);
        consumed = stop + 1;
    }
    m_pending.remove(0, consumed);

    if (m_pending.size() >= PendingLimit)
        m_pending.clear();
    return packets;
}
