/*
 * Tracks which ids were read: see() filters out repeats while rows come in, then endRead(), once
 * per read, opens and expires gaps and moves the low-water mark.
 */
#include "dashboard/cut_id_watch.h"

#include <algorithm>

bool CutIdWatch::see(qint64 id)
{
    if (id <= m_lowWater || m_seenAbove.contains(id))
        return false;
    m_seenAbove.insert(id);
    m_gaps.remove(id);
    m_highestRead = std::max(m_highestRead, id);
    return true;
}

void CutIdWatch::endRead(qint64 nowMs)
{
    // With highest 100 and 103 just read, 101 and 102 become gaps, and the mark stays at 100 until
    // 101 is seen or expires.
    for (qint64 id = std::max(m_highest + 1, m_highestRead - MaxWaitedIds); id < m_highestRead; ++id) {
        if (!m_seenAbove.contains(id))
            m_gaps.insert(id, nowMs);
    }
    m_highest = std::max(m_highest, m_highestRead);
    for (auto it = m_gaps.begin(); it != m_gaps.end();) {
        if (nowMs - it.value() >= GapLifetimeMs)
            it = m_gaps.erase(it);
        else
            ++it;
    }
    m_lowWater = m_gaps.isEmpty() ? m_highest : m_gaps.firstKey() - 1;
    m_seenAbove.removeIf([this](qint64 id) { return id <= m_lowWater; });
}
