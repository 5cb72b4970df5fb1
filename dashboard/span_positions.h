#pragma once

#include "database/shift_report.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// Pieces cut and their area. A piece whose position is no longer in the job
// tables (a later job replaced it) counts as a piece without an area.
struct Output
{
    int pieces = 0;
    double squareMetres = 0;
    int piecesWithoutSize = 0;
};

// One station's output over the span: each position it cut counts once, at
// its first cut there, whichever other station also cut it (a piece cut at
// two stations is two pieces of the line).
struct StationTotals
{
    QString station;
    Output output;
    QDateTime lastCut; // invalid when the station only skipped
    // The gaps between its consecutive cuts of the span that lasted the idle
    // threshold or longer, each whole.
    qint64 idleMs = 0;
};

// The span's cut record summed: the shift report with the loaded job's areas
// (what summariseCuts makes of the same rows), and each station that wrote a
// row, by name.
struct CutTotals
{
    ShiftReport report;
    QList<StationTotals> stations;
};

// One row of the cut record as the page needs it. The time is the recorded
// wall-clock time in milliseconds from a fixed day, as written (no time
// zone): comparing and cutting into hours then costs no time-zone look-up.
struct CutRow
{
    qint64 id = 0;
    qint64 timeMs = 0;
    QString station;
    QString orderName;
    int positionNum = 0;
    double targetMm = 0;
    bool cut = false; // else skipped
    int orderPositions = 0;
    QString orderSource; // empty when the row has none
};

qint64 recordedTimeMs(const QDateTime &time);
QDateTime recordedTime(qint64 timeMs);

// What the span's rows say about each position, kept from one refresh of
// the page to the next so that a refresh applies only the rows written since.
// Positions are told apart as the shift report does (order name, number,
// target to a hundredth), once for the line and once per station; a
// station's are told apart by the order's source as well, so that another
// job's order of the same name cut at the same station counts too. A row
// applies the same whatever order rows arrive in, so a row committed late
// lands where it belongs.
class SpanPositions
{
public:
    void apply(const CutRow &row);
    // sizes: the loaded job's positions, all of them; idleAfterMs: the
    // shortest gap between two cuts that counts as standing idle.
    CutTotals totals(const QList<PositionSize> &sizes, qint64 idleAfterMs) const;

private:
    struct Key
    {
        int station = -1; // -1: the line, all stations together
        int source = -1;  // -1 for the line
        int order = 0;
        int num = 0;
        qint64 hundredths = 0;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.station, key.source, key.order, key.num, key.hundredths);
        }
    };
    struct State
    {
        bool cut = false;
        bool skipped = false;
        qint64 firstCutMs = 0; // with its row's id: the first of equal times
        qint64 firstCutId = 0;
        double firstCutTargetMm = 0; // the area is the first cut's
        qint64 lastCutMs = 0;
        int orderPositions = 0;
    };
    static void update(State &state, const CutRow &row);
    qint64 idleMs(int station, qint64 idleAfterMs) const;
    static int intern(QHash<QString, int> &ids, QList<QString> &names, const QString &name);

    QHash<Key, State> m_line;
    QHash<Key, State> m_perStation;
    QHash<QString, int> m_orderIds;
    QList<QString> m_orderNames;
    QHash<QString, int> m_stationIds;
    QList<QString> m_stationNames;
    QHash<QString, int> m_sourceIds;
    QList<QString> m_sources;
    QList<QList<qint64>> m_cutTimes; // per station, every cut's time, oldest first
};
