/*
 * Folds the logged commands into bursts, one for each sending of a position, and walks them along
 * the expected list with an index that only moves forward. Deviations are counted and the walk
 * goes on, so one fault does not hide later ones; just the first is kept as text. A log that
 * cannot be read gives no commands, and then every expected position counts as skipped.
 */
#include "command_log_audit.h"

#include <QFile>

namespace {

// Consecutive identical "setPos" writes, and the "UPOR0" writes between the
// end of the burst and the next one.
struct Burst
{
    QString command;
    int writes = 0;
    int lowerWrites = 0;
};

// Other commands do not close a burst, so a poll between two writes does not split it, but a
// lowering does: setPosA, setPosA, UPOR0, setPosA gives bursts of 2 and 1 writes. UPOR0 before the
// first setPos is dropped.
QList<Burst> setPosBursts(const QStringList &commands)
{
    QList<Burst> bursts;
    for (const QString &command : commands) {
        if (command.startsWith(QStringLiteral("setPos"))) {
            if (bursts.isEmpty() || bursts.last().command != command || bursts.last().lowerWrites > 0)
                bursts.append({command, 0, 0});
            ++bursts.last().writes;
        } else if (command == QStringLiteral("UPOR0") && !bursts.isEmpty()) {
            ++bursts.last().lowerWrites;
        }
    }
    return bursts;
}

// How far ahead a burst may land before it counts as unexpected rather than
// as the end of a gap of skipped positions.
constexpr qsizetype LookAhead = 50;

} // namespace

QStringList readLoggedCommands(const QString &logPath)
{
    QStringList commands;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return commands;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split('\t');
        if (fields.size() == 3)
            commands.append(QString::fromLatin1(fields.at(2)));
    }
    return commands;
}

PositionAudit auditPositions(const QStringList &commands, const QStringList &expectedSetPos, int writesPerPosition,
                             int lowerWritesPerPosition)
{
    PositionAudit audit;
    const auto note = [&audit](const QString &problem) {
        if (audit.firstProblem.isEmpty())
            audit.firstProblem = problem;
    };
    // Index of the first expected position not yet accounted for, which is also the 1-based number
    // of the last one passed.
    qsizetype next = 0;
    for (const Burst &burst : setPosBursts(commands)) {
        const qsizetype found = expectedSetPos.indexOf(burst.command, next);
        // Tested before the distance check, because the position just passed may be found again
        // further on, in a later import, or not at all. Neighbouring expected commands must
        // therefore differ.
        if (next > 0 && burst.command == expectedSetPos.at(next - 1)) {
            ++audit.repeated;
            note(QStringLiteral("position %1 (%2) sent again").arg(next).arg(burst.command));
            continue;
        }
        // next stays put, so a stray burst cannot pull the walk ahead and turn the positions in
        // between into skipped ones.
        if (found < 0 || found - next > LookAhead) {
            ++audit.unexpected;
            note(QStringLiteral("%1 does not belong after position %2").arg(burst.command).arg(next));
            continue;
        }
        // With next = 10 and found = 12, indexes 10 and 11 were left out: skipped grows by 2 and
        // the note says 11 to 12.
        if (found > next) {
            audit.skipped += int(found - next);
            note(QStringLiteral("positions %1 to %2 skipped").arg(next + 1).arg(found));
        }
        if (burst.writes > writesPerPosition) {
            ++audit.repeated;
            note(QStringLiteral("position %1 (%2) sent again at once").arg(found + 1).arg(burst.command));
        } else if (burst.writes < writesPerPosition) {
            ++audit.wrongBurstSize;
            note(QStringLiteral("position %1 (%2) written %3 times")
                     .arg(found + 1)
                     .arg(burst.command)
                     .arg(burst.writes));
        }
        if (burst.lowerWrites != lowerWritesPerPosition) {
            ++audit.wrongLowerings;
            note(QStringLiteral("position %1 (%2) followed by %3 UPOR0")
                     .arg(found + 1)
                     .arg(burst.command)
                     .arg(burst.lowerWrites));
        }
        ++audit.positionsSent;
        next = found + 1;
    }
    if (next < expectedSetPos.size()) {
        audit.skipped += int(expectedSetPos.size() - next);
        note(QStringLiteral("the run ended after position %1 of %2").arg(next).arg(expectedSetPos.size()));
    }
    return audit;
}
