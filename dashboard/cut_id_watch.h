#pragma once

#include <QMap>
#include <QSet>
#include <QtGlobal>

// Which rows of the cut record a refresh still has to read. Row ids come
// from a generator outside transactions, so a row can commit after a row
// with a higher id was already read: an id below the highest seen that has
// not been seen (a gap) is waited for, and reads start at the lowest open
// gap. A gap left by an insert that was rolled back never fills; it is
// given up after GapLifetimeMs.
class CutIdWatch
{
public:
    static constexpr qint64 GapLifetimeMs = qint64(10) * 60 * 1000;
    // Only inserts still running can commit late: a few per station. A jump
    // of the generator beyond this (set by hand, or many failed inserts) is
    // not waited for id by id, which would cost memory without bound.
    static constexpr qint64 MaxWaitedIds = 1000;

    // Every row up to lowWater is read; none above it.
    explicit CutIdWatch(qint64 lowWater) : m_lowWater(lowWater), m_highest(lowWater) {}

    // The next read asks for the rows above this id.
    qint64 lowWater() const { return m_lowWater; }
    qint64 highest() const { return m_highest; }
    qsizetype openGaps() const { return m_gaps.size(); }

    // A row the read returned: true the first time it is seen.
    bool see(qint64 id);
    // After the read: ids skipped below the highest seen become gaps, gaps
    // older than their lifetime are given up, the low-water mark moves up.
    void endRead(qint64 nowMs);

private:
    qint64 m_lowWater;
    qint64 m_highest;
    qint64 m_highestRead = 0;
    QSet<qint64> m_seenAbove;    // ids above the low-water mark already applied
    QMap<qint64, qint64> m_gaps; // id -> when it was found missing
};
