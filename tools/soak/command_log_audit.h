#pragma once

#include <QString>
#include <QStringList>

// What the axis controller received over a long run, held against the job:
// every position's "setPos" must arrive as one burst of writes (the guarded
// send writes each command twice and the position sends it twice), in the
// job's order, none left out and none sent again, and each position's piece
// must be let through by exactly one lowering of the stop ("UPOR0" bursts).
struct PositionAudit
{
    int positionsSent = 0;  // bursts that matched the next expected position
    int skipped = 0;        // expected positions that never came
    int repeated = 0;       // positions sent again (more writes than one position makes, or a later burst)
    int unexpected = 0;     // "setPos" bursts that match no position near where they came
    int wrongBurstSize = 0; // positions whose burst had fewer writes than one position makes
    int wrongLowerings = 0; // positions followed by another number of "UPOR0" writes
    QString firstProblem;   // a readable note of the first deviation, empty when none

    bool clean() const
    {
        return skipped == 0 && repeated == 0 && unexpected == 0 && wrongBurstSize == 0 && wrongLowerings == 0;
    }
};

// The commands of the simulator's log (third tab-separated field of each line).
QStringList readLoggedCommands(const QString &logPath);

// expectedSetPos lists the "setPos" command of every position in the order the
// station should send them; writesPerPosition and lowerWritesPerPosition are
// the number of writes one position and one lowering of the stop put on the line.
PositionAudit auditPositions(const QStringList &commands, const QStringList &expectedSetPos, int writesPerPosition,
                             int lowerWritesPerPosition);
